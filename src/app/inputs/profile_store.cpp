/*
 * Keeps saved profiles as one JSON file each in a folder, reached only through the FileSystem it
 * is given. Names and numbers are checked before anything is written. path_of turns a name into
 * <folder>/<name>.json and creates the folder first, and load, save and remove each go through it.
 * list reads every .json entry, silently drops those that fail, and sorts the rest by name.
 */
#include "app/inputs/profile_store.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane {

namespace {

namespace fs = std::filesystem;

// The numbers a profile file can hold, with their JSON keys, for the check
// that refuses to store what could not be read back.
Result<Unit, AppError> check_finite(const ProfileData& p) {
  // Plain doubles become engaged optionals and absent optional fields stay empty, so only present
  // numbers are checked. The keys match to_json so the message names the key in the file.
  const std::pair<const char*, std::optional<double>> numbers[] = {
      {"velocity", p.velocity},         {"bc", p.bc},
      {"mass", p.mass},                 {"diameter", p.diameter},
      {"twist_rate", p.twist_rate},     {"sight_height", p.sight_height},
      {"zero_distance", p.zero_distance}, {"temperature", p.temperature},
      {"pressure", p.pressure},         {"humidity", p.humidity},
      {"altitude", p.altitude},         {"wind_speed", p.wind_speed},
      {"wind_direction", p.wind_direction}, {"shooting_angle", p.shooting_angle},
      {"auto_zero", p.auto_zero},       {"bullet_length", p.bullet_length},
  };
  for (const auto& [key, value] : numbers) {
    // A NaN or infinite number could not be read back as the same number from the file, so saving
    // stops at the first one found.
    if (value && !std::isfinite(*value)) {
      return make_err(AppError::message("profile '" + p.name + "' not saved: " + key +
                                        " must be a finite number (got " +
                                        format_number(*value) + ")"));
    }
  }
  return Unit{};
}

// The text of a profile file; anything but UTF-8 is refused.
Result<std::string, AppError> read_profile_text(const FileSystem& files, const fs::path& path) {
  // The size limit goes to read_file, so an oversized file is refused before its text is loaded.
  MARVANE_TRY_ASSIGN(std::string text, files.read_file(path, kMaxProfileBytes));
  // The UTF-8 check runs before JSON parsing, so a binary file gives an encoding error, not a
  // parse error.
  if (!is_valid_utf8(text)) {
    return make_err(io_error("profile file " + debug_quote(path.string()) + " is not valid UTF-8"));
  }
  return text;
}

}  // namespace

Result<Unit, AppError> check_profile_name(std::string_view name) {
  // A name such as "a/b" or ".." would leave the profiles folder or name the folder itself, so it
  // is refused.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return make_err(AppError::message(
        "Invalid profile name " + debug_quote(name) +
        ": a name must not be empty, \".\" or \"..\", and must not contain '/' or NUL"));
  }
  return Unit{};
}

Result<Unit, AppError> check_profile_for_saving(const ProfileData& profile) {
  // The name is checked before the numbers, so a bad name is reported first.
  MARVANE_TRY(check_profile_name(profile.name));
  return check_finite(profile);
}

// Only a pointer to files is kept, so the FileSystem must outlive the store.
ProfileStore::ProfileStore(fs::path folder, FileSystem& files) : folder_(std::move(folder)), files_(&files) {}

Result<fs::path, AppError> ProfileStore::path_of(std::string_view name) const {
  MARVANE_TRY(check_profile_name(name));
  // Because the folder is created here, load and remove of a missing profile still leave an empty
  // profiles folder behind.
  MARVANE_TRY(files_->create_folders(folder_));
  // For example, folder "p" and name "m700" give "p/m700.json".
  return folder_ / (std::string(name) + ".json");
}

Result<ProfileData, AppError> ProfileStore::load(std::string_view name) const {
  MARVANE_TRY_ASSIGN(const fs::path path, path_of(name));
  // A missing profile gets a hint toward the list command instead of a file read error.
  if (!files_->exists(path)) {
    return make_err(AppError::message("Profile '" + std::string(name) +
                                      "' not found. Use 'marvane profile list' to see available profiles."));
  }
  MARVANE_TRY_ASSIGN(const std::string text, read_profile_text(*files_, path));
  return ProfileData::from_json(text);
}

Result<std::string, AppError> ProfileStore::save(const ProfileData& profile) const {
  // The checks run before path_of, so a refused profile never creates the folder.
  MARVANE_TRY(check_profile_for_saving(profile));
  MARVANE_TRY_ASSIGN(const fs::path path, path_of(profile.name));
  MARVANE_TRY_ASSIGN(const std::string text, ProfileData::to_json(profile));
  MARVANE_TRY(files_->replace_file(path, text));
  return path.string();
}

Result<std::vector<ProfileData>, AppError> ProfileStore::list() const {
  MARVANE_TRY(files_->create_folders(folder_));
  MARVANE_TRY_ASSIGN(const std::vector<fs::path> entries, files_->list_folder(folder_));
  std::vector<ProfileData> profiles;
  for (const fs::path& entry : entries) {
    if (entry.filename().extension() != ".json") continue;
    auto text = read_profile_text(*files_, entry);
    // An unreadable entry is skipped so that one broken file does not fail the whole listing.
    if (!text) continue;
    auto profile = ProfileData::from_json(*text);
    if (!profile) continue;
    profiles.push_back(std::move(profile.value()));
  }
  // Names come from the files' contents, not their file names, so two files can share a name;
  // stable_sort keeps their folder order.
  std::stable_sort(profiles.begin(), profiles.end(),
                   [](const ProfileData& a, const ProfileData& b) { return a.name < b.name; });
  return profiles;
}

Result<Unit, AppError> ProfileStore::remove(std::string_view name) const {
  MARVANE_TRY_ASSIGN(const fs::path path, path_of(name));
  if (!files_->exists(path)) {
    // A missing profile is reported here before remove_file is tried.
    return make_err(AppError::message("Profile '" + std::string(name) + "' not found."));
  }
  return files_->remove_file(path);
}

}  // namespace marvane
