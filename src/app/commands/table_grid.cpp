#include "app/commands/table_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/inputs/shot_check.hpp"
#include "common/number_text.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

// The grid runs to the end and this much beyond it (run's distance unit),
// so that an end reached by rounded additions still gets its row.
constexpr double kGridEndAllowance = 0.1;

// The sampled runs go this far beyond the grid's end.
constexpr double kRangeLimitFactor = 1.1;

// A neighbouring sample counts for a row up to this many steps away.
constexpr double kRowToleranceSteps = 1.5;

// Distances this close, relative to the row's range, count as equal. Yard
// ranges reach metres through 0.9144 and the samples lie on multiples of a
// converted step, so a range exactly midway between two samples, or exactly
// on the last one, lands a few ulps (about 1e-16 relative) to either side;
// a grid built by up to kMaxGridRows additions drifts by at most about
// 1e-11. A real difference of 1e-9 of the range is below a micrometre at a
// kilometre, far under anything a table shows.
constexpr double kSameDistanceFraction = 1e-9;

double same_distance_slack(double range_m) { return kSameDistanceFraction * std::fabs(range_m); }

}  // namespace

Result<std::vector<double>, Stop> range_grid(double start, double end, double step) {
  // A step of zero or below never reaches the end.
  MARVANE_TRY(check_shot({{"--start", start, ShotRule::Finite},
                          {"--end", end, ShotRule::Finite},
                          {"--step", step, ShotRule::Positive}}));
  std::vector<double> grid;
  for (double r = start; r <= end + kGridEndAllowance; r += step) {
    // Also ends a grid whose step is lost in rounding against the range.
    if (grid.size() == kMaxGridRows) {
      return make_err(Stop::with_line("Error: --start " + format_number(start) + ", --end " + format_number(end) +
                                      " and --step " + format_number(step) + " give more than " +
                                      std::to_string(kMaxGridRows) + " rows; use a larger --step"));
    }
    grid.push_back(r);
  }
  return grid;
}

Result<Unit, Stop> check_card_cells(double start, double end, double step, std::size_t rows, std::size_t speeds) {
  // rows × speeds > cap, without the product (the speeds come from free text).
  if (rows == 0 || speeds <= kMaxGridRows / rows) return Unit{};
  return make_err(Stop::with_line("Error: --start " + format_number(start) + ", --end " + format_number(end) +
                                  " and --step " + format_number(step) + " give " + std::to_string(rows) +
                                  " rows for " + std::to_string(speeds) + " wind speeds, more than " +
                                  std::to_string(kMaxGridRows) + " cells; use a larger --step or fewer --wind-speeds"));
}

double table_range_limit(double end_m) { return end_m * kRangeLimitFactor; }

const TrajectorySample* nearest_sample(const std::vector<TrajectorySample>& samples, double distance) {
  double closest = std::numeric_limits<double>::infinity();
  bool any = false;
  for (const TrajectorySample& sample : samples) {
    if (std::isnan(sample.distance)) continue;
    closest = std::min(closest, std::fabs(sample.distance - distance));
    any = true;
  }
  if (!any) return nullptr;
  // Of the samples as close as the closest, up to the conversion's rounding,
  // the one nearest the muzzle.
  const double limit = closest + same_distance_slack(distance);
  const TrajectorySample* best = nullptr;
  for (const TrajectorySample& sample : samples) {
    if (!(std::fabs(sample.distance - distance) <= limit)) continue;
    if (best == nullptr || sample.distance < best->distance) best = &sample;
  }
  return best;
}

bool run_reaches(const std::vector<TrajectorySample>& samples, double range_m) {
  double last = -std::numeric_limits<double>::infinity();
  for (const TrajectorySample& sample : samples) {
    if (!std::isnan(sample.distance)) last = std::max(last, sample.distance);
  }
  return range_m <= last + same_distance_slack(range_m);
}

bool within_row_tolerance(const TrajectorySample& sample, double range_m, double step_m) {
  return std::fabs(sample.distance - range_m) < kRowToleranceSteps * step_m;
}

const TrajectorySample* row_sample(const std::vector<TrajectorySample>& samples, double range_m, double step_m) {
  if (!run_reaches(samples, range_m)) return nullptr;
  const TrajectorySample* s = nearest_sample(samples, range_m);
  return s != nullptr && within_row_tolerance(*s, range_m, step_m) ? s : nullptr;
}

double angular_adjustment(double value, double range, AdjustmentUnit unit) {
  if (range < 1.0) return 0.0;
  const double factor = unit == AdjustmentUnit::Moa ? units::kTableMoaPerRadian : units::kMilPerRadian;
  return value / range * factor;
}

}  // namespace marvane
