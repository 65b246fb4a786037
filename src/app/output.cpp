/*
 * Writes to standard output and standard error through stdio, remembers the first failure of each
 * stream, and turns such a failure into exit status 101 at the end of a run. After a stream has
 * failed, out_write and err_write skip every later write to it. final_status and exit_process
 * flush both streams and choose the status. The file also builds the UTF-8 box lines and padded
 * cells counted in code points. It produces pretty JSON text, with serializer errors turned into
 * AppError.
 */
#include "app/output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane {
namespace {

// Failure flags for each stream, shared by every write and flush. Once set, they are never
// cleared.
bool g_out_failed = false;
bool g_err_failed = false;
// Holds errno from the first standard-output failure only. Later failures leave it unchanged.
int g_out_errno = 0;
bool g_failure_reported = false;

void note_failure(std::FILE* stream, bool& failed) {
  if (!failed && stream == stdout) g_out_errno = errno;
  failed = true;
}

// Empty text is skipped. A short fwrite counts as a failure, just like an error return.
void checked_write(std::FILE* stream, bool& failed, std::string_view text) {
  if (failed || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) note_failure(stream, failed);
}

template <typename Json>
Result<std::string, AppError> dump_pretty(const Json& value) {
  try {
    // The strict handler makes invalid UTF-8 throw instead of being replaced. The exception is
    // turned into an AppError with a JsonError debug form.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception& e) {
    return make_err(AppError::with_debug(e.what(), "JsonError { message: " + debug_quote(e.what()) + " }"));
  }
}

template <typename Json>
Result<Unit, AppError> print_pretty(const Json& value) {
  auto text = dump_pretty(value);
  if (!text.ok()) return make_err(std::move(text).error());
  out_write(text.value());
  out_write("\n");
  return Unit{};
}

}  // namespace

void out_write(std::string_view text) { checked_write(stdout, g_out_failed, text); }

void out_line(std::string_view text) {
  out_write(text);
  out_write("\n");
}

void err_write(std::string_view text) { checked_write(stderr, g_err_failed, text); }

void err_line(std::string_view text) {
  err_write(text);
  err_write("\n");
}

bool flush_standard_streams() {
  // The C++ streams are flushed first so their buffered text reaches stdio before fflush. The
  // ferror and fail checks also catch errors from writes that bypassed checked_write.
  std::cout.flush();
  std::cerr.flush();
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::cout.fail()) note_failure(stdout, g_out_failed);
  if (std::fflush(stderr) != 0 || std::ferror(stderr) || std::cerr.fail()) note_failure(stderr, g_err_failed);
  return !g_out_failed && !g_err_failed;
}

bool standard_stream_failed() { return g_out_failed || g_err_failed; }

int standard_output_error() { return g_out_errno; }

void report_output_failure(std::string_view message) {
  err_line(message);
  g_failure_reported = true;
}

int final_status(int status) {
  if (flush_standard_streams()) return status;
  // A branch that already printed its own message through report_output_failure gets no generic
  // line.
  if (g_failure_reported) return kInternalFailureStatus;
  const char* which = g_out_failed ? "standard output" : "standard error";
  std::string line = std::string("marvane: failed writing to ") + which + "\n";
  // Best effort: standard error itself may be the stream that failed.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return kInternalFailureStatus;
}

void exit_process(int status) {
  int code = final_status(status);
  // _Exit skips atexit handlers and static destructors, so the streams must already have been
  // flushed by final_status.
  std::_Exit(code);
}

std::string repeat(std::string_view text, std::size_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

std::string box_top() { return "╔" + repeat("═", 40) + "╗"; }
std::string box_separator() { return "╠" + repeat("═", 40) + "╣"; }
std::string box_bottom() { return "╚" + repeat("═", 40) + "╝"; }

std::size_t text_width(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // For example, "═" is three bytes but one character, so box_top is 126 bytes but 42 characters
    // wide.
    if ((c & 0xC0) != 0x80) ++count;  // every byte that starts a character
  }
  return count;
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  std::size_t w = text_width(text);
  if (w < width) out.append(width - w, ' ');
  return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
  std::size_t w = text_width(text);
  std::string out;
  if (w < width) out.assign(width - w, ' ');
  out += text;
  return out;
}

std::string fixed_right(double value, std::size_t width, int decimals) {
  return pad_left(format_fixed(value, decimals), width);
}

Result<std::string, AppError> json_text(const nlohmann::ordered_json& value) { return dump_pretty(value); }
Result<std::string, AppError> json_text(const nlohmann::json& value) { return dump_pretty(value); }
Result<Unit, AppError> print_json(const nlohmann::ordered_json& value) { return print_pretty(value); }
Result<Unit, AppError> print_json(const nlohmann::json& value) { return print_pretty(value); }

}  // namespace marvane
