/*
 * Checks the three renderings of a velocity-truing result (boxed table, JSON object and CSV text)
 * and the refusal of PDF output. Each test starts from full_report(), a result with every optional
 * part set, then switches fields off or swaps units to reach a branch. The tests also pin down how
 * the confidence word is cleaned before it lands in any of the three forms.
 */
#include "app/report/true_velocity_report.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/report/json.hpp"
#include "support/text_lines.hpp"

namespace marvane {
namespace {


// Builds a box border from the left corner, 60 copies of the horizontal box character and the
// right corner, so it matches the width the table draws.
std::string rule(const char* left, const char* right) {
  std::string line = left;
  for (int i = 0; i < 60; ++i) line += "═";
  return line + right;
}

// A local result with a chronograph velocity: every optional part present.
TruingReport full_report() {
  TruingReport r;
  r.velocity_unit = "fps";
  r.has_adjustment = r.has_percentage = true;
  r.confidence = "medium";
  r.iterations = 13;
  r.effective_velocity = 2812.3456;
  r.adjustment_fps = 12.3456;
  r.adjustment_percent = 0.44;
  r.final_error_mil = -0.00734;
  r.calculated_drop_mil = 4.21266;
  r.measured_drop_mil = 4.22;
  r.used_bc_table = true;
  return r;
}

// The table rounds for display: 2812.3456 shows as 2812.3, the adjustment 12.3456 as +12.3 with an
// explicit sign, the percentage and the drops to two places, and the final error to four places.
TEST(TrueVelocityReport, TableWithEveryOptionalLine) {
  const auto lines = test_support::lines(format_true_velocity_table(full_report()));
  const std::vector<std::string> want = {
      "",
      rule("╔", "╗"),
      "║           VELOCITY TRUING RESULTS                          ║",
      rule("╠", "╣"),
      "║  Effective Muzzle Velocity:   2812.3  fps                 ║",
      "║  Adjustment from Chrono:       +12.3  fps                 ║",
      "║  Adjustment Percentage:        +0.44%                      ║",
      rule("╠", "╣"),
      "║  Confidence:                  medium                        ║",
      "║  Iterations:                      13                        ║",
      "║  Final Error:                -0.0073 MIL                  ║",
      "║  Calculated Drop:               4.21 MIL                  ║",
      "║  Measured Drop:                 4.22 MIL                  ║",
      rule("╠", "╣"),
      "║  BC5D Table:                     Yes                       ║",
      rule("╚", "╝"),
      "",
  };
  EXPECT_EQ(lines, want);
}

// has_adjustment and has_percentage gate their lines whatever numbers are stored. Dropping them
// together with the BC5D line leaves 13 lines, against the 17 of the full table.
TEST(TrueVelocityReport, OptionalLinesFollowWhatIsKnown) {
  TruingReport r = full_report();
  r.used_bc_table = false;
  r.has_adjustment = r.has_percentage = false;
  std::string table = format_true_velocity_table(r);
  EXPECT_EQ(table.find("Adjustment"), std::string::npos);
  EXPECT_EQ(table.find("BC5D"), std::string::npos);
  EXPECT_EQ(test_support::lines(table).size(), 13u);

  // A percentage without its adjustment shows in JSON and CSV, not in the table.
  r.has_percentage = true;
  table = format_true_velocity_table(r);
  EXPECT_EQ(table.find("Adjustment"), std::string::npos);
  const nlohmann::json json = true_velocity_json(r);
  EXPECT_TRUE(json.contains("adjustment_percent"));
  EXPECT_FALSE(json.contains("velocity_adjustment"));
  // The adjustment cell stays empty because has_adjustment is false, while the percentage cell
  // shows 0.44. The last cell now reads false.
  EXPECT_EQ(test_support::lines(format_true_velocity_csv(r))[1], "2812.3,fps,,0.44,medium,13,-0.0073,4.21,false");

  // Zero and negative adjustments carry their sign; metric shows m/s.
  r = full_report();
  r.units = UnitSystem::Metric;
  r.velocity_unit = "m/s";
  r.adjustment_fps = 0.0;
  r.adjustment_percent = -1.5;
  table = format_true_velocity_table(r);
  // A zero adjustment still prints with a plus sign, and the unit text comes from velocity_unit.
  EXPECT_NE(table.find("║  Adjustment from Chrono:        +0.0  m/s                 ║"), std::string::npos) << table;
  EXPECT_NE(table.find("║  Adjustment Percentage:        -1.50%"), std::string::npos) << table;
}

TEST(TrueVelocityReport, JsonKeysInOrderWithTheAdjustmentInTheDisplayUnit) {
  TruingReport r = full_report();
  r.units = UnitSystem::Metric;
  r.velocity_unit = "m/s";
  r.adjustment_fps = 10.0;
  // NaN has no JSON number form, so final_error_mil must come out as null.
  r.final_error_mil = std::numeric_limits<double>::quiet_NaN();
  auto text = json_text(true_velocity_json(r));
  ASSERT_TRUE(text.ok());
  // Keys come out in alphabetical order. velocity_adjustment is 10 fps times 0.3048, which gives
  // 3.048 m/s, while effective_velocity stays at its stored 2812.3456.
  EXPECT_EQ(*text,
            "{\n"
            "  \"adjustment_percent\": 0.44,\n"
            "  \"calculated_drop_mil\": 4.21266,\n"
            "  \"confidence\": \"medium\",\n"
            "  \"effective_velocity\": 2812.3456,\n"
            "  \"final_error_mil\": null,\n"
            "  \"iterations\": 13,\n"
            "  \"measured_drop_mil\": 4.22,\n"
            "  \"used_bc_table\": true,\n"
            "  \"velocity_adjustment\": 3.048,\n"
            "  \"velocity_unit\": \"m/s\"\n"
            "}");
}

// The header names nine columns. An unknown adjustment or percentage leaves an empty cell rather
// than a zero, so no column shifts.
TEST(TrueVelocityReport, CsvWithEmptyCellsForWhatIsUnknown) {
  TruingReport r = full_report();
  EXPECT_EQ(format_true_velocity_csv(r),
            "effective_velocity,unit,adjustment,adjustment_pct,confidence,iterations,final_error_mil,"
            "calculated_drop_mil,used_bc_table\n"
            "2812.3,fps,12.3,0.44,medium,13,-0.0073,4.21,true\n");
  r.has_adjustment = r.has_percentage = false;
  EXPECT_EQ(test_support::lines(format_true_velocity_csv(r))[1], "2812.3,fps,,,medium,13,-0.0073,4.21,true");
}

TEST(TrueVelocityReport, TheServicesConfidenceWordStaysOnePlainCell) {
  TruingReport r = full_report();
  // The escape byte is dropped and the newline becomes a space. The comma and the quotes then
  // force CSV quoting, with each inner quote doubled.
  r.confidence = "hi\x1b[2J\ngh, \"very\"";
  const std::string table = format_true_velocity_table(r);
  EXPECT_EQ(table.find('\x1b'), std::string::npos);
  EXPECT_NE(table.find("║  Confidence:                hi[2J gh, \"very\"                        ║"), std::string::npos)
      << table;
  EXPECT_EQ(test_support::lines(format_true_velocity_csv(r))[1],
            "2812.3,fps,12.3,0.44,\"hi[2J gh, \"\"very\"\"\",13,-0.0073,4.21,true");
  // JSON carries the same plain text: its escapes would hand a reader the
  // control and bidirectional characters intact.
  EXPECT_EQ(true_velocity_json(r)["confidence"], "hi[2J gh, \"very\"");
  // The bidirectional marks, the two-byte C1 control and the bell are removed and the tab becomes
  // a space, so "high2J !" is left in both JSON and CSV.
  r.confidence = "h\u202eig\u202ch\u2066\xc2\x9b" "2J\x07\t!";
  EXPECT_EQ(true_velocity_json(r)["confidence"], "high2J !");
  EXPECT_EQ(test_support::lines(format_true_velocity_csv(r))[1], "2812.3,fps,12.3,0.44,high2J !,13,-0.0073,4.21,true");
}

// A cell whose cleaned text begins with =, @, + or - gets a leading apostrophe. The bell in the
// third case is stripped first, so the plus triggers the prefix. A dash later in the word changes
// nothing.
TEST(TrueVelocityReport, TheConfidenceCellNeverStartsAFormula) {
  struct Case {
    const char* confidence;
    const char* cell;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"@SUM(1+1)*cmd|' /C calc'!A0", "'@SUM(1+1)*cmd|' /C calc'!A0"},
      {"\x07+high", "'+high"},
      {"-", "'-"},
      {"high-ish", "high-ish"},
  };
  for (const Case& c : cases) {
    TruingReport r = full_report();
    r.confidence = c.confidence;
    EXPECT_EQ(test_support::lines(format_true_velocity_csv(r))[1],
              std::string("2812.3,fps,12.3,0.44,") + c.cell + ",13,-0.0073,4.21,true");
  }
}

// PDF is rejected with status 1. The error line goes to the diagnostics log, and the hint travels
// in the returned error.
TEST(TrueVelocityReport, PdfIsRefused) {
  CapturedDiagnostics log;
  const Outcome shown = display_true_velocity_result(full_report(), OutputFormat::Pdf, log);
  ASSERT_FALSE(shown.ok());
  EXPECT_EQ(shown.error().status, 1);
  EXPECT_EQ(log.text(), "Error: PDF output is not supported for velocity truing results.\n");
  EXPECT_EQ(shown.error().text(), "Hint: Use --output json, --output csv, or --output table instead.");
}

}  // namespace
}  // namespace marvane
