// marvane: exterior-ballistics calculator for small arms.

#include <string>
#include <vector>

#include "app/entry.hpp"

// Prepares the standard streams, copies the argument vector into strings, and returns the status
// of run_marvane, which is given standard-error diagnostics, the process environment and the file
// system.
int main(int argc, char** argv) {
  marvane::prepare_standard_streams();
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc > 0 ? argc : 0));
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  marvane::StandardErrorDiagnostics diagnostics;
  const marvane::ProcessEnvironment environment;
  marvane::FileSystem files;
  return marvane::run_marvane(args, {diagnostics, environment, files});
}
