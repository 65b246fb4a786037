/*
 * Tests for run_sampled_trajectory on the shared plain shot. They check that the rows fall every
 * sample interval from the muzzle, and the drop, drift and speed at 1000 m. They also check that a
 * G7 curve with a crosswind flies flatter and drifts left, that an out-of-reach shot stops near
 * 100 m below the bore, and that a solver error comes back unchanged.
 */
#include "app/commands/sampled_trajectory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/sampled_shot_fixture.hpp"

namespace marvane {
namespace {

using test_support::plain_shot;

TEST(SampledTrajectory, SamplesEveryIntervalUnderDefaults) {
  auto samples = run_sampled_trajectory(plain_shot());
  ASSERT_TRUE(samples.ok());
  // Eleven rows means 0, 100, …, 1000 m, with both ends included.
  ASSERT_EQ(samples.value().size(), 11u);
  for (std::size_t i = 0; i < samples.value().size(); ++i) {
    EXPECT_DOUBLE_EQ(samples.value()[i].distance, 100.0 * static_cast<double>(i));
  }
  // About 14.5 m below a level sight line at 1000 m (bore height 0), no drift.
  const TrajectorySample& last = samples.value().back();
  EXPECT_NEAR(last.drop, 14.47, 0.05);
  EXPECT_NEAR(last.wind_drift, 0.0, 1e-9);
  EXPECT_NEAR(last.velocity, 346.1, 0.5);

  // G7 with the same number flies flatter; a crosswind from the right
  // pushes the bullet left.
  SampledShot g7_shot = plain_shot();
  g7_shot.drag_model = DragModelArg::G7;
  g7_shot.wind_speed = 5.0;
  g7_shot.wind_direction = 90.0;
  auto g7 = run_sampled_trajectory(g7_shot);
  ASSERT_TRUE(g7.ok());
  EXPECT_LT(g7.value().back().drop, last.drop);
  // A negative drift is to the left, so a 90° wind gives a drift of at least 0.1 left.
  EXPECT_LT(g7.value().back().wind_drift, -0.1);
}

TEST(SampledTrajectory, EndsOneHundredMetresBelowTheBoreWhenOutOfReach) {
  SampledShot slow = plain_shot();
  slow.muzzle_velocity = 300.0;
  slow.bc = 0.2;
  // The range limit is far beyond what a 300 m/s, BC 0.2 bullet can fly, so some other condition
  // ends the run.
  slow.range_limit = 100000.0;
  slow.sample_interval = 50.0;
  auto samples = run_sampled_trajectory(slow);
  ASSERT_TRUE(samples.ok());
  ASSERT_FALSE(samples.value().empty());
  const TrajectorySample& last = samples.value().back();
  EXPECT_LT(last.distance, 100000.0);
  EXPECT_GT(last.drop, 75.0);
  // The last drop must sit between 75 m and just over 100 m, which is where the run stops below
  // the bore.
  EXPECT_LT(last.drop, 100.05 + 0.05);
}

TEST(SampledTrajectory, SolverErrorIsReturnedUnchanged) {
  SampledShot nowhere = plain_shot();
  // With a range limit of 0 the solver computes no points, and its error message reaches the
  // caller unchanged.
  nowhere.range_limit = 0.0;
  nowhere.sample_interval = 10.0;
  auto samples = run_sampled_trajectory(nowhere);
  ASSERT_FALSE(samples.ok());
  EXPECT_EQ(samples.error().message, "No trajectory points calculated");
}

}  // namespace
}  // namespace marvane
