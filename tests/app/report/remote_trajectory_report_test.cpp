// The remote result shown to the user: the API/ML box and its point table,
// the JSON and CSV forms, the comparison box, and what becomes of service
// texts that hold control characters or CSV separators.

#include "app/report/remote_trajectory_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "support/text_lines.hpp"

namespace marvane {
namespace {

using test_support::lines;

// Degrees to radians (π/180); barrel_angle is stored in radians, and the box prints it back as
// 0.1000°.
constexpr double kDeg = 0.017453292519943295;

// Takes imperial figures and stores them in SI: yards×0.9144 m, inches×0.0254 m, fps×0.3048 m/s,
// and a fixed 2000 ft-lb×1.35582 J, with drift fixed at 0.5 in (0.0127 m); imperial output
// converts back, so point(100, 0, 2600, 0.111) reads 100.00 yd and 2600.00 fps.
ApiTrajectoryPoint point(double yards, double drop_in, double fps, double time) {
  return ApiTrajectoryPoint{yards * 0.9144, drop_in * 0.0254, 0.5 * 0.0254, fps * 0.3048, 2000 * 1.35582, time};
}

// A full answer: five corrections (one of 40 characters), a confidence and
// every result.
TrajectoryResponse full_response() {
  TrajectoryResponse r;
  r.trajectory = {point(0, -2, 2800, 0), point(100, 0, 2600, 0.111), point(200, -3.5, 2400, 0.23)};
  r.barrel_angle = 0.1 * kDeg;
  r.time_of_flight = 1.25;
  r.bc_confidence = 0.873;
  // Only the first three corrections reach the box, and the 40-character one is cut to its first
  // 32 characters there, while CSV and JSON keep all five whole.
  r.ml_corrections_applied =
      std::vector<std::string>{"drag-curve refit for this bullet family!", "b", "c", "d", "e"};
  // 0.0762 m, 304.8 m/s and 1355.82 J are 3 in, 1000 fps and 1000 ft-lb; the box gives max
  // ordinate in yards, so 3 in shows as 0.08 yd.
  r.max_height = 0.0762;
  r.final_velocity = 304.8;
  r.final_energy = 1355.82;
  return r;
}

TEST(RemoteTrajectoryReport, BoxInImperialUnits) {
  // false leaves out the point table; the stored confidence 0.873 prints as 87.3%.
  const std::string text = format_remote_trajectory_table(full_response(), UnitSystem::Imperial, false);
  const std::vector<std::string> want = {
      box_top(),
      "║    TRAJECTORY RESULTS (API/ML)         ║",
      box_separator(),
      "║ ML Corrections Applied:                ║",
      "║   • drag-curve refit for this bullet ║",
      "║   • b                                ║",
      "║   • c                                ║",
      box_separator(),
      "║ BC Confidence:         87.3%           ║",
      box_separator(),
      "║ Time of Flight:       1.250 s          ║",
      "║ Zero Angle:          0.1000°          ║",
      // Label, value in 8, unit in 3 (5 for energy), closing text.
      "║ Max Ordinate:      " + std::string("    0.08") + " yd " + "       ║",
      "║ Impact Velocity:   " + std::string(" 1000.00") + " fps" + "       ║",
      "║ Impact Energy:     " + std::string(" 1000.00") + " ft-lb" + "     ║",
      box_bottom(),
  };
  EXPECT_EQ(lines(text), want);
}

TEST(RemoteTrajectoryReport, BoxWithoutResultsAndMetricPointTable) {
  TrajectoryResponse r;
  r.trajectory = {point(0, -2, 2800, 0), point(100, 0, 2600, 0.111)};
  // A default response holding only points: no corrections, confidence or result lines, zeros for
  // time and angle, and with the full flag the point table after a blank line; 100 yd reads 91.4
  // m, -2 in -0.05 m, 2600 fps 792.5 m/s.
  const std::string text = format_remote_trajectory_table(r, UnitSystem::Metric, true);
  const std::vector<std::string> want = {
      box_top(),
      "║    TRAJECTORY RESULTS (API/ML)         ║",
      box_separator(),
      "║ Time of Flight:       0.000 s          ║",
      "║ Zero Angle:          0.0000°          ║",
      box_bottom(),
      "",
      "Trajectory Points (from API):",
      "┌──────────┬──────────┬──────────┬──────────┬──────────┐",
      "│Range(m)  │ Drop(m)  │Drift(m)  │ Vel(m/s) │ Time (s) │",
      "├──────────┼──────────┼──────────┼──────────┼──────────┤",
      "│      0.0 │    -0.05 │     0.01 │    853.4 │   0.0000 │",
      "│     91.4 │     0.00 │     0.01 │    792.5 │   0.1110 │",
      "└──────────┴──────────┴──────────┴──────────┴──────────┘",
  };
  EXPECT_EQ(lines(text), want);
  // Index 19 is the table header: the sixteen lines of the full imperial box, a blank line, the
  // title and the top border come first.
  EXPECT_EQ(lines(format_remote_trajectory_table(full_response(), UnitSystem::Imperial, true))[19],
            "│Range(yd) │ Drop(in) │Drift(in) │ Vel(fps) │ Time (s) │");

  // No points: no table, even with --full.
  EXPECT_EQ(lines(format_remote_trajectory_table(TrajectoryResponse{}, UnitSystem::Metric, true)).size(), 6u);
}

// Up to 25 points each point gets a row; with 100 points the table shows every fifth point and
// also the last one, index 99.
TEST(RemoteTrajectoryReport, LongPointTablesShowEveryStepAndTheLast) {
  struct Case {
    int points;
    std::vector<int> shown;
  };
  std::vector<int> every;
  for (int i = 0; i < 25; ++i) every.push_back(i);
  std::vector<int> fives;
  for (int i = 0; i < 100; i += 5) fives.push_back(i);
  fives.push_back(99);
  for (const Case& c : {Case{25, every}, Case{100, fives}}) {
    TrajectoryResponse r;
    // Point i lies at i yards, so reading back a row's range gives the point's index.
    for (int i = 0; i < c.points; ++i) r.trajectory.push_back(point(i, 0, 2800, i / 100.0));
    const auto all = lines(format_remote_trajectory_table(r, UnitSystem::Imperial, true));
    std::vector<int> shown;
    for (const std::string& line : all) {
      // Data rows start with "│ " while the header starts "│R"; bytes 4 to 11 fall inside the
      // range cell after the three-byte "│" and a space, and +0.5 rounds to the nearest whole
      // index.
      if (line.rfind("│ ", 0) == 0) shown.push_back(static_cast<int>(std::stod(line.substr(4, 8)) + 0.5));
    }
    EXPECT_EQ(shown, c.shown) << c.points;
  }
}

// Keys come out alphabetically, as the std::map-based nlohmann::json object keeps them; values are
// the stored SI figures, since this call takes no unit system.
TEST(RemoteTrajectoryReport, JsonIsMetricWithSortedKeys) {
  const nlohmann::json doc = remote_trajectory_json(full_response(), true);
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"bc_confidence", "impact_energy", "impact_velocity", "max_ordinate",
                                            "ml_corrections_applied", "source", "time_of_flight", "trajectory",
                                            "zero_angle_degrees"}));
  EXPECT_EQ(doc["bc_confidence"], 0.873);  // as sent, not a percentage
  EXPECT_EQ(doc["impact_velocity"], 304.8);
  EXPECT_EQ(doc["max_ordinate"], 0.0762);
  EXPECT_EQ(doc["source"], "api");
  EXPECT_EQ(doc["ml_corrections_applied"].size(), 5u);
  // Near, not equal: the stored radians are turned back into degrees, which need not give exactly
  // 0.1.
  EXPECT_NEAR(doc["zero_angle_degrees"].get<double>(), 0.1, 1e-15);
  ASSERT_EQ(doc["trajectory"].size(), 3u);
  const nlohmann::json& p = doc["trajectory"][1];
  std::vector<std::string> point_keys;
  for (auto it = p.begin(); it != p.end(); ++it) point_keys.push_back(it.key());
  EXPECT_EQ(point_keys, (std::vector<std::string>{"drift", "drop", "energy", "range", "time", "velocity"}));
  // Point 1 is point(100, 0, 2600, 0.111): drift 0.5×0.0254, energy 2000×1.35582, range
  // 100×0.9144, velocity 2600×0.3048.
  EXPECT_DOUBLE_EQ(p["drift"].get<double>(), 0.0127);
  EXPECT_DOUBLE_EQ(p["energy"].get<double>(), 2711.64);
  EXPECT_DOUBLE_EQ(p["range"].get<double>(), 91.44);
  EXPECT_DOUBLE_EQ(p["time"].get<double>(), 0.111);
  EXPECT_DOUBLE_EQ(p["velocity"].get<double>(), 792.48);

  // In a default response each optional result reads as null.
  const nlohmann::json bare = remote_trajectory_json(TrajectoryResponse{}, false);
  for (const char* key : {"bc_confidence", "impact_energy", "impact_velocity", "max_ordinate",
                          "ml_corrections_applied"}) {
    EXPECT_TRUE(bare[key].is_null()) << key;
  }
  // Without --full the points are left out.
  EXPECT_TRUE(remote_trajectory_json(full_response(), false)["trajectory"].empty());
}

TEST(RemoteTrajectoryReport, CsvSummaryAndPointTable) {
  // The summary CSV is metric,value,unit rows: confidence as a percentage with two decimals
  // (87.30), the corrections joined by ';' in one cell, and no impact rows.
  EXPECT_EQ(format_remote_trajectory_csv(full_response(), UnitSystem::Imperial, false),
            "metric,value,unit\n"
            "source,api,\n"
            "time_of_flight,1.2500,s\n"
            "zero_angle,0.1000,degrees\n"
            "bc_confidence,87.30,%\n"
            "ml_corrections,drag-curve refit for this bullet family!;b;c;d;e,\n");
  TrajectoryResponse empty_list;
  // An engaged but empty list still writes an ml_corrections row with an empty value; the unset
  // confidence writes no row at all.
  empty_list.ml_corrections_applied = std::vector<std::string>{};
  EXPECT_EQ(format_remote_trajectory_csv(empty_list, UnitSystem::Metric, false),
            "metric,value,unit\nsource,api,\ntime_of_flight,0.0000,s\nzero_angle,0.0000,degrees\nml_corrections,,\n");

  // With the full flag the CSV holds only the point table, in the chosen units and named in its
  // header, with no summary rows.
  EXPECT_EQ(format_remote_trajectory_csv(full_response(), UnitSystem::Imperial, true),
            "range_yd,drop_in,drift_in,velocity_fps,energy_ft-lb,time_s\n"
            "0.00,-2.00,0.50,2800.00,2000.00,0.0000\n"
            "100.00,0.00,0.50,2600.00,2000.00,0.1110\n"
            "200.00,-3.50,0.50,2400.00,2000.00,0.2300\n");
  // No points leave only the metric header line.
  EXPECT_EQ(format_remote_trajectory_csv(TrajectoryResponse{}, UnitSystem::Metric, true),
            "range_m,drop_m,drift_m,velocity_m/s,energy_J,time_s\n");
}

TEST(RemoteTrajectoryReport, ServiceTextsCannotShiftColumnsOrReachTheTerminalRaw) {
  TrajectoryResponse r;
  // A CSV separator, quotes, a line feed with a carriage return, and an escape sequence with a
  // bell.
  r.ml_corrections_applied = std::vector<std::string>{"wind, gusts", "say \"hi\"", "two\nlines\r", "\x1b[2Jclear\x07"};
  // CSV: one quoted cell, quotes doubled, control characters other than the
  // line feed gone.
  const std::string csv = format_remote_trajectory_csv(r, UnitSystem::Imperial, false);
  // ESC and BEL are dropped but the printable "[2J" stays; the cell is quoted because it holds a
  // comma, quotes and a line feed.
  EXPECT_NE(csv.find("\nml_corrections,\"wind, gusts;say \"\"hi\"\";two\nlines;[2Jclear\",\n"), std::string::npos)
      << csv;
  // Box: no control characters at all, and the frame stays whole.
  const std::string box = format_remote_trajectory_table(r, UnitSystem::Imperial, false);
  EXPECT_EQ(box.find('\x1b'), std::string::npos);
  EXPECT_EQ(box.find('\r'), std::string::npos);
  const auto box_lines = lines(box);
  // Eleven lines: frame, title, corrections header and three bullets (the fourth is not shown),
  // time, angle and bottom, so the line feed in the third text added no line.
  ASSERT_EQ(box_lines.size(), 11u) << box;
  // In the box the third text loses both the line feed and the carriage return, where the CSV kept
  // the line feed.
  EXPECT_EQ(box_lines[6], "║   • twolines                         ║");
  // Comparison box: the whole text, on one line.
  const std::string compared = format_trajectory_comparison(r, nullptr, UnitSystem::Imperial);
  // nullptr passes no local result; the comparison box also lists the fourth text, without its ESC
  // and BEL.
  EXPECT_TRUE(test_support::has_line(lines(compared), "║   - [2Jclear                         ║")) << compared;
  EXPECT_EQ(compared.find('\x07'), std::string::npos);
  // JSON: the escape character is gone from the text.
  EXPECT_EQ(remote_trajectory_json(r, false)["ml_corrections_applied"][3], "[2Jclear");
}

// Corrections go into one cell that a spreadsheet must not run, also when
// the formula sign only comes to the front once control characters are gone.
TEST(RemoteTrajectoryReport, CsvCorrectionsNeverStartAFormula) {
  struct Case {
    std::vector<std::string> corrections;
    const char* line;
  };
  // A leading = or @ gets a ' in front, inside or outside quotes as the cell needs; in the third
  // case removing ESC brings - to the front and it also gets the '; a later "=1" after a ';' is
  // left as it is.
  const Case cases[] = {
      {{"=HYPERLINK(\"http://x\")", "b"}, "ml_corrections,\"'=HYPERLINK(\"\"http://x\"\");b\","},
      {{"@SUM(1+1)*cmd|' /C calc'!A0"}, "ml_corrections,'@SUM(1+1)*cmd|' /C calc'!A0,"},
      {{"\x1b-1+1"}, "ml_corrections,'-1+1,"},
      {{"drag", "=1"}, "ml_corrections,drag;=1,"},
  };
  for (const Case& c : cases) {
    TrajectoryResponse r;
    r.ml_corrections_applied = c.corrections;
    // Only the last CSV line, the ml_corrections row, is compared.
    EXPECT_EQ(lines(format_remote_trajectory_csv(r, UnitSystem::Metric, false)).back(), c.line);
  }
}

TEST(RemoteTrajectoryReport, ComparisonRows) {
  TrajectoryResponse r = full_response();
  // The comparison box shows a correction longer than 32 characters whole, unlike the results box,
  // which cuts it.
  r.ml_corrections_applied = std::vector<std::string>{"a correction that is longer than thirty-two characters"};
  // A local path level at 2 in below the line, to 150 yd (beyond its end
  // the last point stands).
  TrajectoryResult local;
  for (int yards : {0, 150}) {
    TrajectoryPoint p;
    p.position = {yards * 0.9144, -2 * 0.0254, 0.0};
    local.points.push_back(p);
  }
  // One row per API point, with the local drop taken at each API range; at 200 yd the local path
  // has ended at 150 yd and gives its last -2.00; Δ is API minus local, e.g. -3.50 - (-2.00) =
  // -1.50.
  const auto text = lines(format_trajectory_comparison(r, &local, UnitSystem::Imperial));
  const std::vector<std::string> want = {
      box_top(),
      "║     COMPARISON: LOCAL vs API           ║",
      box_separator(),
      "║ ML Corrections Applied:                ║",
      "║   - a correction that is longer than thirty-two characters ║",
      box_separator(),
      "║ BC Confidence:         87.3%           ║",
      box_separator(),
      "║ Range yd │ API Drop │Local Drop│  Δ Drop  ║",
      "╠══════════╪══════════╪══════════╪══════════╣",
      "║      0.0 │    -2.00 │    -2.00 │    +0.00 ║",
      "║    100.0 │     0.00 │    -2.00 │    +2.00 ║",
      "║    200.0 │    -3.50 │    -2.00 │    -1.50 ║",
      "╚══════════╧══════════╧══════════╧══════════╝",
      "",
  };
  EXPECT_EQ(text, want);

  TrajectoryResponse bare;
  // One point and no results or corrections, so only the frame, the column header and one row
  // remain.
  bare.trajectory = {point(100, -1, 2600, 0.1)};
  const std::vector<std::string> failed = {
      box_top(),
      "║     COMPARISON: LOCAL vs API           ║",
      box_separator(),
      "║ Range m │ API Drop │Local Drop│  Δ Drop  ║",
      "╠══════════╪══════════╪══════════╪══════════╣",
      "║     91.4 │    -0.03 │  error   │    ---   ║",
      "╚══════════╧══════════╧══════════╧══════════╝",
      "",
  };
  // Without a local result the Local Drop cell reads "error" and Δ reads "---"; -1 in is -0.0254
  // m, shown as -0.03.
  EXPECT_EQ(lines(format_trajectory_comparison(bare, nullptr, UnitSystem::Metric)), failed);
  // A local path without points has no height to compare.
  const TrajectoryResult pointless;
  // A local result with no points gives "---" in both cells, not "error".
  EXPECT_EQ(lines(format_trajectory_comparison(bare, &pointless, UnitSystem::Metric))[5],
            "║     91.4 │    -0.03 │    ---   │    ---   ║");
}

}  // namespace
}  // namespace marvane
