#include <cstring>
#include <string>

#include "app/commands/handlers.hpp"
#include "app/report/streams.hpp"

namespace marvane {

Outcome run(const commands::Completions& command, const CommandContext&) {
  out_write(completion_script(command.shell));
  // A script cut short is worse than none: report the failed write itself.
  if (!flush_standard_streams() && standard_output_error() != 0) {
    return make_err(Stop::with_line(
        std::string("failed to write completion file: ") + std::strerror(standard_output_error()),
        kInternalFailureStatus));
  }
  return Unit{};
}

}  // namespace marvane
