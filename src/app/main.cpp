// Entry point: parses the command line and runs the chosen subcommand.
// For now only `completions` runs; the other subcommands report that they
// are not available in this build.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/marvane_cli.hpp"

namespace {

// Writes the whole text and flushes; false when the stream refuses it.
bool write_all(std::FILE* stream, const std::string& text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return false;
  return std::fflush(stream) == 0;
}

constexpr const char* kCommandNames[] = {
    "trajectory", "monte-carlo", "zero",      "estimate-bc", "generate-bc-segments", "true-velocity", "mpbr",
    "come-ups",   "wind-card",   "stability", "range-table", "profile",              "completions",
};

}  // namespace

int main(int argc, char** argv) {
  // A write to a closed pipe fails with EPIPE instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string> args(argv, argv + argc);
  auto parsed = marvane::parse_cli(args);
  if (!parsed.ok()) {
    const marvane::cli::Outcome& outcome = parsed.error();
    std::FILE* stream = outcome.stream == marvane::cli::OutStream::Stdout ? stdout : stderr;
    const bool colour = marvane::cli::stream_wants_colour(outcome.stream);
    if (!write_all(stream, marvane::cli::render_outcome(outcome, colour))) return 101;
    return outcome.exit_status;
  }

  const marvane::Cli& cli = parsed.value();
  if (const auto* completions = std::get_if<marvane::commands::Completions>(&cli.command)) {
    if (!write_all(stdout, marvane::completion_script(completions->shell))) {
      const int err = errno;
      write_all(stderr, std::string("failed to write completion file: ") + std::strerror(err) + "\n");
      return 101;
    }
    return 0;
  }

  const std::string name = kCommandNames[cli.command.index()];
  if (!write_all(stderr, "Error: " + name + " is not yet available in this build\n")) return 101;
  return 1;
}
