#pragma once

// The stability command: Miller's gyroscopic stability factor of a bullet
// in its barrel, its rating, and the slowest twists that still give a
// factor of 1.5 and 1.0.

#include "app/context.hpp"
#include "app/report/stability_report.hpp"
#include "app/stop.hpp"
#include "cli/marvane_cli.hpp"
#include "common/result.hpp"

namespace marvane {

/// The bullet, barrel and air of a stability run in the user's units, the
/// mass and diameter taken from the saved profile when their options are
/// absent.
struct StabilityShot {
  UnitSystem units = UnitSystem::Imperial;
  double mass = 0.0;         ///< grains / grams
  double diameter = 0.0;     ///< inches / mm
  double length = 0.0;       ///< inches / mm
  double twist_rate = 0.0;   ///< inches / mm per turn
  double velocity = 0.0;     ///< fps / m/s
  double temperature = 0.0;  ///< °F / °C
  double pressure = 0.0;     ///< inHg / hPa
};

/// Checks the atmosphere (temperature, then pressure), loads the profile
/// named by --profile and fills in the mass and diameter; stops with the
/// message of whichever fails.
Result<StabilityShot, Stop> stability_shot(const commands::Stability& command, const CommandContext& context);

/// "Fully Stable" from 1.5 up, "Marginally Stable" from 1.0, else (NaN
/// included) "UNSTABLE".
const char* stability_status(double sg);

/// The factor (0 where Miller's rule has no value), its rating and the two
/// minimum twists.
StabilityReport rate_stability(const StabilityShot& shot);

}  // namespace marvane
