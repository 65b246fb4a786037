#include "app/commands/mpbr.hpp"

#include <cmath>
#include <cstddef>

#include "app/commands/field_runs.hpp"
#include "app/commands/handlers.hpp"
#include "app/report/mpbr_report.hpp"
#include "app/report/report_output.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

// A path counts as rising above the line once it is this far above it (m).
constexpr double kOrdinateFloor = 0.001;
// The search is done when the ordinate is this close to the radius (m).
constexpr double kOrdinateTolerance = 0.001;
constexpr int kMaxEvaluations = 60;
// The search's runs reach half again their zero distance, the final run twice.
constexpr double kSearchRangeFactor = 1.5;
constexpr double kFinalRangeFactor = 2.0;
// Samples every yard, in either unit system.
constexpr double kSampleInterval = units::kMetresPerYard;
// Crossings this close to the muzzle are the bore rising to the sight line's
// height, not a zero.
constexpr double kNearZeroMinimum = 5.0;
// Search bounds: 50 to 2000 yards, or 50 to 2000 metres.
constexpr double kNearestZeroUnits = 50.0;
constexpr double kFarthestZeroUnits = 2000.0;

FieldRun mpbr_run(double angle, double range_limit) {
  FieldRun run;
  run.angle = angle;
  run.range_limit = range_limit;
  run.interval = kSampleInterval;
  return run;
}

// Linear interpolation of the distance where the height h reaches `level`
// between (d0, h0) and (d0 + span, h1).
double crossing(double d0, double h0, double h1, double span, double level) {
  return d0 + (level - h0) * span / (h1 - h0);
}

}  // namespace

double vital_zone_radius(double vital_zone, UnitSystem units) {
  const double diameter = units == UnitSystem::Imperial ? vital_zone * units::kMetresPerInch
                                                        : vital_zone * units::kMetresPerCentimetre;
  return diameter * 0.5;
}

MaxOrdinate max_ordinate(const std::vector<TrajectorySample>& samples) {
  MaxOrdinate top;
  for (const TrajectorySample& s : samples) {
    if (-s.drop > top.height) top = {-s.drop, s.distance};
  }
  if (top.height < kOrdinateFloor) {
    for (const TrajectorySample& s : samples) {
      if (s.drop > top.height) top = {s.drop, s.distance};
    }
  }
  return top;
}

OptimalZero search_optimal_zero(const ZeroEvaluation& evaluate, double radius, double lo, double hi) {
  OptimalZero best;
  for (int i = 0; i < kMaxEvaluations; ++i) {
    const double mid = (lo + hi) / 2.0;
    const std::optional<MaxOrdinate> ordinate = evaluate(mid);
    if (!ordinate) {
      hi = mid;
      continue;
    }
    best = {mid, *ordinate};
    if (std::fabs(ordinate->height - radius) < kOrdinateTolerance) break;
    if (ordinate->height > radius) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return best;
}

MpbrCrossings analyse_crossings(const std::vector<TrajectorySample>& samples, double radius) {
  MpbrCrossings found;
  const std::size_t n = samples.size();
  // Heights above the line when the path lies above it a third of the way
  // out; the drop itself otherwise.
  const bool above = n > 10 && samples[n / 3].drop < 0.0;
  auto height = [above](const TrajectorySample& s) { return above ? -s.drop : s.drop; };

  bool near_found = false;
  bool far_found = false;
  bool mpbr_found = false;
  for (std::size_t i = 1; i < n; ++i) {
    const TrajectorySample& p = samples[i - 1];
    const TrajectorySample& c = samples[i];
    const double hp = height(p);
    const double hc = height(c);
    const double span = c.distance - p.distance;
    if (!near_found) {
      if (hp <= 0.0 && hc > 0.0 && c.distance > kNearZeroMinimum) {
        found.near_zero = crossing(p.distance, hp, hc, span, 0.0);
        near_found = true;
      }
      continue;
    }
    if (!far_found && hp > 0.0 && hc <= 0.0) {
      found.far_zero = crossing(p.distance, hp, hc, span, 0.0);
      far_found = true;
    }
    if (far_found && !mpbr_found && hc < -radius) {
      found.mpbr = crossing(p.distance, hp, hc, span, -radius);
      found.impact_velocity = c.velocity;
      found.impact_energy = c.energy;
      mpbr_found = true;
    }
  }
  return found;
}

Result<MpbrAnalysis, MarvaneError> analyse_mpbr(const FieldShot& shot, double radius) {
  const double unit = shot.units == UnitSystem::Imperial ? units::kMetresPerYard : 1.0;
  // Failures inside the search are expected (a zero too far to reach) and
  // pass silently.
  const ZeroEvaluation evaluate = [&shot](double zero_distance) -> std::optional<MaxOrdinate> {
    auto angle = field_zero_angle(shot, zero_distance);
    if (!angle.ok()) return std::nullopt;
    auto samples = field_sampled_run(shot, mpbr_run(angle.value(), zero_distance * kSearchRangeFactor));
    if (!samples.ok()) return std::nullopt;
    return max_ordinate(samples.value());
  };
  MpbrAnalysis analysis;
  analysis.optimal = search_optimal_zero(evaluate, radius, kNearestZeroUnits * unit, kFarthestZeroUnits * unit);

  const double zero_distance = analysis.optimal.zero_distance;
  MARVANE_TRY_ASSIGN(const double angle, field_zero_angle(shot, zero_distance));
  MARVANE_TRY_ASSIGN(const std::vector<TrajectorySample> samples,
                     field_sampled_run(shot, mpbr_run(angle, zero_distance * kFinalRangeFactor)));
  analysis.crossings = analyse_crossings(samples, radius);
  return analysis;
}

Outcome run(const commands::Mpbr& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const FieldShotValues values, gather_field_shot_values(field_shot_options(command), context));
  // A zone of no size (or not a number) has no point-blank range.
  MARVANE_TRY_ASSIGN(const FieldShot shot,
                     checked_field_shot(values, {{"--vital-zone", command.vital_zone, ShotRule::Positive}}));
  MARVANE_TRY_ASSIGN(const MpbrAnalysis analysis,
                     analyse_mpbr(shot, vital_zone_radius(command.vital_zone, context.units))
                         .map_error(AppError::engine));
  const OptimalZero& optimal = analysis.optimal;
  const MpbrCrossings& crossings = analysis.crossings;

  MpbrReport report;
  report.units = context.units;
  report.vital_zone = command.vital_zone;
  report.optimal_zero = optimal.zero_distance;
  // The ordinate of the search's last run, which the zero was chosen by.
  report.max_ordinate = optimal.ordinate.height;
  report.max_ordinate_distance = optimal.ordinate.distance;
  report.near_zero = crossings.near_zero;
  report.far_zero = crossings.far_zero;
  report.mpbr = crossings.mpbr;
  report.impact_velocity = crossings.impact_velocity;
  report.impact_energy = crossings.impact_energy;
  return print_report(report, command.output, mpbr_json, format_mpbr_csv, format_mpbr_table);
}

}  // namespace marvane
