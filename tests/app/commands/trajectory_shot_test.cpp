// The trajectory run's engine inputs: twist, the engine record and the
// downrange wind plan.

#include "app/commands/trajectory_shot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/trajectory_fixture.hpp"

namespace marvane {
namespace {

using test_support::metric_config;

TEST(TrajectoryTwist, GivenOrAssumedByTheDefaultRule) {
  TrajectoryConfig c = metric_config();
  c.twist_rate = 8.0;
  EXPECT_EQ(trajectory_twist(c), 8.0);
  c.twist_rate.reset();
  // With no twist given, the default rule derives one from the metric config's bullet, here about
  // 11.40.
  EXPECT_NEAR(trajectory_twist(c), 11.403346722805527, 1e-9);
  // A zero, negative or NaN mass or velocity makes the rule fall back to 12.
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    TrajectoryConfig k = c;
    k.mass = bad;
    EXPECT_EQ(trajectory_twist(k), 12.0);
    k = c;
    k.velocity = bad;
    EXPECT_EQ(trajectory_twist(k), 12.0);
  }
}

TEST(TrajectoryInputs, ConfigMapsOntoTheEngineRecord) {
  TrajectoryConfig c = metric_config();
  c.units = UnitSystem::Imperial;
  c.angle = 0.5;
  c.shot_direction = 90.0;
  c.shooting_angle = -10.0;
  c.ignore_ground_impact = true;
  c.use_powder_sensitivity = true;
  c.powder_temp_sensitivity = 1.0;
  c.powder_reference_temp = 70.0;
  c.drag_model = DragModelArg::G7;
  c.wind_shear_model = WindShearModelArg::EkmanSpiral;
  BallisticInputs in = build_ballistic_inputs(c, 9.0);
  // Angles and directions are given in degrees and stored in radians.
  EXPECT_DOUBLE_EQ(in.muzzle_angle, 0.5 * M_PI / 180.0);
  EXPECT_DOUBLE_EQ(in.shot_direction, M_PI / 2.0);
  EXPECT_DOUBLE_EQ(in.shooting_angle, -10.0 * M_PI / 180.0);
  // Ignoring ground impact sets the ground threshold to −∞; otherwise it is 0.
  EXPECT_EQ(in.ground_threshold, -std::numeric_limits<double>::infinity());
  // 1 fps per °F × 0.3048 m/ft × 1.8 °F/°C = 0.54864 m/s per °C.
  EXPECT_NEAR(in.powder_temp_sensitivity, 0.54864, 1e-15);
  // 70 °F → (70 − 32) × 5/9 = 21.11 °C.
  EXPECT_NEAR(in.powder_reference_temp, 21.11111111111111, 1e-12);
  EXPECT_EQ(in.drag_model, DragModel::G7);
  // A shear model that is chosen but not enabled still maps to None.
  EXPECT_EQ(in.wind_shear_model, WindShearModel::None);  // shear not enabled
  EXPECT_EQ(in.twist_rate, 9.0);
  EXPECT_FALSE(in.bc_segments.has_value());

  c.enable_wind_shear = true;
  c.ignore_ground_impact = false;
  c.use_powder_sensitivity = false;
  c.use_bc_segments = true;
  in = build_ballistic_inputs(c, 9.0);
  EXPECT_EQ(in.wind_shear_model, WindShearModel::EkmanSpiral);
  // Turning ground impact back on gives a threshold of 0. With powder sensitivity off, the
  // sensitivity is 0.
  EXPECT_EQ(in.ground_threshold, 0.0);
  EXPECT_EQ(in.powder_temp_sensitivity, 0.0);
  ASSERT_TRUE(in.bc_segments.has_value());
  // Asking for BC segments without giving any yields an estimate of at least three bands.
  EXPECT_GE(in.bc_segments->size(), 3u);

  // Given bands win over the estimate.
  c.bc_segments = std::vector<BcSegment>{{1500.0, 1800.0, 0.243}};
  in = build_ballistic_inputs(c, 9.0);
  ASSERT_EQ(in.bc_segments->size(), 1u);
  EXPECT_EQ(in.bc_segments->front().bc, 0.243);
}

TEST(WindSegments, MessagesSortingAndVectors) {
  TrajectoryConfig c = metric_config();
  CapturedDiagnostics notes;
  // With no wind segments the plan succeeds and holds nothing.
  EXPECT_FALSE(plan_wind_segments(c, notes).value().has_value());

  // Each segment is speed, direction and the distance it applies until. The plan sorts them by
  // that distance, so the 400 m segment comes first.
  c.wind_segments = {{36.0, 90.0, 950.0}, {18.0, 0.0, 400.0}};
  auto plan = plan_wind_segments(c, notes);
  ASSERT_TRUE(plan.ok());
  EXPECT_EQ(notes.text(),
            "warning: wind segments cover only 950 m of the 1000 m trajectory; wind is treated as zero beyond "
            "950 m\n");
  const WindSegmentState& state = *plan.value();
  ASSERT_EQ(state.segments.size(), 2u);
  EXPECT_EQ(state.segments[0].until_distance, 400.0);
  // 18 km/h = 5 m/s; a wind from 0° blows against the shot, along −x.
  EXPECT_NEAR(state.vectors[0].x, -5.0, 1e-12);   // 18 km/h head wind
  // 36 km/h = 10 m/s; a wind from 90° blows along −z with no x part.
  EXPECT_NEAR(state.vectors[1].z, -10.0, 1e-12);  // 36 km/h from the right
  EXPECT_NEAR(state.vectors[1].x, 0.0, 1e-12);

  c.wind_segments = {{10.0, 0.0, 999.5}};
  c.wind_speed = 3.0;
  c.units = UnitSystem::Imperial;
  notes.clear();
  ASSERT_TRUE(plan_wind_segments(c, notes).ok());
  // With segments given, a non-zero scalar wind speed draws a note that it is ignored.
  EXPECT_EQ(notes.text(), "note: --wind-segment overrides --wind-speed/--wind-direction (scalar wind ignored)\n");
  c.wind_speed = 0.0;
  // A zero scalar speed draws no note, even with a direction set.
  c.wind_direction = 90.0;
  notes.clear();
  ASSERT_TRUE(plan_wind_segments(c, notes).ok());
  EXPECT_EQ(notes.text(), "");

  c.wind_segments = {{10.0, 0.0, 457.2}};
  ASSERT_TRUE(plan_wind_segments(c, notes).ok());
  // Coverage is kept in metres and reported in the run's units: 457.2 m is 500 yd of the 1000 m
  // (1094 yd) path. The 999.5 m case above drew no such warning.
  EXPECT_EQ(notes.text(),
            "warning: wind segments cover only 500 yd of the 1094 yd trajectory; wind is treated as zero beyond "
            "500 yd\n");

  c.enable_wind_shear = true;
  // Segments together with altitude shear are refused outright, not warned about.
  auto refused = plan_wind_segments(c, notes);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display,
            "--wind-segment cannot be combined with --enable-wind-shear (downrange segments + altitude shear is not "
            "yet a defined model)");
}

TEST(BcSegmentsOrEstimate, GivenBandsElseEstimateElseNone) {
  const std::vector<BcSegment> given{{0, 3000, 0.4}};
  // Given bands are returned as they are.
  EXPECT_EQ(bc_segments_or_estimate(given, true, 0.5, 0.00782, 0.0109)->size(), 1u);
  // With no given bands and the estimate not asked for, there are no segments at all.
  EXPECT_FALSE(bc_segments_or_estimate(std::nullopt, false, 0.5, 0.00782, 0.0109).has_value());
  auto estimated = bc_segments_or_estimate(std::nullopt, true, 0.5, 0.00782, 0.0109);
  ASSERT_TRUE(estimated.has_value());
  EXPECT_GE(estimated->size(), 3u);
}

}  // namespace
}  // namespace marvane
