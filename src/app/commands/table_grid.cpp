#include "app/commands/table_grid.hpp"

#include <string>

#include "app/inputs/shot_check.hpp"
#include "common/number_text.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

// The grid runs to the end and this much beyond it (run's distance unit),
// so that an end reached by rounded additions still gets its row.
constexpr double kGridEndAllowance = 0.1;

// The table runs go this far beyond the grid's end.
constexpr double kRangeLimitFactor = 1.1;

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

std::optional<TrajectorySample> path_at_range(const TrajectoryResult& path, double range_m, double sight_height_m) {
  const std::optional<TrajectoryPoint> point = path.point_at_range(range_m);
  if (!point) return std::nullopt;
  TrajectorySample at;
  at.distance = range_m;
  at.drop = sight_height_m - point->position.y;
  at.wind_drift = point->position.z;
  at.velocity = point->velocity;
  at.energy = point->energy;
  at.time = point->time;
  return at;
}

double angular_adjustment(double value, double range, AdjustmentUnit unit) {
  if (range < 1.0) return 0.0;
  const double factor = unit == AdjustmentUnit::Moa ? units::kTableMoaPerRadian : units::kMilPerRadian;
  return value / range * factor;
}

}  // namespace marvane
