/*
 * Resolves the user's home folder through user_home and builds the saved-profiles path under it; a
 * missing home becomes an AppError.
 */
#include "app/inputs/environment.hpp"

namespace marvane {

Result<std::filesystem::path, AppError> home_folder(const Environment& environment) {
  if (auto home = user_home(environment)) return *home;
  return make_err(AppError::message("Could not determine home directory"));
}

Result<std::filesystem::path, AppError> profiles_folder(const Environment& environment) {
  MARVANE_TRY_ASSIGN(const std::filesystem::path home, home_folder(environment));
  return home / ".marvane" / "profiles";
}

}  // namespace marvane
