#include "app/commands/table_grid.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace marvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TrajectorySample at(double distance) {
  TrajectorySample s;
  s.distance = distance;
  return s;
}

TEST(TableGrid, RowsFromStartToEndByRepeatedAddition) {
  auto defaults = range_grid(100, 1200, 50);
  ASSERT_TRUE(defaults.ok());
  ASSERT_EQ(defaults->size(), 23u);
  EXPECT_EQ(defaults->front(), 100.0);
  EXPECT_EQ(defaults->back(), 1200.0);

  // An end up to 0.1 short of the next row still gets it.
  EXPECT_EQ(range_grid(100, 199.95, 100)->size(), 2u);
  EXPECT_EQ(range_grid(100, 199.85, 100)->size(), 1u);
  // Additions round as they go: ten steps of 0.1 from 0.
  auto tenths = range_grid(0, 1, 0.1);
  ASSERT_EQ(tenths->size(), 12u);  // 0 … 1.0999999999999999, within end + 0.1
  EXPECT_NE((*tenths)[3], 0.3);    // 0.30000000000000004

  // End below start: no rows, not an error.
  auto none = range_grid(100, 50, 50);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST(TableGrid, RefusesGridsThatNeverEndOrCannotFit) {
  struct Case {
    double start, end, step;
    std::string line;
  };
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

TEST(TableGrid, NearestSampleTakesTheFirstOfEquallyNearAndSkipsNaN) {
  const std::vector<TrajectorySample> samples = {at(0), at(50), at(100), at(150)};
  EXPECT_EQ(nearest_sample(samples, 75.0)->distance, 50.0);  // tie: the muzzle side
  EXPECT_EQ(nearest_sample(samples, 76.0)->distance, 100.0);
  EXPECT_EQ(nearest_sample(samples, 1e6)->distance, 150.0);
  EXPECT_EQ(nearest_sample({}, 75.0), nullptr);

  // A sample without a distance is never chosen, wherever it stands.
  const std::vector<TrajectorySample> holes = {at(kNaN), at(40), at(kNaN), at(120)};
  EXPECT_EQ(nearest_sample(holes, 0.0)->distance, 40.0);
  EXPECT_EQ(nearest_sample(holes, 100.0)->distance, 120.0);
  EXPECT_EQ(nearest_sample({at(kNaN)}, 0.0), nullptr);

  EXPECT_TRUE(within_row_tolerance(at(50), 75.0, 50.0));
  EXPECT_TRUE(within_row_tolerance(at(0), 74.9, 50.0));
  EXPECT_FALSE(within_row_tolerance(at(0), 75.0, 50.0));  // 1.5 steps away is too far
}

TEST(TableGrid, YardTiesGoToTheMuzzleSideWhicheverWayTheMetresRound) {
  // Samples every 50 yd, at multiples of 45.72 m; rows midway between them.
  // Converted one way and the other, 175 … 325 yd land a few ulps nearer
  // the far sample, 475 yd nearer the near one.
  const double step_m = 50 * 0.9144;
  std::vector<TrajectorySample> samples;
  for (int k = 0; k <= 10; ++k) samples.push_back(at(step_m * k));
  for (int yards = 25; yards <= 475; yards += 50) {
    const TrajectorySample* s = nearest_sample(samples, yards * 0.9144);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->distance, step_m * ((yards - 25) / 50)) << yards << " yd";
  }
  // A genuine difference, however small in yards, still decides.
  EXPECT_EQ(nearest_sample(samples, 175.001 * 0.9144)->distance, step_m * 4);
  EXPECT_EQ(nearest_sample(samples, 174.999 * 0.9144)->distance, step_m * 3);
  // Out of order, the tie still goes to the muzzle side.
  EXPECT_EQ(nearest_sample({at(100), at(50)}, 75.0)->distance, 50.0);
}

TEST(TableGrid, RowsStopWhereTheRunStops) {
  // A run that hit the ground short of 1150 yd: its last sample is at
  // 1100 yd, 22 steps of 45.72 m, an ulp short of 1100 × 0.9144.
  const double step_m = 50 * 0.9144;
  std::vector<TrajectorySample> samples;
  for (int k = 0; k <= 22; ++k) samples.push_back(at(step_m * k));
  ASSERT_LT(samples.back().distance, 1100 * 0.9144);
  EXPECT_TRUE(run_reaches(samples, 1100 * 0.9144));
  EXPECT_FALSE(run_reaches(samples, 1100.01 * 0.9144));
  EXPECT_FALSE(run_reaches({}, 0.0));
  EXPECT_FALSE(run_reaches({at(kNaN)}, 0.0));
  EXPECT_TRUE(run_reaches({at(0), at(kNaN)}, -10.0));

  struct Case {
    double yards;
    double sample_yards;  // negative: no row
  };
  const Case cases[] = {
      {1050, 1050}, {1100, 1100}, {1075, 1050},
      {1110, -1}, {1150, -1}, {1160, -1},  // past the last sample, though within 1.5 steps of it
  };
  for (const Case& c : cases) {
    const TrajectorySample* s = row_sample(samples, c.yards * 0.9144, step_m);
    if (c.sample_yards < 0) {
      EXPECT_EQ(s, nullptr) << c.yards;
    } else {
      ASSERT_NE(s, nullptr) << c.yards;
      EXPECT_EQ(s->distance, step_m * (c.sample_yards / 50)) << c.yards;
    }
  }
  // Within the run, a gap of 1.5 steps still leaves a row out.
  EXPECT_EQ(row_sample({at(0), at(50), at(200)}, 125.0, 50.0), nullptr);
  EXPECT_EQ(row_sample({at(0), at(50), at(200)}, 100.0, 50.0)->distance, 50.0);
}

TEST(TableGrid, WindCardCellsAreCappedLikeTheRows) {
  EXPECT_TRUE(check_card_cells(0, 999, 1, 1000, 100).ok());  // exactly the cap
  EXPECT_TRUE(check_card_cells(0, 0, 1, 0, 1000000).ok());  // no rows, no cells
  EXPECT_TRUE(check_card_cells(0, 99999, 1, kMaxGridRows, 1).ok());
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
  EXPECT_DOUBLE_EQ(angular_adjustment(1.0, 100.0, AdjustmentUnit::Mil), 10.0);
  EXPECT_DOUBLE_EQ(angular_adjustment(1.0, 100.0, AdjustmentUnit::Moa), 34.38);
  EXPECT_DOUBLE_EQ(angular_adjustment(-2.0, 400.0, AdjustmentUnit::Mil), -5.0);
  // Below a range of 1 there is no angle to speak of.
  EXPECT_EQ(angular_adjustment(1.0, 0.999, AdjustmentUnit::Moa), 0.0);
  EXPECT_EQ(angular_adjustment(1.0, 0.0, AdjustmentUnit::Mil), 0.0);
  EXPECT_DOUBLE_EQ(angular_adjustment(1.0, 1.0, AdjustmentUnit::Mil), 1000.0);
  EXPECT_DOUBLE_EQ(table_range_limit(1000.0), 1100.0);
}

}  // namespace
}  // namespace marvane
