#pragma once

// The true-velocity command: the muzzle velocity that reproduces a drop
// measured at a known range, trued by the remote service or by a local
// bisection over the engine's trajectories.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_error.hpp"
#include "cli/marvane_cli.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"
#include "online/true_velocity.hpp"

namespace marvane {

/// Default sight heights when --sight-height is not given.
inline constexpr double kTruingSightHeightInches = 2.0;
inline constexpr double kTruingSightHeightMillimetres = 50.0;

/// The command's inputs in the service's imperial units, whatever --units.
struct TruingValues {
  double measured_drop_mil = 0.0;
  double range_yd = 0.0;
  double bc = 0.0;
  DragModelArg drag_model = DragModelArg::G1;
  double weight_gr = 0.0;
  double caliber_in = 0.0;
  std::optional<double> chrono_velocity_fps;
  double zero_range_yd = 0.0;
  double sight_height_in = 0.0;
  double temperature_f = 0.0;
  double pressure_inhg = 0.0;
  double humidity = 0.0;  // percent
  double altitude_ft = 0.0;
  std::optional<double> bullet_length_in;
  UnitSystem units = UnitSystem::Imperial;  // the run's, for the messages
  // Whether the temperature and pressure were typed; the local solve fills
  // in only those that were not.
  bool temperature_given = false;
  bool pressure_given = false;
};

/// Checks the air temperature and pressure against their ranges (an error
/// with the range's message otherwise) and converts every input of the
/// command's own unit system to the working values.
Result<TruingValues, AppError> truing_values(const commands::TrueVelocity& command);

/// The request sent to the service: every working value but the bullet
/// length, with BC enhancement asked for.
TrueVelocityRequest truing_request(const TruingValues& values);

/// What the local search found.
struct LocalTruingResult {
  std::string confidence;  // "high", "medium" or "low"
  double effective_velocity_fps = 0.0;
  double final_error_mil = 0.0;      // computed minus measured drop of the last trial
  double calculated_drop_mil = 0.0;  // computed drop of the last trial
  std::uint32_t iterations = 0;      // trajectories solved
};

/// Bisects the muzzle velocity between 1500 and 4500 fps until the drop
/// computed at the range (below a level sight line, the rifle zeroed at the
/// zero range) matches the measured one within 0.01 MIL or the bracket is
/// narrower than 0.5 fps. The BC5D ladder, when given, sets the velocity
/// bands of the BC. Fails with the engine's error, "Trajectory didn't reach
/// target range", or, when the bracket closed on one of its ends without a
/// match, a message that the measured drop lies beyond the searched
/// velocities (named in the run's units).
Result<LocalTruingResult, MarvaneError> calculate_true_velocity_local(
    const TruingValues& values, const std::optional<std::vector<BcSegment>>& bc5d_ladder);

}  // namespace marvane
