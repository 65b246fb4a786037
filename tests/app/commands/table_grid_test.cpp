/*
 * Tests for the table command's helpers. range_grid builds rows by repeated addition and refuses
 * steps or ranges that never end or exceed kMaxGridRows. path_at_range reads a solved path by
 * linear interpolation at a row's exact distance, with drop measured below the sight height.
 * check_card_cells caps rows times wind speeds. angular_adjustment and table_range_limit turn
 * heights into angles and extend the solve past the last row.
 */
#include "app/commands/table_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/sampled_trajectory.hpp"
#include "support/sampled_shot_fixture.hpp"

namespace marvane {
namespace {

// Non-finite values used to check that range_grid names NaN and inf in its messages.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TableGrid, RowsFromStartToEndByRepeatedAddition) {
  auto defaults = range_grid(100, 1200, 50);
  ASSERT_TRUE(defaults.ok());
  // (1200 − 100) / 50 + 1 = 23 rows, both ends included.
  ASSERT_EQ(defaults->size(), 23u);
  EXPECT_EQ(defaults->front(), 100.0);
  EXPECT_EQ(defaults->back(), 1200.0);

  // An end up to 0.1 short of the next row still gets it.
  EXPECT_EQ(range_grid(100, 199.95, 100)->size(), 2u);
  // 199.85 + 0.1 = 199.95 falls short of the next row at 200, so only the row at 100 is kept.
  EXPECT_EQ(range_grid(100, 199.85, 100)->size(), 1u);
  // Additions round as they go: ten steps of 0.1 from 0.
  auto tenths = range_grid(0, 1, 0.1);
  // The twelfth addition reaches 1.0999999999999999, which is still ≤ 1 + 0.1, so it becomes a
  // row.
  ASSERT_EQ(tenths->size(), 12u);  // 0 … 1.0999999999999999, within end + 0.1
  EXPECT_NE((*tenths)[3], 0.3);    // 0.30000000000000004

  // End below start: no rows, not an error.
  auto none = range_grid(100, 50, 50);
  ASSERT_TRUE(none.ok());
  // An empty grid is a success, so callers must handle zero rows.
  EXPECT_TRUE(none->empty());
}

TEST(TableGrid, RefusesGridsThatNeverEndOrCannotFit) {
  struct Case {
    double start, end, step;
    std::string line;
  };
  // Each case gives the exact error text, and every refusal carries exit status 1.
  const std::vector<Case> cases = {
      {100, 1200, 0, "Error: --step must be a finite number above 0; got 0"},
      {100, 1200, -50, "Error: --step must be a finite number above 0; got -50"},
      {100, 1200, kNaN, "Error: --step must be a finite number above 0; got NaN"},
      {100, 1200, kInf, "Error: --step must be a finite number above 0; got inf"},
      {kNaN, 1200, 50, "Error: --start must be a finite number; got NaN"},
      {-kInf, 1200, 50, "Error: --start must be a finite number; got -inf"},
      {100, kInf, 50, "Error: --end must be a finite number; got inf"},
      {100, kNaN, 50, "Error: --end must be a finite number; got NaN"},
      {0, 1e12, 1,
       "Error: --start 0, --end 1000000000000 and --step 1 give more than 100000 rows; use a larger --step"},
      // A step lost in rounding against the range never moves the row on.
      {1e20, 2e20, 1, "Error: --start 100000000000000000000, --end 200000000000000000000 and --step 1 give more "
                      "than 100000 rows; use a larger --step"},
  };
  for (const Case& c : cases) {
    auto grid = range_grid(c.start, c.end, c.step);
    ASSERT_FALSE(grid.ok()) << c.line;
    EXPECT_EQ(grid.error().text(), c.line);
    EXPECT_EQ(grid.error().status, 1);
  }
  // The cap itself is allowed.
  auto full = range_grid(1, static_cast<double>(kMaxGridRows), 1);
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->size(), kMaxGridRows);
}

// A path with points every 100 yd (91.44 m): height, drift, speed, energy
// and time change linearly between them.
TrajectoryResult yard_path() {
  TrajectoryResult path;
  // Each point is time, position (x downrange, y height, z drift), velocity and energy. All five
  // change linearly between points so they can be checked by hand.
  path.points = {TrajectoryPoint{0.0, {0.0, 0.0, 0.0}, 900.0, 4000.0},
                 TrajectoryPoint{0.1, {91.44, 0.04, -0.02}, 800.0, 3200.0},
                 TrajectoryPoint{0.3, {182.88, -0.2, -0.1}, 700.0, 2400.0}};
  return path;
}

TEST(TableGrid, PathIsReadAtExactlyTheRowsRange) {
  const TrajectoryResult path = yard_path();
  const double sight = 0.05;
  struct Case {
    double yards;
    double height, drift, velocity, energy, time;
  };
  // Rows on the points, and between them (150 yd: midway; 125 yd: a quarter on).
  const Case cases[] = {
      {0, 0.0, 0.0, 900.0, 4000.0, 0.0},
      {100, 0.04, -0.02, 800.0, 3200.0, 0.1},
      {125, 0.04 - 0.24 / 4, -0.02 - 0.08 / 4, 775.0, 3000.0, 0.15},
      {150, -0.08, -0.06, 750.0, 2800.0, 0.2},
      {200, -0.2, -0.1, 700.0, 2400.0, 0.3},
  };
  for (const Case& c : cases) {
    const std::optional<TrajectorySample> s = path_at_range(path, c.yards * 0.9144, sight);
    ASSERT_TRUE(s) << c.yards;
    EXPECT_DOUBLE_EQ(s->distance, c.yards * 0.9144) << c.yards;
    // The drop is the sight height minus the path height, not the raw height.
    EXPECT_NEAR(s->drop, sight - c.height, 1e-12) << c.yards;
    EXPECT_NEAR(s->wind_drift, c.drift, 1e-12) << c.yards;
    EXPECT_NEAR(s->velocity, c.velocity, 1e-9) << c.yards;
    EXPECT_NEAR(s->energy, c.energy, 1e-9) << c.yards;
    EXPECT_NEAR(s->time, c.time, 1e-12) << c.yards;
  }
}

TEST(TableGrid, NothingToReadWhereTheFlightDoesNotReach) {
  const TrajectoryResult path = yard_path();
  // Any distance beyond the last point (even by 1e-9 m), a negative distance, or NaN gives no
  // sample.
  for (const double metres : {182.88 + 1e-9, 182.88 + 0.05, 1000.0, -0.001, std::nan("")}) {
    EXPECT_FALSE(path_at_range(path, metres, 0.05)) << metres;
  }
  // An empty path gives nothing rather than failing.
  EXPECT_FALSE(path_at_range(TrajectoryResult{}, 0.0, 0.05));
}

TEST(TableGrid, ReadingAtTheSampleDistancesGivesTheSamples) {
  // The rows that lie on a sample show what the sampled run shows there.
  SampledShot shot = test_support::plain_shot();
  shot.wind_speed = 4.0;
  shot.wind_direction = 90.0;
  shot.range_limit = 1100.0;
  // The interval is 50 yd in metres, so the sample distances are not round metre values.
  shot.sample_interval = 50 * 0.9144;
  shot.launch_angle = 0.002;
  auto samples = run_sampled_trajectory(shot);
  auto path = solve_plain_shot(shot);
  ASSERT_TRUE(samples.ok());
  ASSERT_TRUE(path.ok());
  ASSERT_GT(samples->size(), 20u);
  for (const TrajectorySample& sample : *samples) {
    // At every sample distance the interpolated read must match the sampled run to rounding, so
    // both paths share the same sign and reference rules.
    const std::optional<TrajectorySample> at = path_at_range(*path, sample.distance, shot.sight_height);
    ASSERT_TRUE(at) << sample.distance;
    EXPECT_NEAR(at->drop, sample.drop, 1e-12) << sample.distance;
    EXPECT_NEAR(at->wind_drift, sample.wind_drift, 1e-12) << sample.distance;
    EXPECT_NEAR(at->velocity, sample.velocity, 1e-9) << sample.distance;
    EXPECT_NEAR(at->energy, sample.energy, 1e-9) << sample.distance;
    EXPECT_NEAR(at->time, sample.time, 1e-12) << sample.distance;
  }
}

TEST(TableGrid, WindCardCellsAreCappedLikeTheRows) {
  // 1000 rows × 100 speeds = 100000 cells, exactly the cap.
  EXPECT_TRUE(check_card_cells(0, 999, 1, 1000, 100).ok());  // exactly the cap
  // Zero rows make zero cells whatever the number of speeds.
  EXPECT_TRUE(check_card_cells(0, 0, 1, 0, 1000000).ok());  // no rows, no cells
  EXPECT_TRUE(check_card_cells(0, 99999, 1, kMaxGridRows, 1).ok());
  // 1000 × 101 = 101000 cells, one speed over the cap.
  const auto over = check_card_cells(0, 999, 1, 1000, 101);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().status, 1);
  EXPECT_EQ(over.error().text(),
            "Error: --start 0, --end 999 and --step 1 give 1000 rows for 101 wind speeds, more than 100000 cells; "
            "use a larger --step or fewer --wind-speeds");
  EXPECT_FALSE(check_card_cells(0, 99999, 1, kMaxGridRows, 2).ok());
  // A product that would wrap is still refused.
  EXPECT_FALSE(check_card_cells(0, 99999, 1, kMaxGridRows, static_cast<std::size_t>(-1)).ok());
}

TEST(TableGrid, AngularAdjustmentOverTheRange) {
  // A height of 1 at a range of 100 is 1/100 × 1000 = 10 mil.
  EXPECT_DOUBLE_EQ(angular_adjustment(1.0, 100.0, AdjustmentUnit::Mil), 10.0);
  EXPECT_DOUBLE_EQ(angular_adjustment(1.0, 100.0, AdjustmentUnit::Moa), 34.38);
  // The sign is kept: −2/400 × 1000 = −5 mil.
  EXPECT_DOUBLE_EQ(angular_adjustment(-2.0, 400.0, AdjustmentUnit::Mil), -5.0);
  // Below a range of 1 there is no angle to speak of.
  EXPECT_EQ(angular_adjustment(1.0, 0.999, AdjustmentUnit::Moa), 0.0);
  EXPECT_EQ(angular_adjustment(1.0, 0.0, AdjustmentUnit::Mil), 0.0);
  EXPECT_DOUBLE_EQ(angular_adjustment(1.0, 1.0, AdjustmentUnit::Mil), 1000.0);
  // A table ending at 1000 m is solved out to 1100 m.
  EXPECT_DOUBLE_EQ(table_range_limit(1000.0), 1100.0);
}

}  // namespace
}  // namespace marvane
