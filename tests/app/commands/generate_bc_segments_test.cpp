/*
 * Checks that build_bc_segment_report passes imperial mass and diameter through unchanged, and
 * converts metric grams and millimetres into grains and inches.
 */
#include "app/commands/generate_bc_segments.hpp"

#include <gtest/gtest.h>

namespace marvane {
namespace {

TEST(GenerateBcSegments, ConvertsMetricInputsAndKeepsImperialOnesExact) {
  commands::GenerateBCSegments command;
  command.bc = 0.5;
  command.mass = 175;
  command.diameter = 0.224;
  command.drag_model = "G1";
  const BcSegmentReport imperial = build_bc_segment_report(command, UnitSystem::Imperial);
  EXPECT_EQ(imperial.mass_grains, 175);
  EXPECT_EQ(imperial.caliber_inches, 0.224);
  command.mass = 11.34;
  command.diameter = 7.82;
  command.drag_model = "G7";
  const BcSegmentReport metric = build_bc_segment_report(command, UnitSystem::Metric);
  // 11.34 g is 0.01134 kg, and dividing by 6.479891e-5 kg per grain gives about 175 grains.
  EXPECT_DOUBLE_EQ(metric.mass_grains, 11.34 * 0.001 / 6.479891e-5);
  // 7.82 mm divided by 25.4 mm per inch is about 0.308 in.
  EXPECT_DOUBLE_EQ(metric.caliber_inches, 7.82 * 0.001 / 0.0254);
  EXPECT_EQ(metric.drag_model, "G7");
  ASSERT_FALSE(metric.segments.empty());
  // The last segment reaches all the way down to 0 fps.
  EXPECT_EQ(metric.segments.back().velocity_min_fps, 0);
}

}  // namespace
}  // namespace marvane
