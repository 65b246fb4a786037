#pragma once

// The profile command: save, list, show or delete one saved profile.

#include "app/app_error.hpp"
#include "app/inputs/profile_data.hpp"
#include "app/inputs/unit_converter.hpp"
#include "cli/marvane_cli.hpp"
#include "common/result.hpp"

namespace marvane {

/// The record `profile save` stores for its options in the run's units: the
/// temperature and pressure checked (defaults when not given), the drag
/// model as "G1" or "G7", the unit system and the creation time.
Result<ProfileData, AppError> profile_from_save_options(const profile_action::Save& save, UnitSystem units);

}  // namespace marvane
