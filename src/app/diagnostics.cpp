/*
 * Implements line on top of write, plus the two sinks: one that writes to standard error and one
 * that keeps text in memory.
 */
#include "app/diagnostics.hpp"

#include "app/report/streams.hpp"

namespace marvane {

void Diagnostics::line(std::string_view text) {
  write(text);
  write("\n");
}

void StandardErrorDiagnostics::write(std::string_view text) { err_write(text); }

void CapturedDiagnostics::write(std::string_view text) { text_ += text; }

}  // namespace marvane
