/*
 * Prepares the standard descriptors and runs one command line end to end. prepare_standard_streams
 * points any closed descriptor 0 to 2 at /dev/null and ignores SIGPIPE. run_marvane parses the
 * arguments and writes a parse outcome to the stream that outcome names. Otherwise it dispatches
 * the decoded command and reports a stop's text as diagnostics. Every path, exceptions included,
 * ends with a status from final_status.
 */
#include "app/entry.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <utility>

#include "app/dispatch.hpp"
#include "app/report/streams.hpp"
#include "cli/marvane_cli.hpp"

namespace marvane {

void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only a descriptor that fcntl reports as EBADF is reopened. An open descriptor, or any other
    // fcntl failure, is left alone.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one (the lower ones are open
    // by now); place it there explicitly all the same.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}

int run_marvane(const std::vector<std::string>& argv, const AppSystem& system) {
  try {
    auto parsed = parse_cli(argv);
    if (!parsed.ok()) {
      const cli::Outcome& outcome = parsed.error();
      // Colour is chosen by the stream the outcome is bound for, not by the stream diagnostics
      // use.
      const std::string text = cli::render_outcome(outcome, cli::stream_wants_colour(outcome.stream));
      if (outcome.stream == cli::OutStream::Stdout) {
        out_write(text);
      } else {
        system.diagnostics.write(text);
      }
      return final_status(outcome.exit_status);
    }
    const Cli cli = std::move(parsed).value();
    const CommandContext context{cli.units, system.diagnostics, system.environment, system.files, system.clock};
    const Outcome outcome = dispatch(cli, context);
    if (!outcome.ok()) {
      const Stop& stop = outcome.error();
      system.diagnostics.line(stop.text());
      // A stop for a failed write is that failure's own report.
      if (stop.status == kInternalFailureStatus) mark_output_failure_reported();
      return final_status(stop.status);
    }
    return final_status(0);
  } catch (const std::exception& e) {
    system.diagnostics.line(std::string("marvane: internal error: ") + e.what());
  } catch (...) {
    system.diagnostics.line("marvane: internal error");
  }
  // An escaped exception always returns the internal-failure status, whatever final_status gives
  // back.
  final_status(kInternalFailureStatus);
  return kInternalFailureStatus;
}

}  // namespace marvane
