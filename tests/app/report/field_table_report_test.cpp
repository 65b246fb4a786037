/*
 * Checks the come-up table, range table and wind card as box tables, CSV and JSON, in both unit
 * systems. Report fields are set directly and printed in the report's own units. Without settings
 * the output is in yards and MIL. The tests cover rounding per column, empty reports, a
 * zero-distance row, duplicate wind speeds and a speed with no value at some range.
 */
#include "app/report/field_table_report.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/report/json.hpp"

namespace marvane {
namespace {

// Pretty-printed text of a report's JSON, made with the program's own json_text.
std::string pretty(const nlohmann::json& j) { return json_text(j).value(); }

// At the zero distance the table shows a dash for Come-Up while the CSV keeps 0.001. Drop rounds
// to three decimals (0.1894 → 0.189), velocity and energy to whole numbers (2510.4 → 2510), and
// time to three (0.1149 → 0.115).
TEST(FieldTableReport, ComeUpsTableJsonAndCsv) {
  ComeUpReport r;
  r.zero_distance = 100;
  // Row fields, as the columns show them: range, drop, come-up, velocity, energy, time.
  r.rows = {{100, 0.001, 0.001, 2510.4, 2350.2, 0.1149}, {150, 0.1894, 0.1884, 2418, 2182, 0.176}};
  EXPECT_EQ(format_come_up_table(r),
            "\n"
            "Come-Up Table (zero: 100 yd, MIL)\n"
            "┌──────────┬──────────┬──────────┬──────────┬──────────┬──────────┐\n"
            "│Range (yd)│Drop (MIL)│Come-Up   │ Vel (fps)│Energy    │ Time (s) │\n"
            "├──────────┼──────────┼──────────┼──────────┼──────────┼──────────┤\n"
            "│      100 │    0.001 │    —     │     2510 │     2350 │    0.115 │\n"
            "│      150 │    0.189 │    0.188 │     2418 │     2182 │    0.176 │\n"
            "└──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘\n");
  EXPECT_EQ(format_come_up_csv(r),
            "range_yd,drop_mil,come_up_mil,velocity_fps,energy_ft-lb,time_s\n"
            "100,0.001,0.001,2510,2350,0.115\n"
            "150,0.189,0.188,2418,2182,0.176\n");

  // Metric and MOA change only names and headers; the range unit " m" is padded to the width of
  // "yd".
  r.units = UnitSystem::Metric;
  r.adjustment_unit = AdjustmentUnit::Moa;
  // A NaN drop becomes null in the JSON; keys come out sorted, and whole numbers are written with
  // a decimal point (3000.0).
  r.rows = {{100, std::numeric_limits<double>::quiet_NaN(), 1, 800, 3000, 0.1}};
  const std::string table = format_come_up_table(r);
  EXPECT_NE(table.find("Come-Up Table (zero: 100 m, MOA)\n"), std::string::npos);
  EXPECT_NE(table.find("│Range ( m)│Drop (MOA)│Come-Up   │ Vel (m/s)│Energy    │ Time (s) │\n"), std::string::npos);
  EXPECT_EQ(pretty(come_up_json(r)),
            "{\n"
            "  \"adjustment_unit\": \"MOA\",\n"
            "  \"data\": [\n"
            "    {\n"
            "      \"come_up\": 1.0,\n"
            "      \"drop\": null,\n"
            "      \"energy\": 3000.0,\n"
            "      \"range\": 100.0,\n"
            "      \"time\": 0.1,\n"
            "      \"velocity\": 800.0\n"
            "    }\n"
            "  ],\n"
            "  \"distance_unit\": \"m\",\n"
            "  \"energy_unit\": \"J\",\n"
            "  \"velocity_unit\": \"m/s\",\n"
            "  \"zero_distance\": 100.0\n"
            "}");
  // With no rows the CSV is just its header, with metric and MOA column names.
  r.rows.clear();
  EXPECT_EQ(format_come_up_csv(r), "range_m,drop_moa,come_up_moa,velocity_m/s,energy_J,time_s\n");
}

// Drop and wind in inches take one decimal (0.04 → 0.0, -0.71 → -0.7), wind MIL two (-0.197 →
// -0.20), drop MIL three and time of flight two (0.1149 → 0.11).
TEST(FieldTableReport, RangeTableInBothUnitSystems) {
  RangeTableReport r;
  r.zero_distance = 100;
  r.wind_speed = 10;
  // Direction 0 is straight into the shooter, yet the title still says crosswind.
  r.wind_direction = 0;  // a headwind is still titled crosswind
  r.rows = {{100, 0.04, 0.0011, -0.71, -0.197, 2510, 2350, 0.1149}};
  EXPECT_EQ(format_range_table(r),
            "\n"
            "Range Table (zero: 100 yd, 10 mph crosswind)\n"
            "┌───────┬─────────┬─────────┬─────────┬─────────┬─────────┬─────────┬───────┐\n"
            "│Range  │Drop     │Drop     │Wind     │Wind     │Vel      │Energy   │ToF    │\n"
            "│(yd)   │(in)     │(MIL)    │(in)     │(MIL)    │(fps)    │(ft-lb)   │(s)    │\n"
            "├───────┼─────────┼─────────┼─────────┼─────────┼─────────┼─────────┼───────┤\n"
            "│   100 │     0.0 │   0.001 │    -0.7 │   -0.20 │    2510 │    2350 │  0.11 │\n"
            "└───────┴─────────┴─────────┴─────────┴─────────┴─────────┴─────────┴───────┘\n");
  EXPECT_EQ(format_range_table_csv(r),
            "range_yd,drop_in,drop_mil,wind_in,wind_mil,velocity_fps,energy_ft-lb,tof_s\n"
            "100,0.0,0.001,-0.7,-0.20,2510,2350,0.11\n");

  // Metric shows drop and wind drift in mm, wind speed in m/s and energy as "(   J)".
  r.units = UnitSystem::Metric;
  r.adjustment_unit = AdjustmentUnit::Moa;
  const std::string metric = format_range_table(r);
  EXPECT_NE(metric.find("Range Table (zero: 100 m, 10 m/s crosswind)\n"), std::string::npos);
  EXPECT_NE(metric.find("│( m)   │(mm)     │(MOA)    │(mm)     │(MOA)    │(m/s)    │(   J)   │(s)    │\n"),
            std::string::npos);
  // range_table_json is plain nlohmann::json, so its keys, and each row's, come out in
  // alphabetical order.
  const nlohmann::json j = range_table_json(r);
  EXPECT_EQ(j["drop_unit"], "mm");
  EXPECT_EQ(j["wind_direction"], 0.0);
  EXPECT_EQ(j["wind_speed"], 10.0);
  const std::string text = pretty(j);
  // Sorted keys, the row's too.
  EXPECT_LT(text.find("\"adjustment_unit\""), text.find("\"data\""));
  EXPECT_LT(text.find("\"wind_speed\""), text.find("\"zero_distance\""));
  EXPECT_LT(text.find("\"drop_adj\""), text.find("\"energy\""));
  EXPECT_LT(text.find("\"wind_adj\""), text.find("\"wind_drift\""));
}

// The speed 5 appears twice: the table and CSV get one column for each entry, but the JSON key is
// the speed's text, so the two collapse into one "wind_5" key holding the later column's -0.13.
// Drift rounds to one decimal (-0.12 → -0.1).
TEST(FieldTableReport, WindCardColumnsPerSpeedAndOneJsonKeyPerSpeedText) {
  WindCardReport r;
  r.zero_distance = 100;
  r.wind_speeds = {5, 2.5, 5};
  r.rows = {{0, {0, 0, 0}}, {100, {-0.12, -0.06, -0.13}}};
  EXPECT_EQ(format_wind_card_table(r),
            "\n"
            "Wind Card (zero: 100 yd, MIL, full-value crosswind)\n"
            "┌──────────┬──────────┬──────────┬──────────┐\n"
            "│Range (yd)│       5 mph │     2.5 mph │       5 mph │\n"
            "├──────────┼──────────┼──────────┼──────────┤\n"
            "│        0 │      0.0 │      0.0 │      0.0 │\n"
            "│      100 │     -0.1 │     -0.1 │     -0.1 │\n"
            "└──────────┴──────────┴──────────┴──────────┘\n");
  EXPECT_EQ(format_wind_card_csv(r),
            "range_yd,wind_5_mph,wind_2.5_mph,wind_5_mph\n"
            "0,0.0,0.0,0.0\n"
            "100,-0.1,-0.1,-0.1\n");
  const nlohmann::json j = wind_card_json(r);
  EXPECT_EQ(j["wind_speeds"], nlohmann::json({5.0, 2.5, 5.0}));
  ASSERT_EQ(j["data"][1].size(), 3u);  // range, wind_2.5, wind_5
  EXPECT_EQ(j["data"][1]["wind_5"], -0.13);  // the later of the two columns
  EXPECT_EQ(j["crosswind"], "full-value (90°)");
  EXPECT_EQ(j["wind_unit"], "mph");

  // An empty metric report still gives a header, one column per speed in m/s.
  r.units = UnitSystem::Metric;
  r.wind_speeds = {10, 5};
  r.rows = {};
  EXPECT_EQ(format_wind_card_csv(r), "range_m,wind_10_m/s,wind_5_m/s\n");
  EXPECT_NE(format_wind_card_table(r).find("│Range ( m)│      10 m/s │       5 m/s │\n"), std::string::npos);
  const std::string text = pretty(wind_card_json(r));
  EXPECT_LT(text.find("\"wind_speeds\""), text.find("\"wind_unit\""));
}

// A speed with no value at a range (nullopt, here 300 mph at 1100 yd) shows a dash in the table,
// an empty CSV cell and a JSON null; the other speeds in that row keep their values.
TEST(FieldTableReport, WindCardCellOfASpeedThatFellShortIsEmptyNotZero) {
  WindCardReport r;
  r.zero_distance = 100;
  r.wind_speeds = {5, 300, 10};
  r.rows = {{1000, {-2.2, -166.2, -4.4}}, {1100, {-2.4, std::nullopt, -4.9}}};
  EXPECT_EQ(format_wind_card_table(r),
            "\n"
            "Wind Card (zero: 100 yd, MIL, full-value crosswind)\n"
            "┌──────────┬──────────┬──────────┬──────────┐\n"
            "│Range (yd)│       5 mph │     300 mph │      10 mph │\n"
            "├──────────┼──────────┼──────────┼──────────┤\n"
            "│     1000 │     -2.2 │   -166.2 │     -4.4 │\n"
            "│     1100 │     -2.4 │    —     │     -4.9 │\n"
            "└──────────┴──────────┴──────────┴──────────┘\n");
  EXPECT_EQ(format_wind_card_csv(r),
            "range_yd,wind_5_mph,wind_300_mph,wind_10_mph\n"
            "1000,-2.2,-166.2,-4.4\n"
            "1100,-2.4,,-4.9\n");
  const nlohmann::json j = wind_card_json(r);
  EXPECT_TRUE(j["data"][1]["wind_300"].is_null());
  EXPECT_EQ(j["data"][1]["wind_10"], -4.9);
  EXPECT_EQ(j["data"][0]["wind_300"], -166.2);
}

}  // namespace
}  // namespace marvane
