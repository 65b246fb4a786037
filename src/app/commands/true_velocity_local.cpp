// The local velocity truing: a bisection of the muzzle velocity over
// zeroed trajectories until the computed drop matches the measured one.

#include <cmath>
#include <optional>
#include <string>

#include "app/commands/true_velocity.hpp"
#include "app/inputs/bullet_length.hpp"
#include "app/inputs/model_choice.hpp"
#include "app/report/display_units.hpp"
#include "common/number_text.hpp"
#include "common/units.hpp"
#include "engine/trajectory_solver.hpp"
#include "engine/zero_search.hpp"

namespace marvane {
namespace {

constexpr double kLowestTrialFps = 1500.0;
constexpr double kHighestTrialFps = 4500.0;
constexpr std::uint32_t kMaxTrials = 50;
// A trajectory runs this far past the range so that a point lands beyond it.
constexpr double kRangeMarginM = 100.0;
constexpr double kTrialTimeStep = 0.0001;
constexpr double kMatchMil = 0.01;
constexpr double kHighConfidenceMil = 0.005;
constexpr double kMediumConfidenceMil = 0.1;
constexpr double kNarrowestBracketFps = 0.5;

// A velocity of the bracket in the run's unit, to the tenth.
std::string shown_velocity(double fps, UnitSystem units) {
  const DisplayUnits show{units};
  const double v = show.velocity(fps * units::kMetresPerFoot);
  return format_shortest(std::round(v * 10.0) / 10.0) + " " + show.velocity_unit();
}

// A bracket closed on one of its ends: no velocity it holds gives the
// measured drop, whichever side of the edge it lies.
MarvaneError beyond_the_bracket(const TruingValues& values, bool needs_slower) {
  const double edge = needs_slower ? kLowestTrialFps : kHighestTrialFps;
  return MarvaneError("the measured drop of " + format_shortest(values.measured_drop_mil) +
                      " MIL lies outside what muzzle velocities from " +
                      shown_velocity(kLowestTrialFps, values.units) + " to " +
                      shown_velocity(kHighestTrialFps, values.units) + " can reach: even at " +
                      shown_velocity(edge, values.units) + " the bullet drops " + (needs_slower ? "less" : "more"));
}

}  // namespace

Result<LocalTruingResult, MarvaneError> calculate_true_velocity_local(
    const TruingValues& values, const std::optional<std::vector<BcSegment>>& bc5d_ladder) {
  const double range_m = values.range_yd * units::kMetresPerYard;
  const double zero_range_m = values.zero_range_yd * units::kMetresPerYard;
  const double sight_height_m = values.sight_height_in * units::kMetresPerInch;
  const double caliber_m = values.caliber_in * units::kMetresPerInch;
  const double mass_kg = values.weight_gr * units::kKgPerGrainTruing;
  const double bullet_length_m = fallback_bullet_length_m(caliber_m, mass_kg);

  StationConditions station;
  station.temperature = units::celsius_from_fahrenheit(values.temperature_f);
  station.pressure = values.pressure_inhg * units::kHpaPerInHg;
  station.humidity = values.humidity;
  station.altitude = values.altitude_ft * units::kMetresPerFoot;
  station.temperature_given = values.temperature_given;
  station.pressure_given = values.pressure_given;

  double low = kLowestTrialFps;
  double high = kHighestTrialFps;
  std::uint32_t count = 0;
  for (;;) {
    const double mid = (high + low) / 2.0;

    BallisticInputs shot;
    shot.bc_value = values.bc;
    shot.bullet_mass = mass_kg;
    shot.muzzle_velocity = mid * units::kMetresPerFoot;
    shot.bullet_diameter = caliber_m;
    shot.bullet_length = bullet_length_m;
    shot.target_distance = range_m + kRangeMarginM;
    shot.sight_height = sight_height_m;
    shot.drag_model = engine_drag_model(values.drag_model);
    shot.bc_segments = bc5d_ladder;

    auto zero = cli_api::calculate_zero_angle_with_conditions(shot.clone(), station, zero_range_m, sight_height_m,
                                                              0.0, 0.0);
    if (!zero) return make_err(std::move(zero.error()));
    shot.muzzle_angle = *zero;

    TrajectorySolver solver(std::move(shot), 0.0, 0.0, station);
    solver.max_range = range_m + kRangeMarginM;
    solver.time_step = kTrialTimeStep;
    // Only the path up to the range is read; the points before the stop are
    // those of the full run.
    solver.stop_distance = range_m;
    auto solved = solver.solve();
    if (!solved) return make_err(std::move(solved.error()));
    ++count;

    // The drop is read on the path at exactly the range, between the points
    // on either side of it; the stop leaves one at or beyond it.
    const std::optional<Vec3> at_range = solved->position_at_range(range_m);
    if (!at_range || !(solved->points.back().position.x >= range_m)) {
      return make_err(MarvaneError("Trajectory didn't reach target range"));
    }

    // Drop below a level sight line at the range, in MIL.
    const double computed = (sight_height_m - at_range->y) / range_m * units::kMilPerRadian;
    const double error = std::abs(computed - values.measured_drop_mil);

    LocalTruingResult result;
    result.final_error_mil = computed - values.measured_drop_mil;
    result.calculated_drop_mil = computed;
    result.iterations = count;
    if (error < kMatchMil) {
      result.confidence = error < kHighConfidenceMil ? "high" : "medium";
      result.effective_velocity_fps = mid;
      return result;
    }
    // Too much drop means too slow a bullet.
    if (computed > values.measured_drop_mil) {
      low = mid;
    } else {
      high = mid;
    }
    if (std::abs(high - low) < kNarrowestBracketFps || count == kMaxTrials) {
      if (low == kLowestTrialFps || high == kHighestTrialFps) {
        return make_err(beyond_the_bracket(values, low == kLowestTrialFps));
      }
      result.confidence = error < kMediumConfidenceMil ? "medium" : "low";
      result.effective_velocity_fps = (high + low) / 2.0;
      return result;
    }
  }
}

}  // namespace marvane
