// The figures beside the solve: stability, spin drift, time cap and ground
// strike, on small hand-made results.

#include "app/commands/trajectory_figures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/commands/trajectory_shot.hpp"
#include "support/text_lines.hpp"
#include "support/trajectory_fixture.hpp"

namespace marvane {
namespace {

using test_support::figures;
using test_support::line_result;
using test_support::metric_config;

TEST(TrajectoryTable, GroundStrikeLineOnlyWhenTheRunEndedAtTheGround) {
  // The solver never stores the state below the ground, so a run that ended
  // there has its last point above it (0.3 m here); one that ran to the
  // range limit may end below it with the ground ignored.
  struct Case {
    TrajectoryEnd end;
    bool ignore_ground;
    double end_y;
    bool strike;
  };
  const Case cases[] = {
      {TrajectoryEnd::Ground, false, 0.3, true},
      {TrajectoryEnd::Ground, false, 0.0005, true},
      {TrajectoryEnd::RangeLimit, false, 0.0005, false},
      {TrajectoryEnd::RangeLimit, true, -12.9, false},
      {TrajectoryEnd::StepCap, false, 0.3, false},
      {TrajectoryEnd::NotFinite, false, 0.3, false},
  };
  BallisticInputs inputs;
  for (const Case& k : cases) {
    TrajectoryConfig c = metric_config();
    c.ignore_ground_impact = k.ignore_ground;
    TrajectoryResult r = line_result(3, 450.0, k.end_y);
    r.end = k.end;
    const TrajectoryFigures f = trajectory_figures(c, inputs, r, 12.0, true);
    SCOPED_TRACE(static_cast<int>(k.end));
    EXPECT_EQ(f.ground_strike, k.strike);
    const std::vector<std::string> lines = test_support::lines(format_trajectory_table(c, r, f));
    if (k.strike) {
      EXPECT_EQ(lines.back(), "Bullet struck ground at 450 m");
    } else {
      EXPECT_EQ(format_trajectory_table(c, r, f).find("struck"), std::string::npos);
    }
  }

  // A run that hit the time cap says so instead.
  TrajectoryConfig c = metric_config();
  TrajectoryResult capped = line_result(3, 450.0, 0.3);
  capped.points.back().time = 100.0;
  capped.end = TrajectoryEnd::TimeCap;
  const TrajectoryFigures f = trajectory_figures(c, inputs, capped, 12.0, true);
  EXPECT_TRUE(f.time_cap);
  EXPECT_FALSE(f.ground_strike);
}

TEST(TrajectoryFigures, TimeCapNeedsTheCapTimeAndAShortRange) {
  TrajectoryConfig c = metric_config();
  BallisticInputs inputs;
  TrajectoryResult r = line_result(2, 500.0, 10.0);
  r.points.back().time = 99.96;
  EXPECT_TRUE(trajectory_figures(c, inputs, r, 12.0, true).time_cap);
  r.max_range = 999.0;  // within 0.1 % of the limit: reached it
  EXPECT_FALSE(trajectory_figures(c, inputs, r, 12.0, true).time_cap);
  r.max_range = 500.0;
  r.points.back().time = 99.9;
  EXPECT_FALSE(trajectory_figures(c, inputs, r, 12.0, true).time_cap);
}

TEST(TrajectoryFigures, StabilityNeedsTwistAndLength) {
  TrajectoryConfig c = metric_config();
  c.velocity = 853.44;  // 2800 fps: the velocity term is 1
  BallisticInputs inputs = build_ballistic_inputs(c, 12.0);
  double sg = trajectory_stability(c, inputs, 12.0);
  // Miller's rule at standard air written out.
  double t = 12.0 * 0.0254 / c.diameter, d = c.diameter / 0.0254, l = c.bullet_length / c.diameter;
  double m = c.mass / 6.479891e-5;
  double expected = 30.0 * m / (t * t * d * d * d * l * (1 + l * l)) * std::pow(853.44 * 3.28084 / 2800.0, 1.0 / 3.0);
  EXPECT_NEAR(sg, expected, 1e-12);
  EXPECT_EQ(trajectory_stability(c, inputs, 0.0), 0.0);
  inputs.bullet_length = 0.0;
  EXPECT_EQ(trajectory_stability(c, inputs, 12.0), 0.0);

  // Without stability there is no spin-drift estimate, even when asked for.
  c.enable_spin_drift = true;
  TrajectoryFigures f = trajectory_figures(c, inputs, line_result(3, 1000.0, -10.0), 12.0, true);
  EXPECT_EQ(f.stability, 0.0);
  EXPECT_EQ(f.spin_drift, 0.0);
}

TEST(TrajectoryFigures, SpinDriftFollowsTheTwistHand) {
  TrajectoryConfig c = metric_config();
  c.enable_spin_drift = true;
  BallisticInputs inputs = build_ballistic_inputs(c, 10.0);
  TrajectoryResult r = line_result(3, 1000.0, -10.0);
  TrajectoryFigures right = trajectory_figures(c, inputs, r, 10.0, true);
  c.twist_right = false;
  TrajectoryFigures left = trajectory_figures(c, inputs, r, 10.0, true);
  EXPECT_GT(right.spin_drift, 0.0001);
  EXPECT_EQ(left.spin_drift, -right.spin_drift);
  c.enable_spin_drift = false;
  EXPECT_EQ(trajectory_figures(c, inputs, r, 10.0, true).spin_drift, 0.0);
}

}  // namespace
}  // namespace marvane
