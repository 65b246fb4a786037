#pragma once

// The saved profiles of one folder, one JSON file per profile named
// <name>.json. The caller names the folder (the user's is
// <home>/.marvane/profiles); the store reaches it through a FileSystem.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_error.hpp"
#include "app/inputs/file_system.hpp"
#include "app/inputs/profile_data.hpp"
#include "common/result.hpp"

namespace marvane {

/// The largest profile file the store reads: 1 MiB, far beyond any profile
/// it writes. A larger file is refused before it is read.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{1} << 20;

/// A profile name is used as a file name, so it must name a plain file
/// inside the profiles folder: not empty, not "." or "..", no '/' and no NUL.
Result<Unit, AppError> check_profile_name(std::string_view name);

/// What save checks before it touches the folder: the name, and that every
/// number is finite (a file must read back as it was written).
Result<Unit, AppError> check_profile_for_saving(const ProfileData& profile);

class ProfileStore {
 public:
  /// Every operation creates the folder first when it is missing.
  ProfileStore(std::filesystem::path folder, FileSystem& files);

  const std::filesystem::path& folder() const { return folder_; }

  /// The profile of that name; a file larger than kMaxProfileBytes is
  /// refused, and so is anything but a regular file (a FIFO is not waited
  /// on).
  Result<ProfileData, AppError> load(std::string_view name) const;
  /// Writes the profile under its name, replacing an older profile of that
  /// name without ever leaving a half-written file; returns the path.
  /// Refuses numbers that are not finite.
  Result<std::string, AppError> save(const ProfileData& profile) const;
  /// Every readable profile of the folder, sorted by name (byte order);
  /// files that are not profiles (or too large to be, or not regular files)
  /// are skipped.
  Result<std::vector<ProfileData>, AppError> list() const;
  Result<Unit, AppError> remove(std::string_view name) const;

 private:
  Result<std::filesystem::path, AppError> path_of(std::string_view name) const;

  std::filesystem::path folder_;
  FileSystem* files_;
};

}  // namespace marvane
