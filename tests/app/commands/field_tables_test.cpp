// The rows of come-ups, the range table and the wind card, read from small
// hand-made sample lists.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/commands/come_ups.hpp"
#include "app/commands/range_table.hpp"
#include "app/commands/wind_card.hpp"

namespace marvane {
namespace {

// A sample every 50 m (metric grid) with drop d m, drift w m, speed v m/s.
TrajectorySample sample(double distance, double drop, double drift = 0.0, double velocity = 700.0) {
  TrajectorySample s;
  s.distance = distance;
  s.drop = drop;
  s.wind_drift = drift;
  s.velocity = velocity;
  s.energy = 2000.0;
  s.time = distance / 800.0;
  return s;
}

TEST(ComeUpRows, AnglesOverTheSampleDistanceAndComeUpsFromTheLastRowKept) {
  const std::vector<TrajectorySample> samples = {sample(0, 0), sample(50, 0.01), sample(100, 0.05),
                                                 sample(150, 0.15), sample(300, 0.9)};
  // Metric grid by 50: 75 reads the sample at 50 (tie, the muzzle side);
  // 225 finds nothing within 1.5 steps and gives no row.
  const std::vector<double> grid = {75, 125, 175, 225, 275};
  const auto rows = come_up_rows(samples, grid, 50, UnitSystem::Metric, AdjustmentUnit::Mil);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].range, 75.0);
  EXPECT_DOUBLE_EQ(rows[0].drop, 0.01 / 50 * 1000);  // the sample at 50, not the row's 75
  EXPECT_DOUBLE_EQ(rows[0].come_up, rows[0].drop);   // first row: the drop itself
  EXPECT_DOUBLE_EQ(rows[0].time, 50.0 / 800.0);
  EXPECT_DOUBLE_EQ(rows[1].drop, 0.05 / 100 * 1000);
  EXPECT_DOUBLE_EQ(rows[1].come_up, rows[1].drop - rows[0].drop);
  EXPECT_EQ(rows[2].range, 175.0);
  EXPECT_EQ(rows[3].range, 275.0);
  EXPECT_DOUBLE_EQ(rows[3].drop, 0.9 / 300 * 1000);
  // The dropped rows do not reset the reference.
  EXPECT_DOUBLE_EQ(rows[3].come_up, rows[3].drop - rows[2].drop);
}

TEST(ComeUpRows, ImperialValuesAndTheMuzzleRow) {
  // Yards: a sample at 91.44 m is the 100 yd row; velocity in fps, energy in ft-lb.
  const std::vector<TrajectorySample> samples = {sample(0, 0.0508), sample(91.44, 0.0254, 0, 914.4)};
  const auto rows = come_up_rows(samples, {0, 100}, 100, UnitSystem::Imperial, AdjustmentUnit::Moa);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].drop, 0.0);  // below a range of 1: no angle
  EXPECT_NEAR(rows[1].drop, (0.0254 / 0.9144) / 100.0 * 3438.0, 1e-12);
  EXPECT_NEAR(rows[1].velocity, 3000.0, 1e-9);
  EXPECT_NEAR(rows[1].energy, 2000.0 * 0.737562, 1e-9);
}

TEST(RangeTableRows, DropFromTheWindlessRunDriftFromTheWindy) {
  const std::vector<TrajectorySample> windless = {sample(0, 0), sample(100, 0.1), sample(200, 0.4)};
  const std::vector<TrajectorySample> windy = {sample(0, 0, 0), sample(100, 0.2, -0.05, 1.0),
                                               sample(200, 0.5, -0.2, 1.0)};
  const auto rows = range_table_rows(windless, windy, {100, 200, 400}, 100, UnitSystem::Metric,
                                     AdjustmentUnit::Mil);
  ASSERT_EQ(rows.size(), 2u);  // 400 is 2 steps from the last windless sample
  EXPECT_DOUBLE_EQ(rows[0].drop, 0.1 * 1000);  // mm
  EXPECT_DOUBLE_EQ(rows[0].drop_adj, 0.1 / 100 * 1000);
  EXPECT_DOUBLE_EQ(rows[0].wind_drift, -0.05 * 1000);
  EXPECT_DOUBLE_EQ(rows[0].wind_adj, -0.05 / 100 * 1000);
  EXPECT_EQ(rows[0].velocity, 700.0);  // the windless run's
  EXPECT_DOUBLE_EQ(rows[1].drop, 0.4 * 1000);

  // Inches in imperial runs; no rows when either run has no samples.
  const auto inches = range_table_rows(windless, windy, {100}, 100, UnitSystem::Imperial, AdjustmentUnit::Mil);
  ASSERT_EQ(inches.size(), 1u);
  EXPECT_DOUBLE_EQ(inches[0].drop, 0.1 / 0.0254);
  EXPECT_TRUE(range_table_rows(windless, {}, {100}, 100, UnitSystem::Metric, AdjustmentUnit::Mil).empty());
  EXPECT_TRUE(range_table_rows({}, windy, {100}, 100, UnitSystem::Metric, AdjustmentUnit::Mil).empty());
}

TEST(WindCardColumn, DividesByTheRowsRangeAndLeavesOutWhatTheRunDoesNotReach) {
  const std::vector<TrajectorySample> samples = {sample(0, 0, 0), sample(100, 0, -0.1), sample(200, 0, -0.4)};
  // 150 lies midway: the sample at 100 (tie), seen over 150; 250 and 500
  // lie past the last sample, even though 250 is within 1.5 steps of it.
  const auto column =
      wind_card_column(samples, {0, 150, 200, 250, 500}, 100, UnitSystem::Metric, AdjustmentUnit::Mil);
  ASSERT_EQ(column.size(), 5u);
  EXPECT_EQ(column[0], 0.0);
  EXPECT_DOUBLE_EQ(column[1].value(), -0.1 / 150 * 1000);
  EXPECT_DOUBLE_EQ(column[2].value(), -0.4 / 200 * 1000);
  EXPECT_FALSE(column[3].has_value());
  EXPECT_FALSE(column[4].has_value());
  // Within the run, a range 1.5 steps from every sample shows 0.
  const auto gap = wind_card_column({sample(0, 0, 0), sample(300, 0, -0.9)}, {150}, 100, UnitSystem::Metric,
                                    AdjustmentUnit::Mil);
  EXPECT_EQ(gap, (std::vector<std::optional<double>>{0.0}));
  EXPECT_EQ(wind_card_column({}, {100, 200}, 100, UnitSystem::Metric, AdjustmentUnit::Mil),
            (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
}

TEST(TableRows, PastTheLastSampleNoTableGivesARow) {
  // The run stops at 200 m; 250 is within 1.5 steps of it but not reached.
  const std::vector<TrajectorySample> run = {sample(0, 0), sample(100, 0.1, -0.05), sample(200, 0.4, -0.2)};
  const std::vector<TrajectorySample> shorter = {sample(0, 0), sample(100, 0.1, -0.05)};
  const std::vector<double> grid = {100, 200, 250};
  const auto come_ups = come_up_rows(run, grid, 100, UnitSystem::Metric, AdjustmentUnit::Mil);
  ASSERT_EQ(come_ups.size(), 2u);
  EXPECT_EQ(come_ups.back().range, 200.0);
  const auto table = range_table_rows(run, run, grid, 100, UnitSystem::Metric, AdjustmentUnit::Mil);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.back().range, 200.0);
  // A drift never comes from a wind run that stopped short of the row.
  const auto short_wind = range_table_rows(run, shorter, grid, 100, UnitSystem::Metric, AdjustmentUnit::Mil);
  ASSERT_EQ(short_wind.size(), 1u);
  EXPECT_EQ(short_wind[0].range, 100.0);
}

}  // namespace
}  // namespace marvane
