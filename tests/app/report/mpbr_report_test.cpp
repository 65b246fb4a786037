/*
 * Checks the MPBR report's box, CSV and JSON. The report holds distances and heights in metres,
 * speed in m/s and energy in joules, and these are converted to yards, inches, fps and ft-lb for
 * imperial output. The box is checked to be 42 columns wide on every framed line, including the
 * maximum-ordinate row for distances of one to four digits.
 */
#include "app/report/mpbr_report.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/report/json.hpp"
#include "support/text_lines.hpp"

namespace marvane {
namespace {

// Pretty-printed text of a report's JSON, made with the program's own json_text.
std::string pretty(const nlohmann::json& j) { return json_text(j).value(); }

// Inputs are imperial figures turned into SI units, so the imperial output gives them back: 306 *
// 0.9144 m prints as 306 yd and 1712 / 0.737562 J as 1712 ft-lb.
TEST(MpbrReport, BoxJsonAndCsvInTheRunsUnits) {
  MpbrReport r;
  r.vital_zone = 8;
  r.mpbr = 306 * 0.9144;
  r.optimal_zero = 261 * 0.9144;
  r.near_zero = 28 * 0.9144;
  r.far_zero = 261 * 0.9144;
  r.max_ordinate = 4.03 * 0.0254;
  r.max_ordinate_distance = 147 * 0.9144;
  r.impact_velocity = 2142 * 0.3048;
  r.impact_energy = 1712 / 0.737562;
  const std::string box = format_mpbr_table(r);
  EXPECT_EQ(box,
            "\n"
            "MPBR Analysis (vital zone: 8.0 in)\n"
            "╔════════════════════════════════════════╗\n"
            "║  MPBR:               306 yd            ║\n"
            "║  Optimal zero:       261 yd            ║\n"
            "║  Near zero:           28 yd            ║\n"
            "║  Far zero:           261 yd            ║\n"
            "║  Max ordinate:       4.0 in at 147 yd  ║\n"
            "║  Impact velocity:   2142 fps           ║\n"
            "║  Impact energy:     1712 ft-lb         ║\n"
            "╚════════════════════════════════════════╝\n");
  // Every line of the box, frame included, is 42 columns wide (║ and ═ are
  // one column, three bytes); a three-digit ordinate distance fills its row.
  const auto columns = [](const std::string& line) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "║" (three bytes)
    // counts as one column.
    std::size_t n = 0;
    for (const unsigned char c : line) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
  };
  const std::vector<std::string> box_lines = test_support::lines(box);
  ASSERT_EQ(box_lines.size(), 11u);
  for (std::size_t i = 2; i < box_lines.size(); ++i) EXPECT_EQ(columns(box_lines[i]), 42u) << box_lines[i];
  // The CSV gives distances and the ordinate to one decimal, and velocity and energy as whole
  // numbers.
  EXPECT_EQ(format_mpbr_csv(r),
            "metric,value,unit\n"
            "mpbr,306.0,yd\n"
            "optimal_zero,261.0,yd\n"
            "near_zero,28.0,yd\n"
            "far_zero,261.0,yd\n"
            "max_ordinate,4.0,in\n"
            "max_ordinate_distance,147.0,yd\n"
            "impact_velocity,2142,fps\n"
            "impact_energy,1712,ft-lb\n");

  // Metric: metres, centimetres, m/s and joules as they are.
  r.units = UnitSystem::Metric;
  // 0.04 m of ordinate becomes 4.0 cm; an infinite energy must come out as null in the JSON.
  r.max_ordinate = 0.04;
  r.impact_energy = std::numeric_limits<double>::infinity();
  const nlohmann::json j = mpbr_json(r);
  // Values are converted, so they are compared as doubles within rounding.
  EXPECT_DOUBLE_EQ(j["max_ordinate"].get<double>(), 4.0);
  EXPECT_EQ(j["max_ordinate_unit"], "cm");
  EXPECT_EQ(j["vital_zone_unit"], "cm");
  EXPECT_EQ(j["mpbr_unit"], "m");
  EXPECT_EQ(j["impact_velocity_unit"], "m/s");
  EXPECT_EQ(j["impact_energy_unit"], "J");
  // In metric the MPBR is written in metres unchanged.
  EXPECT_DOUBLE_EQ(j["mpbr"].get<double>(), 306 * 0.9144);
  const std::string text = pretty(j);
  // mpbr_json is plain json with sorted keys, so far_zero comes first.
  EXPECT_EQ(text.substr(0, 16), "{\n  \"far_zero\": ");
  EXPECT_NE(text.find("\"impact_energy\": null"), std::string::npos);
  EXPECT_NE(format_mpbr_table(r).find("║  Max ordinate:       4.0 cm at "), std::string::npos);
}

// The maximum ordinate's row is padded to the frame like the others, in
// both unit systems and for distances of one to four digits.
TEST(MpbrReport, MaxOrdinateRowIsAsWideAsTheFrame) {
  // Each case gives an ordinate distance in metres and the exact row expected.
  struct Case {
    UnitSystem units;
    double distance_m;
    const char* row;
  };
  // Distances cover one to four digits in each unit system; 1500 yd fills the row up to one space
  // before the frame.
  const Case cases[] = {
      {UnitSystem::Metric, 0.0, "║  Max ordinate:       4.0 cm at 0 m     ║"},
      {UnitSystem::Metric, 95.0, "║  Max ordinate:       4.0 cm at 95 m    ║"},
      {UnitSystem::Metric, 141.0, "║  Max ordinate:       4.0 cm at 141 m   ║"},
      {UnitSystem::Metric, 1200.0, "║  Max ordinate:       4.0 cm at 1200 m  ║"},
      {UnitSystem::Imperial, 5 * 0.9144, "║  Max ordinate:       1.6 in at 5 yd    ║"},
      {UnitSystem::Imperial, 47 * 0.9144, "║  Max ordinate:       1.6 in at 47 yd   ║"},
      {UnitSystem::Imperial, 1500 * 0.9144, "║  Max ordinate:       1.6 in at 1500 yd ║"},
  };
  const auto columns = [](const std::string& line) {
    std::size_t n = 0;
    for (const unsigned char c : line) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
  };
  for (const Case& k : cases) {
    MpbrReport r;
    r.units = k.units;
    r.vital_zone = 8;
    r.mpbr = 300;
    r.optimal_zero = 250;
    r.max_ordinate = 0.04;
    // In imperial, 0.04 m prints as 1.6 in (0.04 / 0.0254 = 1.575), and 5 * 0.9144 m as 5 yd.
    r.max_ordinate_distance = k.distance_m;
    const std::vector<std::string> box = test_support::lines(format_mpbr_table(r));
    ASSERT_EQ(box.size(), 11u);
    // Row 7 is the maximum ordinate: after the empty line, title, top frame and the MPBR, optimal,
    // near and far rows.
    EXPECT_EQ(box[7], k.row);
    for (std::size_t i = 2; i < box.size(); ++i) EXPECT_EQ(columns(box[i]), 42u) << box[i];
  }
}

}  // namespace
}  // namespace marvane
