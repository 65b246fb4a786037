// The figures beside the solve: stability, spin drift, time cap and ground
// strike, on small hand-made results.

#include "app/commands/trajectory_figures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/commands/trajectory_shot.hpp"
#include "support/text_lines.hpp"
#include "support/trajectory_fixture.hpp"

namespace marvane {
namespace {

using test_support::figures;
using test_support::line_result;
using test_support::metric_config;

TEST(TrajectoryTable, GroundStrikeLineOnlyWhenTheGroundCounts) {
  TrajectoryConfig c = metric_config();
  TrajectoryResult below = line_result(3, 1000.0, -12.9);
  BallisticInputs inputs;
  // Ignoring the ground, a path that ends below it at the range limit has
  // struck nothing.
  c.ignore_ground_impact = true;
  TrajectoryFigures f = trajectory_figures(c, inputs, below, 12.0, true);
  EXPECT_FALSE(f.ground_strike);
  EXPECT_EQ(format_trajectory_table(c, below, f).find("struck"), std::string::npos);

  c.ignore_ground_impact = false;
  TrajectoryResult grazing = line_result(3, 450.0, 0.0005);
  f = trajectory_figures(c, inputs, grazing, 12.0, true);
  EXPECT_TRUE(f.ground_strike);
  std::vector<std::string> lines = test_support::lines(format_trajectory_table(c, grazing, f));
  EXPECT_EQ(lines.back(), "Bullet struck ground at 450 m");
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
