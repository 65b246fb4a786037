#include "app/commands/table_grid.hpp"

#include <cmath>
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

double table_range_limit(double end_m) { return end_m * kRangeLimitFactor; }

const TrajectorySample* nearest_sample(const std::vector<TrajectorySample>& samples, double distance) {
  const TrajectorySample* best = nullptr;
  double best_gap = 0.0;
  for (const TrajectorySample& sample : samples) {
    if (std::isnan(sample.distance)) continue;
    const double gap = std::fabs(sample.distance - distance);
    // Strictly closer only: the first of equally close samples stays.
    if (best == nullptr || gap < best_gap) {
      best = &sample;
      best_gap = gap;
    }
  }
  return best;
}

bool within_row_tolerance(const TrajectorySample& sample, double range_m, double step_m) {
  return std::fabs(sample.distance - range_m) < kRowToleranceSteps * step_m;
}

double angular_adjustment(double value, double range, AdjustmentUnit unit) {
  if (range < 1.0) return 0.0;
  const double factor = unit == AdjustmentUnit::Moa ? units::kTableMoaPerRadian : units::kMilPerRadian;
  return value / range * factor;
}

}  // namespace marvane
