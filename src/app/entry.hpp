#pragma once

// The entry point's work: the start-up rules for the standard descriptors,
// then parse, decode, run one command branch and choose the exit status.
// Only main ends the process, with the status returned here.

#include <string>
#include <vector>

#include "app/diagnostics.hpp"
#include "app/inputs/clock.hpp"
#include "app/inputs/environment.hpp"
#include "app/inputs/file_system.hpp"

namespace marvane {

/// Reopens each closed standard descriptor (0, 1, 2) on /dev/null and
/// ignores SIGPIPE, so writing to a closed pipe fails instead of killing the
/// process.
void prepare_standard_streams();

/// The world a run reaches: where diagnostics go, the environment, the
/// file system and the wall clock.
struct AppSystem {
  Diagnostics& diagnostics;
  const Environment& environment;
  FileSystem& files;
  WallClock clock = system_wall_clock();
};

/// Runs marvane with the process arguments (the first is the program path)
/// and returns the exit status: 0 success, 1 a failed branch, 2 a usage
/// error, 101 an internal failure or a failed write to stdout/stderr.
int run_marvane(const std::vector<std::string>& argv, const AppSystem& system);

}  // namespace marvane
