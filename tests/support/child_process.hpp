#pragma once

// Runs the built marvane binary (or another program) as a child process
// with the arguments, environment and standard input a test chooses, and
// collects what it wrote and how it ended.

#include <string>
#include <utility>
#include <vector>

#include "support/argv.hpp"
#include "support/temp_dir.hpp"
#include "support/text_lines.hpp"

namespace marvane::test_support {

// What the child gets as its standard output or standard error.
enum class StreamMode {
  Capture,     // a pipe read to the end by the test
  Closed,      // the descriptor is closed before the program starts
  BrokenPipe,  // a pipe whose reading end is already closed
};

struct RunOptions {
  std::vector<std::string> args;  // without the program path
  std::string stdin_text;         // written to standard input, then closed
  bool stdin_closed = false;      // start with descriptor 0 closed instead
  std::string stdin_path;         // not empty: standard input opened from this path instead
  // Variables set (or replaced) on top of the test's own environment. The
  // child's ASAN_OPTIONS gets detect_leaks=0 added: the in-process tests
  // leak-check the same code, and a leak scan per child would double the
  // suite's time.
  std::vector<std::pair<std::string, std::string>> env;
  // Variables removed from the environment.
  std::vector<std::string> unset_env;
  // Start from an empty environment (then apply env).
  bool clear_env = false;
  std::string working_dir;  // empty: the test's own
  StreamMode stdout_mode = StreamMode::Capture;
  StreamMode stderr_mode = StreamMode::Capture;
  std::string binary;  // empty: MARVANE_BINARY
  // More than this many seconds and the child is killed, so that a run that
  // hangs fails its test instead of stalling the suite; 0: no limit.
  int timeout_seconds = 0;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;        // exit status, or 128 + signal number
  bool signaled = false;  // ended by a signal
  bool timed_out = false; // killed when its time limit passed
};

RunResult run(const RunOptions& options);

// Shorthand: run with these arguments and nothing else changed.
RunResult run(std::vector<std::string> args);

// Runs with HOME pointing at the folder, so saved profiles live there.
RunResult run_with_home(const TempDir& home, std::vector<std::string> args);

}  // namespace marvane::test_support
