#include "engine/bc_fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace marvane::cli_api {
namespace {

// A quadratic bowl around `best`, recording every trial.
struct Bowl {
  double best;
  std::vector<double> trials;

  BcObjective objective() {
    return [this](double b) -> std::optional<double> {
      trials.push_back(b);
      return (b - best) * (b - best);
    };
  }
};

TEST(BcFitScan, CoarseThenFineScanFindsTheMinimum) {
  Bowl bowl{0.4537, {}};
  auto r = scan_bc_fit(DragModel::G1, 4, bowl.objective());
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r->bc, 0.454, 1e-9);
  EXPECT_DOUBLE_EQ(r->rms, std::sqrt((r->bc - 0.4537) * (r->bc - 0.4537) / 4.0));
  EXPECT_FALSE(r->at_search_limit);
  // 111 coarse trials 0.10 .. 1.20, then 21 fine trials around 0.45.
  ASSERT_EQ(bowl.trials.size(), 111u + 21u);
  EXPECT_EQ(bowl.trials.front(), 0.1);
  EXPECT_NEAR(bowl.trials[110], 1.2, 1e-9);
  EXPECT_NEAR(bowl.trials[111], 0.44, 1e-9);
  EXPECT_NEAR(bowl.trials.back(), 0.46, 1e-9);
}

TEST(BcFitScan, G7ScansItsOwnRange) {
  Bowl bowl{0.243, {}};
  auto r = scan_bc_fit(DragModel::G7, 1, bowl.objective());
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r->bc, 0.243, 1e-9);
  EXPECT_EQ(bowl.trials.front(), 0.05);
  EXPECT_NEAR(bowl.trials[65], 0.7, 1e-9);
  EXPECT_NEAR(bowl.trials[66], 0.23, 1e-9);  // fine scan starts after 66 coarse trials
}

TEST(BcFitScan, SearchLimitFlag) {
  struct Case {
    DragModel model;
    double best;
    bool flagged;
  };
  const Case cases[] = {
      {DragModel::G7, 0.7, true},  {DragModel::G7, 0.69, true},  {DragModel::G7, 0.68, false},
      {DragModel::G7, 0.05, true}, {DragModel::G7, 0.06, true}, {DragModel::G7, 0.063, false},
      {DragModel::G1, 0.11, true}, {DragModel::G1, 0.12, false}, {DragModel::G1, 1.19, true},
      {DragModel::G1, 1.18, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.best);
    Bowl bowl{c.best, {}};
    auto r = scan_bc_fit(c.model, 3, bowl.objective());
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r->bc, c.best, 1e-9);
    EXPECT_EQ(r->at_search_limit, c.flagged);
  }
}

TEST(BcFitScan, FineScanStaysInsideTheRange) {
  // Best at the bottom end: the fine scan starts at 0.1, not 0.09.
  Bowl bowl{0.0, {}};
  auto r = scan_bc_fit(DragModel::G1, 2, bowl.objective());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->bc, 0.1);
  EXPECT_TRUE(r->at_search_limit);
  EXPECT_EQ(bowl.trials[111], 0.1);
  for (double b : bowl.trials) EXPECT_GE(b, 0.1);
}

TEST(BcFitScan, FirstOfEqualScoresWinsAndMissingScoresAreSkipped) {
  // Only trials at or above 0.3 give a value, all equal: the first stands.
  auto r = scan_bc_fit(DragModel::G1, 1, [](double b) -> std::optional<double> {
    if (b < 0.295) return std::nullopt;
    return 2.0;
  });
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r->bc, 0.3, 1e-9);
  EXPECT_DOUBLE_EQ(r->rms, std::sqrt(2.0));

  // A NaN score never beats anything.
  auto nan = scan_bc_fit(DragModel::G1, 1, [](double) -> std::optional<double> { return NAN; });
  ASSERT_FALSE(nan.ok());

  auto none = scan_bc_fit(DragModel::G7, 1, [](double) { return std::optional<double>(); });
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message,
            "Unable to estimate BC from provided data. Check that the values and units are "
            "correct.");
}

}  // namespace
}  // namespace marvane::cli_api
