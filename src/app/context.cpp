/*
 * Opens the profile store in the environment's profiles folder, through the context's file system.
 */
#include "app/context.hpp"

namespace marvane {

Result<ProfileStore, AppError> user_profile_store(const CommandContext& context) {
  MARVANE_TRY_ASSIGN(std::filesystem::path folder, profiles_folder(context.environment));
  return ProfileStore(std::move(folder), context.files);
}

}  // namespace marvane
