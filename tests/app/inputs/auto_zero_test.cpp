/*
 * Checks how auto zeroing builds its inputs from a trajectory configuration. auto_zero_inputs and
 * auto_zero_conditions copy the shot-day values unless zero-day options replace them, and those
 * options are converted from the run's units. apply_auto_zero then solves the launch angle in
 * place, and it prints a note only when zero-day options are given. shot_config gives every test
 * the same starting configuration.
 */
#include "app/inputs/auto_zero.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace marvane {
namespace {

// The values are in SI units. The tests show they are copied unchanged in both unit systems; only
// the zero-day options are converted.
TrajectoryConfig shot_config(UnitSystem units) {
  TrajectoryConfig config;
  config.units = units;
  config.velocity = 853.44;
  config.bc = 0.51;
  config.mass = 0.01134;
  config.diameter = 0.0078232;
  config.bullet_length = 0.0315;
  config.temperature = 30.0;
  config.pressure = 1000.0;
  config.humidity = 20.0;
  config.altitude = 500.0;
  config.sight_height = 0.0508;
  config.bore_height = 1.524;
  config.drag_model = DragModelArg::G7;
  config.powder_temp_curve = std::vector<std::pair<double, double>>{{0.0, 840.0}, {30.0, 860.0}};
  // One segment: BC 0.5 between 2000 and 3000.
  config.bc_segments = std::vector<BcSegment>{{2000, 3000, 0.5}};
  config.twist_rate = 8.0;
  config.enable_spin_drift = true;
  return config;
}

TEST(AutoZeroInputs, ShotDayValuesWithoutZeroDayOptions) {
  const TrajectoryConfig config = shot_config(UnitSystem::Imperial);
  const BallisticInputs in = auto_zero_inputs(config, {});
  EXPECT_EQ(in.bc_value, 0.51);
  EXPECT_EQ(in.muzzle_velocity, 853.44);
  EXPECT_EQ(in.bullet_mass, 0.01134);
  EXPECT_EQ(in.bullet_diameter, 0.0078232);
  EXPECT_EQ(in.bullet_length, 0.0315);
  EXPECT_EQ(in.sight_height, 0.0508);
  EXPECT_EQ(in.bore_height, 1.524);
  EXPECT_EQ(in.ground_threshold, 0.0);
  EXPECT_EQ(in.temperature, 30.0);
  EXPECT_EQ(in.pressure, 1000.0);
  EXPECT_EQ(in.altitude, 500.0);
  EXPECT_FALSE(in.powder_temp.has_value());
  ASSERT_TRUE(in.powder_temp_curve.has_value());
  EXPECT_EQ(in.powder_temp_curve->size(), 2u);
  ASSERT_TRUE(in.bc_segments.has_value());
  EXPECT_TRUE(in.use_bc_segments);
  EXPECT_EQ(in.drag_model, DragModel::G7);
  // The shot's own extras stay out of the zero.
  EXPECT_EQ(in.muzzle_angle, 0.0);
  // The zero uses twist 12 without spin drift, even though this configuration sets twist 8 with
  // spin drift on.
  EXPECT_EQ(in.twist_rate, 12.0);
  EXPECT_FALSE(in.enable_spin_drift);
  EXPECT_FALSE(in.use_powder_sensitivity);

  // With no zero-day options, the station conditions repeat the configuration's air, humidity
  // included.
  const StationConditions st = auto_zero_conditions(config, {});
  EXPECT_EQ(st.temperature, 30.0);
  EXPECT_EQ(st.pressure, 1000.0);
  EXPECT_EQ(st.humidity, 20.0);
  EXPECT_EQ(st.altitude, 500.0);
}

TEST(AutoZeroInputs, ZeroDayOptionsConvertedFromTheRunUnits) {
  ZeroDayOptions zero_day;
  zero_day.velocity = 2700;
  zero_day.temperature = 41;
  zero_day.pressure = 29.0;
  zero_day.humidity = 80;
  zero_day.altitude = 1000;
  zero_day.powder_temp = 50;

  const TrajectoryConfig imperial = shot_config(UnitSystem::Imperial);
  const BallisticInputs in = auto_zero_inputs(imperial, zero_day);
  // Imperial conversions: 2700 fps × 0.3048; 41 °F → (41 − 32) × 5/9 = 5 °C; 29 inHg × 33.8639
  // hPa; 1000 ft → 304.8 m; powder 50 °F → 10 °C.
  EXPECT_DOUBLE_EQ(in.muzzle_velocity, 2700 * 0.3048);
  EXPECT_DOUBLE_EQ(in.temperature, 5.0);
  EXPECT_DOUBLE_EQ(in.pressure, 29.0 * 33.8639);
  EXPECT_DOUBLE_EQ(in.altitude, 304.8);
  ASSERT_TRUE(in.powder_temp.has_value());
  EXPECT_DOUBLE_EQ(*in.powder_temp, 10.0);
  EXPECT_FALSE(in.powder_temp_curve.has_value());  // the given velocity wins over the curve
  // Humidity is a percentage in both systems, so 80 stays 80.
  EXPECT_EQ(auto_zero_conditions(imperial, zero_day).humidity, 80.0);

  const TrajectoryConfig metric = shot_config(UnitSystem::Metric);
  const BallisticInputs m = auto_zero_inputs(metric, zero_day);
  // Metric zero-day values pass through unchanged.
  EXPECT_EQ(m.muzzle_velocity, 2700);
  EXPECT_EQ(m.temperature, 41);
  EXPECT_EQ(m.pressure, 29.0);
  EXPECT_EQ(m.altitude, 1000);
  EXPECT_EQ(*m.powder_temp, 50);

  // The powder temperature alone keeps the curve.
  ZeroDayOptions powder_only;
  powder_only.powder_temp = 50;
  EXPECT_TRUE(auto_zero_inputs(imperial, powder_only).powder_temp_curve.has_value());
}

TEST(AutoZero, SolvesTheAngleAndSaysWhenZeroDayConditionsApply) {
  TrajectoryConfig config = shot_config(UnitSystem::Imperial);
  // The starting angle of 5.0 is replaced, not added to: the solved result lands below 0.2.
  config.angle = 5.0;
  CapturedDiagnostics diagnostics;
  ASSERT_TRUE(apply_auto_zero(config, 100.0, {}, diagnostics).ok());
  // A 100 yd zero with the sight 2 in above the bore: a few minutes up.
  EXPECT_GT(config.angle, 0.0);
  EXPECT_LT(config.angle, 0.2);
  // With no zero-day options, nothing is written.
  EXPECT_EQ(diagnostics.text(), "");

  ZeroDayOptions cold;
  cold.temperature = 20.0;
  const double shot_day = config.angle;
  // The diagnostics object is reused and was still empty, so the expected text is only this call's
  // note.
  ASSERT_TRUE(apply_auto_zero(config, 100.0, cold, diagnostics).ok());
  // A zero day of 20 °F gives a different angle than the shot day.
  EXPECT_NE(config.angle, shot_day);
  EXPECT_EQ(diagnostics.text(),
            "Solving zero angle under supplied zero-day conditions (velocity/atmosphere may differ from the "
            "shot-day trajectory).\n");
}

}  // namespace
}  // namespace marvane
