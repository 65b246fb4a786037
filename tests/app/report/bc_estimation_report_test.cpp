/*
 * Checks the three forms of the BC estimation report, a console table, a JSON document and CSV
 * lines, built from BcFitResult rows, along with round_half_away, which the JSON numbers use. A
 * fit that hit the search limit, or whose data do not determine a BC, counts as unreliable in each
 * form: a warning in the table and false in the reliable column or field. test_support::lines
 * splits output into lines, so table mismatches show line by line.
 */
#include "app/report/bc_estimation_report.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/text_lines.hpp"

#include "app/report/json.hpp"

namespace marvane {
namespace {

using cli_api::BcFitBasis;

// One fit for each drag model and basis. Only the third carries the true flag, and it is the row
// the table marks as hitting the BC limit.
std::vector<BcFitResult> four_fits() {
  return {
      {"in", 0.4504, 0.0321, 6, DragModel::G1, BcFitBasis::Drop, false},
      {"fps", 0.449, 1.2345, 6, DragModel::G1, BcFitBasis::Velocity, false},
      {"in", 0.0616, 12.3456, 12, DragModel::G7, BcFitBasis::Drop, true},
      {"fps", 0.2265, 123.456, 6, DragModel::G7, BcFitBasis::Velocity, false},
  };
}

TEST(BcEstimationReport, TableFlagsFitsAtTheSearchLimit) {
  // BC prints with three decimals and RMS with two, followed by its unit. A flagged row gets a
  // warning tail, and one closing note follows the rows when any fit hit the limit.
  const std::vector<std::string> want = {
      "BC Estimation",
      "  Model  Fit basis            Estimated BC   Fit RMS    ",
      "  ------ -------------------- ------------   ----------",
      "  G1     drop (6 pts)                0.450     0.03 in  ",
      "  G1     velocity (6 pts)            0.449     1.23 fps ",
      "  G7     drop (12 pts)               0.062    12.35 in   ⚠ UNRELIABLE (hit BC limit)",
      "  G7     velocity (6 pts)            0.227   123.46 fps ",
      "",
      "  ⚠ One or more fits ran to the BC search limit — the data did not",
      "    determine a real value. Add more (and longer-range) points, and",
      "    check --zero-range / --temperature / --pressure match the data.",
  };
  EXPECT_EQ(test_support::lines(format_bc_estimation_table(four_fits())), want);

  // Without a fit at the limit the table ends after its rows.
  std::vector<BcFitResult> sound = four_fits();
  // The first two fits are unflagged, so the output stops after the title, header, rule and two
  // rows.
  sound.resize(2);
  const std::vector<std::string> short_want(want.begin(), want.begin() + 5);
  EXPECT_EQ(test_support::lines(format_bc_estimation_table(sound)), short_want);
}

TEST(BcEstimationReport, JsonRoundsToThousandthsWithSortedKeys) {
  // The report carries velocity, mass and diameter ahead of the fits.
  BcEstimationReport report{853.44, 0.0108862, 0.0078232, four_fits()};
  // A NaN RMS must come out as null, and 0.4445 tests how a half is rounded.
  report.fits[3].fit_rms = std::numeric_limits<double>::quiet_NaN();
  report.fits[1].estimated_bc = 0.4445;  // a half rounds away from zero
  auto text = json_text(bc_estimation_json(report));
  ASSERT_TRUE(text.ok());
  const nlohmann::json j = nlohmann::json::parse(*text);
  // Report-level numbers are written as given, not rounded to thousandths.
  EXPECT_EQ(j["velocity"], 853.44);
  EXPECT_EQ(j["mass"], 0.0108862);
  EXPECT_EQ(j["diameter"], 0.0078232);
  ASSERT_EQ(j["variants"].size(), 4u);
  const nlohmann::json& first = j["variants"][0];
  // 0.4504 rounds to 0.45 and 0.0321 to 0.032. reliable is true for a fit that is neither at the
  // limit nor undetermined.
  EXPECT_EQ(first, (nlohmann::json{{"drag_model", "G1"},
                                   {"estimated_bc", 0.45},
                                   {"fit_basis", "drop"},
                                   {"fit_rms", 0.032},
                                   {"fit_rms_unit", "in"},
                                   {"n_points", 6},
                                   {"reliable", true}}));
  EXPECT_EQ(j["variants"][1]["estimated_bc"], 0.445);
  EXPECT_EQ(j["variants"][2]["reliable"], false);
  // 12.3456 rounds to 12.346.
  EXPECT_EQ(j["variants"][2]["fit_rms"], 12.346);
  EXPECT_TRUE(j["variants"][3]["fit_rms"].is_null());
  // Keys in ascending order at both levels, two-space indentation.
  EXPECT_EQ(text->rfind("{\n  \"diameter\": 0.0078232,\n  \"mass\": 0.0108862,\n  \"variants\": [\n", 0), 0u);
  EXPECT_NE(text->find("    {\n      \"drag_model\": \"G1\",\n      \"estimated_bc\": 0.45,\n"), std::string::npos);
}

TEST(BcEstimationReport, CsvLinePerFit) {
  // CSV keeps BC at four decimals and RMS at three, with reliable written as lowercase true or
  // false.
  EXPECT_EQ(format_bc_estimation_csv(four_fits()),
            "drag_model,fit_basis,estimated_bc,fit_rms,fit_rms_unit,n_points,reliable\n"
            "G1,drop,0.4504,0.032,in,6,true\n"
            "G1,velocity,0.4490,1.234,fps,6,true\n"
            "G7,drop,0.0616,12.346,in,12,false\n"
            "G7,velocity,0.2265,123.456,fps,6,true\n");
}

TEST(BcEstimationReport, UndeterminedFitsAreUnreliableInEveryForm) {
  // The G1 drop fit could not tell one BC from another; the G7 drop fit ran
  // to the limit.
  std::vector<BcFitResult> fits = four_fits();
  fits[0].undetermined = true;
  // With the G1 drop fit undetermined, its row names that cause, and a second note follows the
  // limit note.
  const std::vector<std::string> table = test_support::lines(format_bc_estimation_table(fits));
  const std::vector<std::string> want = {
      "  G1     drop (6 pts)                0.450     0.03 in   ⚠ UNRELIABLE (data do not determine BC)",
      "  G1     velocity (6 pts)            0.449     1.23 fps ",
      "  G7     drop (12 pts)               0.062    12.35 in   ⚠ UNRELIABLE (hit BC limit)",
      "  G7     velocity (6 pts)            0.227   123.46 fps ",
      "",
      "  ⚠ One or more fits ran to the BC search limit — the data did not",
      "    determine a real value. Add more (and longer-range) points, and",
      "    check --zero-range / --temperature / --pressure match the data.",
      "",
      "  ⚠ One or more fits could not tell one BC from another: every trial",
      "    BC fits those data equally well (as drops at the zero range do).",
      "    Add points at other distances.",
  };
  // The first three lines are the title, header and rule, so the comparison starts at the first
  // row.
  EXPECT_EQ(std::vector<std::string>(table.begin() + 3, table.end()), want);

  // Undetermined at the limit too: named for what it is, and only its note.
  fits[2].undetermined = true;
  fits[0].undetermined = false;
  const std::vector<std::string> only = test_support::lines(format_bc_estimation_table(fits));
  // Three header lines, four rows, a blank line and one three-line note. A fit that is both
  // undetermined and at the limit is labelled undetermined, and the limit note is dropped.
  ASSERT_EQ(only.size(), 11u);
  EXPECT_EQ(only[5],
            "  G7     drop (12 pts)               0.062    12.35 in   ⚠ UNRELIABLE (data do not determine BC)");
  EXPECT_EQ(only[8], "  ⚠ One or more fits could not tell one BC from another: every trial");

  fits[2].undetermined = false;
  // An undetermined fit that is not at the limit is still unreliable: false in the CSV.
  fits[1].undetermined = true;
  EXPECT_EQ(format_bc_estimation_csv(fits),
            "drag_model,fit_basis,estimated_bc,fit_rms,fit_rms_unit,n_points,reliable\n"
            "G1,drop,0.4504,0.032,in,6,true\n"
            "G1,velocity,0.4490,1.234,fps,6,false\n"
            "G7,drop,0.0616,12.346,in,12,false\n"
            "G7,velocity,0.2265,123.456,fps,6,true\n");
  // JSON agrees: fit 1 (undetermined) and fit 2 (at the limit) are not reliable.
  const nlohmann::json j = bc_estimation_json({853.44, 0.0108862, 0.0078232, fits});
  EXPECT_EQ(j["variants"][0]["reliable"], true);
  EXPECT_EQ(j["variants"][1]["reliable"], false);
  EXPECT_EQ(j["variants"][2]["reliable"], false);
}

TEST(RoundHalfAway, ThousandthsAndNonFiniteValues) {
  // Rounds to the given number of decimals with halves away from zero, so -0.0125 goes to -0.013.
  // Whole numbers, NaN and infinities pass through unchanged.
  EXPECT_EQ(round_half_away(0.4445, 3), 0.445);
  EXPECT_EQ(round_half_away(-0.0125, 3), -0.013);
  EXPECT_EQ(round_half_away(2.0, 3), 2.0);
  EXPECT_TRUE(std::isnan(round_half_away(std::numeric_limits<double>::quiet_NaN(), 3)));
  EXPECT_EQ(round_half_away(-std::numeric_limits<double>::infinity(), 3), -std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace marvane
