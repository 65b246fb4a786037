#pragma once

// The application's view of the user's folders, found through the process
// environment (common/environment.hpp: the Environment seam and its real
// and fixed forms).

#include <filesystem>

#include "app/app_error.hpp"
#include "common/environment.hpp"
#include "common/result.hpp"

namespace marvane {

/// The user's home folder: HOME when set and not empty, else the user
/// database; "Could not determine home directory" when neither names one.
Result<std::filesystem::path, AppError> home_folder(const Environment& environment);

/// Where saved profiles live: <home>/.marvane/profiles.
Result<std::filesystem::path, AppError> profiles_folder(const Environment& environment);

}  // namespace marvane
