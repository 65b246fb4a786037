#pragma once

// Runs the built marvane binary as a child process with the arguments,
// environment and standard input a test chooses, and collects what it wrote
// and how it ended.

#include <string>
#include <utility>
#include <vector>

namespace marvane::e2e {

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
  // Variables set (or replaced) on top of the test's own environment.
  std::vector<std::pair<std::string, std::string>> env;
  // Variables removed from the environment.
  std::vector<std::string> unset_env;
  // Start from an empty environment (then apply env).
  bool clear_env = false;
  std::string working_dir;  // empty: the test's own
  StreamMode stdout_mode = StreamMode::Capture;
  StreamMode stderr_mode = StreamMode::Capture;
  std::string binary;  // empty: MARVANE_BINARY
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;        // exit status, or 128 + signal number
  bool signaled = false;  // ended by a signal
};

RunResult run(const RunOptions& options);

// Shorthand: run with these arguments and nothing else changed.
RunResult run(std::vector<std::string> args);

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes away.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes a file (relative to the folder) and returns its full path.
  std::string write_file(const std::string& relative, const std::string& content) const;

  std::string path;
};

// The lines of a text, split at line feeds (a final line feed does not start
// an extra empty line).
std::vector<std::string> lines(const std::string& text);

}  // namespace marvane::e2e
