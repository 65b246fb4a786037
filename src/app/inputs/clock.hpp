#pragma once

// The wall clock as the commands read it, behind a function so that tests
// can pin the time a run sees.

#include <chrono>
#include <functional>

namespace marvane {

/// The current wall-clock time.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

/// The system's own wall clock.
inline WallClock system_wall_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

/// A clock that always reads the given whole seconds since 1970-01-01
/// 00:00:00 UTC.
inline WallClock fixed_wall_clock(long long unix_seconds) {
  return [unix_seconds] { return std::chrono::system_clock::time_point(std::chrono::seconds(unix_seconds)); };
}

}  // namespace marvane
