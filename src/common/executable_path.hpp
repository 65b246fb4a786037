#pragma once

// Where the running program lies, for the files that ship beside it (the
// loadable modules, the dope card's fonts).

#include <filesystem>
#include <optional>

namespace marvane {

/// The absolute path of the running executable as the system tells it
/// (symbolic links resolved), or nothing when it does not.
std::optional<std::filesystem::path> running_executable_path();

}  // namespace marvane
