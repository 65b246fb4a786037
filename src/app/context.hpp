#pragma once

// What a command branch is handed besides its own options: the global unit
// system and the seams to the world (diagnostics, environment, files,
// clock).

#include "app/app_error.hpp"
#include "app/diagnostics.hpp"
#include "app/inputs/clock.hpp"
#include "app/inputs/environment.hpp"
#include "app/inputs/file_system.hpp"
#include "app/inputs/profile_store.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"

namespace marvane {

struct CommandContext {
  UnitSystem units = UnitSystem::Imperial;  // the global --units choice
  Diagnostics& diagnostics;                 // notes, warnings and progress
  const Environment& environment;
  FileSystem& files;
  WallClock clock = system_wall_clock();  // the time stamps a command writes
};

/// The user's saved profiles (<home>/.marvane/profiles).
Result<ProfileStore, AppError> user_profile_store(const CommandContext& context);

}  // namespace marvane
