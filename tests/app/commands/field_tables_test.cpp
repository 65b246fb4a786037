// The rows of come-ups, the range table and the wind card, read from small
// hand-made paths.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/commands/come_ups.hpp"
#include "app/commands/range_table.hpp"
#include "app/commands/wind_card.hpp"

namespace marvane {
namespace {

// The sight line lies this high above the bore (m).
constexpr double kSight = 0.05;

// A path point at x m, `drop` m below the sight line, drift w m, speed v
// m/s; energy 2000 J and 800 m/s of time.
TrajectoryPoint point(double x, double drop, double drift = 0.0, double velocity = 700.0) {
  return TrajectoryPoint{x / 800.0, {x, kSight - drop, drift}, velocity, 2000.0};
}

TrajectoryResult path(std::vector<TrajectoryPoint> points) {
  TrajectoryResult result;
  result.points = std::move(points);
  return result;
}

TEST(ComeUpRows, EachRowAtItsOwnRangeAndComeUpsFromTheLastRowKept) {
  // Drop 0.01 m at 50, 0.05 at 100, 0.15 at 150, 0.9 at 300 (metric).
  const TrajectoryResult run =
      path({point(0, 0), point(50, 0.01), point(100, 0.05), point(150, 0.15), point(300, 0.9)});
  // -25 lies before the muzzle and 325 past the end of the flight: no rows.
  const std::vector<double> grid = {-25, 75, 125, 225, 300, 325};
  const auto rows = come_up_rows(run, kSight, grid, UnitSystem::Metric, AdjustmentUnit::Mil);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].range, 75.0);
  EXPECT_NEAR(rows[0].drop, 0.03 / 75 * 1000, 1e-12);  // midway between 50 and 100, over 75
  EXPECT_DOUBLE_EQ(rows[0].come_up, rows[0].drop);      // first row kept: the drop itself
  EXPECT_DOUBLE_EQ(rows[0].time, 75.0 / 800.0);
  EXPECT_NEAR(rows[1].drop, 0.1 / 125 * 1000, 1e-12);
  EXPECT_DOUBLE_EQ(rows[1].come_up, rows[1].drop - rows[0].drop);
  EXPECT_EQ(rows[2].range, 225.0);
  EXPECT_NEAR(rows[2].drop, 0.525 / 225 * 1000, 1e-12);
  EXPECT_EQ(rows[3].range, 300.0);  // the last point itself is reached
  EXPECT_NEAR(rows[3].drop, 0.9 / 300 * 1000, 1e-12);
  EXPECT_DOUBLE_EQ(rows[3].come_up, rows[3].drop - rows[2].drop);
}

TEST(ComeUpRows, ImperialValuesAndTheMuzzleRow) {
  // Yards: the point at 91.44 m is the 100 yd row; velocity in fps, energy in ft-lb.
  const TrajectoryResult run = path({point(0, 0.0508), point(91.44, 0.0254, 0, 914.4)});
  const auto rows = come_up_rows(run, kSight, {0, 50, 100}, UnitSystem::Imperial, AdjustmentUnit::Moa);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].drop, 0.0);  // below a range of 1: no angle
  EXPECT_NEAR(rows[1].drop, (0.0381 / 0.9144) / 50.0 * 3438.0, 1e-9);
  EXPECT_NEAR(rows[1].velocity, (700.0 + 914.4) / 2 / 0.3048, 1e-9);
  EXPECT_NEAR(rows[2].drop, (0.0254 / 0.9144) / 100.0 * 3438.0, 1e-9);
  EXPECT_NEAR(rows[2].velocity, 3000.0, 1e-9);
  EXPECT_NEAR(rows[2].energy, 2000.0 * 0.737562, 1e-9);
}

TEST(RangeTableRows, DropFromTheWindlessRunDriftFromTheWindyAtTheRowsRange) {
  const TrajectoryResult windless = path({point(0, 0), point(100, 0.1), point(200, 0.4)});
  const TrajectoryResult windy =
      path({point(0, 0, 0), point(100, 0.2, -0.05, 1.0), point(200, 0.5, -0.2, 1.0), point(400, 2, -1, 1.0)});
  const auto rows =
      range_table_rows(windless, windy, kSight, {100, 150, 200, 300}, UnitSystem::Metric, AdjustmentUnit::Mil);
  ASSERT_EQ(rows.size(), 3u);  // the windless flight ends at 200
  EXPECT_NEAR(rows[0].drop, 0.1 * 1000, 1e-9);  // mm
  EXPECT_NEAR(rows[0].drop_adj, 0.1 / 100 * 1000, 1e-12);
  EXPECT_NEAR(rows[0].wind_drift, -0.05 * 1000, 1e-9);
  EXPECT_NEAR(rows[0].wind_adj, -0.05 / 100 * 1000, 1e-12);
  EXPECT_EQ(rows[0].velocity, 700.0);  // the windless run's
  EXPECT_EQ(rows[1].range, 150.0);
  EXPECT_NEAR(rows[1].drop, 0.25 * 1000, 1e-9);
  EXPECT_NEAR(rows[1].wind_adj, -0.125 / 150 * 1000, 1e-12);
  EXPECT_NEAR(rows[2].drop, 0.4 * 1000, 1e-9);

  // Inches in imperial runs; no rows when either run has no path.
  const auto inches = range_table_rows(windless, windy, kSight, {100}, UnitSystem::Imperial, AdjustmentUnit::Mil);
  ASSERT_EQ(inches.size(), 1u);
  EXPECT_NEAR(inches[0].drop, (kSight - windless.position_at_range(91.44)->y) / 0.0254, 1e-9);
  EXPECT_TRUE(range_table_rows(windless, {}, kSight, {100}, UnitSystem::Metric, AdjustmentUnit::Mil).empty());
  EXPECT_TRUE(range_table_rows({}, windy, kSight, {100}, UnitSystem::Metric, AdjustmentUnit::Mil).empty());
  // A drift never comes from a wind run that stopped short of the row.
  const auto short_wind = range_table_rows(windless, path({point(0, 0), point(100, 0.1, -0.05)}), kSight,
                                           {100, 200}, UnitSystem::Metric, AdjustmentUnit::Mil);
  ASSERT_EQ(short_wind.size(), 1u);
  EXPECT_EQ(short_wind[0].range, 100.0);
}

TEST(WindCardColumn, DividesTheDriftAtTheRowsRangeByItAndLeavesOutWhatTheRunDoesNotReach) {
  const TrajectoryResult run = path({point(0, 0, 0), point(100, 0, -0.1), point(200, 0, -0.4)});
  const auto column = wind_card_column(run, {0, 150, 200, 250, 500}, UnitSystem::Metric, AdjustmentUnit::Mil);
  ASSERT_EQ(column.size(), 5u);
  EXPECT_EQ(column[0], 0.0);
  EXPECT_NEAR(column[1].value(), -0.25 / 150 * 1000, 1e-12);  // midway between the points
  EXPECT_NEAR(column[2].value(), -0.4 / 200 * 1000, 1e-12);
  EXPECT_FALSE(column[3].has_value());
  EXPECT_FALSE(column[4].has_value());
  EXPECT_EQ(wind_card_column({}, {100, 200}, UnitSystem::Metric, AdjustmentUnit::Mil),
            (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace marvane
