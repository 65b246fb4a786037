#pragma once

// Writing a whole file so that readers see either the old file or the
// complete new one: the bytes go to a fresh temporary file in the same
// folder, are synced to disk and then renamed over the target.

#include <filesystem>
#include <string_view>

#include "app/app_error.hpp"
#include "common/result.hpp"

namespace marvane {

/// Writes the bytes to `target`, replacing what was there. A symbolic link
/// at the target is replaced by the new file, not followed. On failure the
/// target is unchanged and no temporary file is left behind; the error
/// names the file and the system's reason.
Result<Unit, AppError> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace marvane
