/*
 * Checks the BC segment report in its table, JSON and CSV forms, all built from one
 * BcSegmentReport whose segment velocities are held in fps. The table is framed by the shared
 * box_top, box_separator and box_bottom lines and shows velocities in the chosen unit system,
 * while JSON and CSV keep fps.
 */
#include "app/report/bc_segment_report.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/text_lines.hpp"

#include "app/report/console.hpp"
#include "app/report/json.hpp"

namespace marvane {
namespace {

BcSegmentReport sample_report() {
  BcSegmentReport report;
  report.base_bc = 0.5;
  report.caliber_inches = 0.308;
  report.mass_grains = 175;
  report.model = "SMK";
  report.drag_model = "G1";
  // Each segment is minimum velocity, maximum velocity and BC, from the fastest band down to zero.
  report.segments = {{2800, 5000, 0.5}, {2200, 2800, 0.498}, {0, 2200, 0.48771}};
  return report;
}

TEST(BcSegmentReport, TableBoxImperialAndMetric) {
  const BcSegmentReport report = sample_report();
  const auto lines = test_support::lines(format_bc_segment_table(report, UnitSystem::Imperial));
  // Base BC prints with three decimals, weight with one and each segment BC with four (0.48771 →
  // 0.4877).
  const std::vector<std::string> want = {
      box_top(),
      "║        BC SEGMENT GENERATION           ║",
      box_separator(),
      "║ Base BC:         0.500                 ║",
      "║ Caliber:         0.308 inches          ║",
      "║ Weight:          175.0 grains          ║",
      "║ Model:           SMK                   ║",
      "║ Drag Model:      G1                    ║",
      box_separator(),
      "║         VELOCITY SEGMENTS              ║",
      box_separator(),
      "║ 2800-5000 fps      → BC: 0.5000     ║",
      "║ 2200-2800 fps      → BC: 0.4980     ║",
      "║ 0-2200 fps         → BC: 0.4877     ║",
      box_bottom(),
  };
  EXPECT_EQ(lines, want);

  // Metric labels in m/s; an empty model omits its line.
  BcSegmentReport unnamed = report;
  unnamed.model.clear();
  const auto metric = test_support::lines(format_bc_segment_table(unnamed, UnitSystem::Metric));
  // With the model line gone, every row after it moves up by one, hence indices 6, 10 and 12.
  ASSERT_EQ(metric.size(), want.size() - 1);
  EXPECT_EQ(metric[6], "║ Drag Model:      G1                    ║");
  // Velocities are converted and rounded to whole m/s: 2800 × 0.3048 = 853.44 → 853, and 2200 ×
  // 0.3048 = 670.56 → 671.
  EXPECT_EQ(metric[10], "║ 853-1524 m/s       → BC: 0.5000     ║");
  EXPECT_EQ(metric[12], "║ 0-671 m/s          → BC: 0.4877     ║");
}

TEST(BcSegmentReport, JsonKeysSortedVelocitiesInFpsNonFiniteAsNull) {
  BcSegmentReport report = sample_report();
  report.segments.resize(1);
  // A NaN BC must come out as null, and whole numbers such as 175 are written with a fraction
  // digit.
  report.segments[0].bc = std::numeric_limits<double>::quiet_NaN();
  auto text = json_text(bc_segment_json(report));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(),
            "{\n"
            "  \"base_bc\": 0.5,\n"
            "  \"caliber_inches\": 0.308,\n"
            "  \"drag_model\": \"G1\",\n"
            "  \"mass_grains\": 175.0,\n"
            "  \"model\": \"SMK\",\n"
            "  \"segments\": [\n"
            "    {\n"
            "      \"bc\": null,\n"
            "      \"velocity_max_fps\": 5000.0,\n"
            "      \"velocity_min_fps\": 2800.0\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST(BcSegmentReport, CsvShortestVelocitiesAndFourDecimalBc) {
  BcSegmentReport report = sample_report();
  // Velocities print in shortest form (2800, 1234.5, 1600.25), while BC always has four decimals.
  report.segments.push_back({1234.5, 1600.25, 0.4});
  EXPECT_EQ(format_bc_segment_csv(report),
            "velocity_min_fps,velocity_max_fps,bc\n"
            "2800,5000,0.5000\n"
            "2200,2800,0.4980\n"
            "0,2200,0.4877\n"
            "1234.5,1600.25,0.4000\n");
}

}  // namespace
}  // namespace marvane
