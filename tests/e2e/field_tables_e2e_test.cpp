// come-ups, range-table and wind-card run as a program: their grids, the
// rows they read from the engine's path, their reports and refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;
using nlohmann::json;

// The load every field-table test shares: 2700 as -v, 0.475 as -b, 168 as -m, 0.308 as -d, and a
// zero at 100. Each field-table command is handed it after its own name, so one load feeds all
// three commands and their outputs can be compared row for row.
const std::vector<std::string> kLoad = {"-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308",
                                        "--zero-distance", "100"};

// Builds an argument list in this order: the subcommand name, the shared load, then the test's own
// flags. A flag given in `more` therefore comes after the load's flags.
std::vector<std::string> command(const std::string& name, const std::vector<std::string>& more = {}) {
  return with(with({name}, kLoad), more);
}

// Appends "-o json", requires exit status 0 and an empty stderr, then parses stdout. When stdout
// is empty it returns a null json instead of parsing. A failed run then shows up as a failed
// expectation rather than as a parse exception thrown out of the test.
json run_json(const std::vector<std::string>& args) {
  const RunResult r = run(with(args, {"-o", "json"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return r.out.empty() ? json() : json::parse(r.out);
}

// The default grid runs from 100 to 1200 yd in steps of 50: (1200 - 100) / 50 + 1 = 23 rows. The
// table, PDF, JSON and CSV reports are each checked against that count.
TEST(ComeUpsCommand, DefaultGridAndItsThreeReports) {
  const RunResult table = run(command("come-ups"));
  ASSERT_EQ(table.status, 0) << table.err;
  const auto t = lines(table.out);
  // Empty line, title, rule, header, rule, 23 rows (100 … 1200), rule.
  ASSERT_EQ(t.size(), 29u) << table.out;
  EXPECT_EQ(t[0], "");
  EXPECT_EQ(t[1], "Come-Up Table (zero: 100 yd, MIL)");
  // Index 5 is the first data row, after the empty line, title, rule, header and rule at indices 0
  // to 4. Index 27 = 5 + 22 is the 23rd row.
  EXPECT_EQ(t[5].rfind("│      100 │", 0), 0u) << t[5];
  EXPECT_NE(t[5].find("│    —     │"), std::string::npos);  // no come-up on the first row
  EXPECT_EQ(t[27].rfind("│     1200 │", 0), 0u) << t[27];
  // PDF output prints the same table.
  const RunResult pdf = run(command("come-ups", {"-o", "pdf"}));
  EXPECT_EQ(pdf.status, 0);
  EXPECT_EQ(pdf.out, table.out);

  // JSON and CSV give the first row's come-up as its drop.
  const json j = run_json(command("come-ups"));
  ASSERT_EQ(j["data"].size(), 23u);
  // The table shows a dash for the first come-up, but the structured outputs put a number there.
  // It equals the row's own drop, because there is no earlier row to count from.
  EXPECT_EQ(j["data"][0]["come_up"], j["data"][0]["drop"]);
  EXPECT_EQ(j["data"][0]["range"], 100.0);
  EXPECT_EQ(j["data"][22]["range"], 1200.0);
  EXPECT_EQ(j["zero_distance"], 100.0);
  EXPECT_EQ(j["distance_unit"], "yd");
  const RunResult csv = run(command("come-ups", {"-o", "csv"}));
  const auto c = lines(csv.out);
  // One header line plus the 23 grid rows.
  ASSERT_EQ(c.size(), 24u);
  EXPECT_EQ(c[0], "range_yd,drop_mil,come_up_mil,velocity_fps,energy_ft-lb,time_s");
  // Returns the index-th comma-separated field by skipping that many commas. For the last field
  // the second find returns npos, so substr takes the rest of the line; for example, index 2 of
  // "a,b,c" gives "c".
  const auto cell = [](const std::string& line, int index) {
    std::size_t begin = 0;
    for (int i = 0; i < index; ++i) begin = line.find(',', begin) + 1;
    return line.substr(begin, line.find(',', begin) - begin);
  };
  // Field 1 is drop_mil and field 2 is come_up_mil. On the first row they must print the same
  // text, which matches the JSON rule above.
  EXPECT_EQ(cell(c[1], 1), cell(c[1], 2));
}

// With --end 50 below the default start of 100 the grid is empty. That is not an error: exit
// status is 0, the table keeps its title, header and frame with no rows, CSV prints only its
// header, and JSON gives an empty data array.
TEST(ComeUpsCommand, EndBelowStartGivesTheFrameOnly) {
  const std::vector<std::string> below = command("come-ups", {"--end", "50"});
  const RunResult table = run(below);
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out,
            "\n"
            "Come-Up Table (zero: 100 yd, MIL)\n"
            "┌──────────┬──────────┬──────────┬──────────┬──────────┬──────────┐\n"
            "│Range (yd)│Drop (MIL)│Come-Up   │ Vel (fps)│Energy    │ Time (s) │\n"
            "├──────────┼──────────┼──────────┼──────────┼──────────┼──────────┤\n"
            "└──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘\n");
  EXPECT_EQ(run(with(below, {"-o", "csv"})).out, "range_yd,drop_mil,come_up_mil,velocity_fps,energy_ft-lb,time_s\n");
  const json j = run_json(below);
  EXPECT_TRUE(j["data"].is_array());
  EXPECT_TRUE(j["data"].empty());
}

TEST(FieldTables, GridsThatCannotEndAreRefusedBeforeAnyRun) {
  // Builds "1,2,...,101": the loop adds 2 through 101 after the leading 1, so the list holds 101
  // wind speeds.
  std::string hundred_and_one = "1";
  for (int speed = 2; speed <= 101; ++speed) hundred_and_one.append(",").append(std::to_string(speed));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Every case here fails on grid checks alone: a step that is zero, negative or NaN; a non-finite
  // start or end; or a grid whose rows or cells pass 100000. For example, 1000 rows times 101
  // speeds is 101000 cells, over the cap even though 1000 rows alone is not.
  const std::vector<Case> cases = {
      {command("come-ups", {"--step", "0"}), "Error: --step must be a finite number above 0; got 0\n"},
      {command("come-ups", {"--step=-50"}), "Error: --step must be a finite number above 0; got -50\n"},
      {command("come-ups", {"--step", "nan"}), "Error: --step must be a finite number above 0; got NaN\n"},
      {command("range-table", {"--start", "inf"}), "Error: --start must be a finite number; got inf\n"},
      {command("wind-card", {"--end", "NaN"}), "Error: --end must be a finite number; got NaN\n"},
      {command("come-ups", {"--end", "1e12", "--step", "1"}),
       "Error: --start 100, --end 1000000000000 and --step 1 give more than 100000 rows; use a larger --step\n"},
      // A wind card's cells, rows times speeds, have the same cap as its rows.
      {command("wind-card", {"--start", "1", "--end", "1000", "--step", "1", "--wind-speeds", hundred_and_one}),
       "Error: --start 1, --end 1000 and --step 1 give 1000 rows for 101 wind speeds, more than 100000 cells; use a "
       "larger --step or fewer --wind-speeds\n"},
      // The zero is never tried: an unreachable zero distance is not what is reported.
      {with({"range-table"}, {"-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308", "--zero-distance", "1e9",
                              "--step", "0"}),
       "Error: --step must be a finite number above 0; got 0\n"},
  };
  // A refusal must print nothing on stdout, exit with status 1, and put exactly the expected
  // single line on stderr.
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(FieldTables, MissingAndRefusedValues) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The order of checks shows in these cases. Required load values come before parsing of
  // --wind-speeds. Non-finite or out-of-range numbers are refused with the flag that supplied
  // them. An unreachable zero distance is reported only after all arguments are accepted, as an
  // error from the engine.
  const std::vector<Case> cases = {
      {{"come-ups", "--zero-distance", "100"}, "Error: --velocity is required (or use --profile)\n"},
      {{"range-table", "--zero-distance", "100", "-v", "2700", "-b", "0.4", "-m", "168"},
       "Error: --diameter is required (or use --profile)\n"},
      // The required values come before the speeds.
      {{"wind-card", "--zero-distance", "100", "--wind-speeds", "abc"},
       "Error: --velocity is required (or use --profile)\n"},
      {command("wind-card", {"--wind-speeds", "abc"}),
       "Error: --wind-speeds must contain at least one valid number (e.g., '5,10,15,20')\n"},
      {command("wind-card", {"--wind-speeds", ""}),
       "Error: --wind-speeds must contain at least one valid number (e.g., '5,10,15,20')\n"},
      // Values the engine cannot fly.
      {command("come-ups", {"--wind-speed", "nan"}),
       "Error: --wind-speed must be a finite number from -335.54 to 335.54 mph; got NaN\n"},
      {command("wind-card", {"--wind-speeds", "5,inf"}),
       "Error: --wind-speeds must be a finite number from -335.54 to 335.54 mph; got inf\n"},
      {{"range-table", "-v", "1e308", "-b", "0.4", "-m", "168", "-d", "0.308", "--zero-distance", "100"},
       "Error: velocity must be a finite number above 0 and at most 6000; got 1e+308 from --velocity\n"},
      {command("come-ups", {"--sight-height=-inf"}),
       "Error: sight height must be a finite number; got -inf from --sight-height\n"},
      {{"come-ups", "--zero-distance", "100", "--pressure", "5"},
       "Error: \"--pressure 5 inHg is out of range (expected ~8..33 inHg for imperial units)\"\n"},
      {{"come-ups", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308", "--zero-distance", "1e9"},
       "Error: MarvaneError { message: \"Cannot find zero angle: trajectory cannot reach target distance at any "
       "angle\" }\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// Both range tables use the default 10 mph wind. The default grid ends at 600 here: (600 - 100) /
// 50 + 1 = 11 rows. Direction 270 mirrors the default side, so each drift flips sign within a
// relative 1e-6, while the drop stays identical.
TEST(RangeTableCommand, WindSideFlipsTheDriftAndTheDropMatchesComeUps) {
  const json right = run_json(command("range-table", {"--end", "600"}));
  const json left = run_json(command("range-table", {"--end", "600", "--wind-direction", "270"}));
  const json come_ups = run_json(command("come-ups", {"--end", "600"}));
  ASSERT_EQ(right["data"].size(), 11u);
  ASSERT_EQ(come_ups["data"].size(), 11u);
  EXPECT_EQ(right["wind_speed"], 10.0);
  EXPECT_EQ(right["drop_unit"], "in");
  for (std::size_t i = 0; i < right["data"].size(); ++i) {
    const double r = right["data"][i]["wind_drift"];
    const double l = left["data"][i]["wind_drift"];
    EXPECT_LT(r, 0.0) << i;  // a wind from the right pushes the bullet left
    EXPECT_NEAR(l, -r, 1e-6 * std::fabs(r)) << i;
    // Exact equality, not a tolerance: the range table's drop adjustment and the come-up table's
    // drop must print the same number for the same row.
    EXPECT_EQ(right["data"][i]["drop_adj"], come_ups["data"][i]["drop"]) << i;
    EXPECT_EQ(right["data"][i]["drop"], left["data"][i]["drop"]) << i;
  }

  // A headwind is still titled a crosswind; metric shows mm.
  const RunResult head = run(command("range-table", {"--end", "200", "--wind-direction", "0", "--wind-speed", "4"}));
  EXPECT_EQ(lines(head.out)[1], "Range Table (zero: 100 yd, 4 mph crosswind)");
  EXPECT_EQ(run(command("range-table", {"--end", "200", "--wind-direction", "0", "--wind-speed", "4", "-o", "pdf"}))
                .out,
            head.out);
  // A metric run switches the CSV column units to m, mm, m/s and J. The angular columns stay in
  // mil.
  const RunResult metric = run({"-u", "metric", "range-table", "-v", "823", "-b", "0.475", "-m", "10.9", "-d",
                                "7.82", "--zero-distance", "100", "--end", "200", "-o", "csv"});
  EXPECT_EQ(lines(metric.out)[0], "range_m,drop_mm,drop_mil,wind_mm,wind_mil,velocity_m/s,energy_J,tof_s");
}

TEST(WindCardCommand, DefaultCardAndSpeedLists) {
  const RunResult table = run(command("wind-card"));
  ASSERT_EQ(table.status, 0) << table.err;
  const auto t = lines(table.out);
  // The lines are: empty line, title, rule, header, rule, 10 rows for the default 100 to 1000 yd
  // by 100, and a closing rule, giving 16.
  ASSERT_EQ(t.size(), 16u);  // 10 rows, 100 … 1000
  EXPECT_EQ(t[1], "Wind Card (zero: 100 yd, MIL, full-value crosswind)");
  EXPECT_EQ(t[3], "│Range (yd)│       5 mph │      10 mph │      15 mph │      20 mph │");
  EXPECT_EQ(run(command("wind-card", {"-o", "pdf"})).out, table.out);

  const json j = run_json(command("wind-card"));
  ASSERT_EQ(j["data"].size(), 10u);
  EXPECT_EQ(j["wind_speeds"], json({5.0, 10.0, 15.0, 20.0}));
  // Each JSON row holds "range" plus one wind_<speed> key per default speed, giving 5 keys. The 10
  // mph hold must be twice the 5 mph hold to within 2%.
  for (const json& row : j["data"]) {
    ASSERT_EQ(row.size(), 5u);
    const double five = row["wind_5"];
    const double ten = row["wind_10"];
    EXPECT_NEAR(ten, 2.0 * five, 0.02 * std::fabs(2.0 * five)) << row["range"];
  }

  struct Case {
    const char* speeds;
    json parsed;
    std::size_t row_keys;
  };
  // Speed-list parsing: empty items are dropped, spaces around numbers are allowed, and a repeated
  // speed keeps its place in the list. In a JSON row the repeats share one key, so "5,5" gives 2
  // keys (range and wind_5), while CSV prints the column twice under the same header.
  const Case cases[] = {
      {"5,,10", {5.0, 10.0}, 3},
      {" 7 , 9", {7.0, 9.0}, 3},
      {"5,5", {5.0, 5.0}, 2},  // two columns, one key
  };
  for (const Case& c : cases) {
    const json card = run_json(command("wind-card", {"--wind-speeds", c.speeds, "--end", "300"}));
    EXPECT_EQ(card["wind_speeds"], c.parsed) << c.speeds;
    EXPECT_EQ(card["data"][0].size(), c.row_keys) << c.speeds;
  }
  const RunResult twice = run(command("wind-card", {"--wind-speeds", "5,5", "--end", "300", "-o", "csv"}));
  EXPECT_EQ(lines(twice.out)[0], "range_yd,wind_5_mph,wind_5_mph");
}

// A start of 0 gives a row at the muzzle where every hold is exactly 0. The grid 0 to 500 by 100
// has 6 rows. At 500 yd each MOA hold divided by its MIL hold must stay within 1e-9 of 3.438.
TEST(WindCardCommand, AnglesInBothUnitsAndTheMuzzleRow) {
  const json mil = run_json(command("wind-card", {"--start", "0", "--end", "500"}));
  const json moa = run_json(command("wind-card", {"--start", "0", "--end", "500", "--adjustment-unit", "moa"}));
  ASSERT_EQ(mil["data"].size(), 6u);
  EXPECT_EQ(moa["adjustment_unit"], "MOA");
  for (const char* key : {"wind_5", "wind_10", "wind_15", "wind_20"}) {
    EXPECT_EQ(mil["data"][0][key], 0.0) << key;  // the row at 0
    const double ratio = moa["data"][5][key].get<double>() / mil["data"][5][key].get<double>();
    EXPECT_NEAR(ratio, 3.438, 1e-9) << key;
  }
}

// The first cell of each row, as the range each format prints: table rows
// (also the PDF fallback) start with the range between two │, CSV rows after
// the header with it, JSON rows hold it under "range".
std::vector<double> printed_ranges(const std::string& out, const std::string& format) {
  std::vector<double> ranges;
  // A JSON report already holds each range as a number, so the ranges are read straight from the
  // data rows.
  if (format == "json") {
    const json report = json::parse(out);
    for (const json& row : report["data"]) ranges.push_back(row["range"]);
    return ranges;
  }
  // "│" is a multi-byte UTF-8 character, so offsets step by bar.size() rather than by 1.
  const std::string bar = "│";
  const auto text = lines(out);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string cell;
    if (format == "csv") {
      if (i == 0) continue;
      cell = text[i].substr(0, text[i].find(','));
    } else {
      // Only table lines that begin with a bar are considered; titles and rules are skipped. For
      // "│      100 │" the cell is the text between the first two bars. After trailing blanks are
      // trimmed it is "      100", and strtod skips the leading blanks to give 100.
      if (text[i].rfind(bar, 0) != 0) continue;
      cell = text[i].substr(bar.size(), text[i].find(bar, bar.size()) - bar.size());
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
    }
    char* end = nullptr;
    const double value = std::strtod(cell.c_str(), &end);
    // Only a cell that parses in full counts as a range. "Range (yd)" stops strtod at once, and an
    // empty cell leaves end at the start, so neither is added.
    if (end != cell.c_str() && *end == '\0') ranges.push_back(value);  // the header cells are no numbers
  }
  return ranges;
}

// The load is 1070 fps with a 0.135 BC, zeroed at 50, on a grid from 950 to 1200 by 50. Every
// command in every format must print only 950 and 1000.
TEST(FieldTables, NoRowsPastTheEndOfTheFlight) {
  // A light, slow bullet that reaches the ground just past 1000 yd: rows at
  // 1050 and beyond would repeat the 1000-yd sample (a come-up of 0, a wind
  // hold seen over the wrong range).
  const std::vector<std::string> short_load = {"-v", "1070", "-b", "0.135", "-m", "40", "-d", "0.223",
                                               "--zero-distance", "50", "--start", "950", "--end", "1200",
                                               "--step", "50"};
  for (const char* name : {"come-ups", "range-table", "wind-card"}) {
    for (const char* format : {"table", "json", "csv", "pdf"}) {
      const RunResult r = run(with(with({name}, short_load), {"-o", format}));
      ASSERT_EQ(r.status, 0) << name << " " << format << ": " << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(printed_ranges(r.out, format), (std::vector<double>{950, 1000})) << name << " " << format << "\n"
                                                                                  << r.out;
    }
  }
  // The last row the run reaches keeps its real values.
  const json card = run_json(with({"wind-card"}, short_load));
  ASSERT_EQ(card["data"].size(), 2u);
  for (const char* key : {"wind_5", "wind_10", "wind_15", "wind_20"}) EXPECT_LT(card["data"][1][key], 0.0) << key;
}

// The cells of a CSV line or of a table row (between its │).
std::vector<std::string> cells_of(const std::string& line, const std::string& format) {
  // CSV is split on commas starting at 0. A table row is split on bars starting after the first
  // bar, so its closing bar leaves one empty last cell: "│ a │ b │" gives " a ", " b " and "".
  const std::string sep = format == "csv" ? "," : "│";
  std::vector<std::string> cells;
  std::size_t begin = format == "csv" ? 0 : sep.size();
  for (;;) {
    const std::size_t end = line.find(sep, begin);
    cells.push_back(line.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) break;
    begin = end + sep.size();
  }
  return cells;
}

// The printed rows of a report by their range: the cells of each CSV or
// table row, the members of each JSON row; the come-up, which counts from
// the row before, left out.
std::vector<json> rows_by_range(const std::string& out, const std::string& format) {
  std::vector<json> rows;
  if (format == "json") {
    const json doc = json::parse(out);
    // The row is taken by value, so erasing come_up does not change the parsed document.
    for (json row : doc["data"]) {
      row.erase("come_up");
      rows.push_back(row);
    }
    return rows;
  }
  const auto text = lines(out);
  const std::vector<double> ranges = printed_ranges(out, format);
  std::size_t next = 0;
  for (std::size_t i = format == "csv" ? 1 : 0; i < text.size() && next < ranges.size(); ++i) {
    if (format != "csv" && text[i].rfind("│", 0) != 0) continue;
    std::vector<std::string> cells = cells_of(text[i], format);
    char* end = nullptr;
    const std::string first = cells[0];
    // This only checks that the first cell begins with a number. The range value itself comes from
    // printed_ranges.
    std::strtod(first.c_str(), &end);
    if (end == first.c_str()) continue;  // the table's header
    rows.push_back({{"range", ranges[next++]}, {"cells", cells}});
  }
  return rows;
}

TEST(FieldTables, RowsOffTheStepShowTheValuesAtTheirOwnRange) {
  // Each off-step grid is checked against a finer grid from a start on a
  // multiple of its step that passes through the same ranges: the same row
  // must print the same values. The grid's end is the same, so the flights are.
  struct Case {
    std::vector<std::string> load;
    std::vector<std::string> grid;
    std::vector<std::string> fine;
    std::vector<double> ranges;
  };
  const std::vector<std::string> imperial = with(kLoad, {"--sight-height", "1.75"});
  const std::vector<std::string> metric = {"-u", "metric", "-v", "823", "-b", "0.475", "-m", "10.9", "-d", "7.82",
                                           "--zero-distance", "100"};
  // Each fine grid starts on a multiple of its step and passes through every coarse range. For
  // example, 25 to 425 by 25 holds 75, 125, ..., 425, so each coarse row has a fine row at the
  // same range to compare with.
  const std::vector<Case> cases = {
      // The last row, 900, is reached: the flight goes on to 990 yd.
      {imperial, {"--start", "100", "--end", "900", "--step", "200"},
       {"--start", "100", "--end", "900", "--step", "100"}, {100, 300, 500, 700, 900}},
      {kLoad, {"--start", "75", "--end", "425", "--step", "50"}, {"--start", "25", "--end", "425", "--step", "25"},
       {75, 125, 175, 225, 275, 325, 375, 425}},
      {metric, {"--start", "50", "--end", "950", "--step", "300"}, {"--start", "50", "--end", "950", "--step", "50"},
       {50, 350, 650, 950}},
  };
  for (const Case& c : cases) {
    for (const char* name : {"come-ups", "range-table", "wind-card"}) {
      for (const std::string format : {"table", "csv", "json"}) {
        const RunResult coarse = run(with(with(with({name}, c.load), c.grid), {"-o", format}));
        const RunResult fine = run(with(with(with({name}, c.load), c.fine), {"-o", format}));
        ASSERT_EQ(coarse.status, 0) << coarse.err;
        ASSERT_EQ(fine.status, 0) << fine.err;
        // grid[1] is the start value and grid[5] the step value, giving a label such as "100 by
        // 200".
        const std::string what = std::string(name) + " " + format + " " + c.grid[1] + " by " + c.grid[5];
        ASSERT_EQ(printed_ranges(coarse.out, format), c.ranges) << what << "\n" << coarse.out;
        std::vector<json> want = rows_by_range(fine.out, format);
        for (json row : rows_by_range(coarse.out, format)) {
          const auto same =
              std::find_if(want.begin(), want.end(), [&](const json& w) { return w["range"] == row["range"]; });
          ASSERT_NE(same, want.end()) << what << " " << row["range"];
          // In table and CSV rows cell 2 is the come-up. On the coarse grid it counts back one
          // coarse step, 200 yd in the first case, but on the fine grid only 100. That cell is
          // dropped from both sides before they are compared.
          if (std::string(name) == "come-ups" && format != "json") {
            row["cells"].erase(2);  // the come-up counts from the row before
            (*same)["cells"].erase(2);
          }
          EXPECT_EQ(row, *same) << what;
        }
      }
    }
  }
  // The review's load: the 500 yd row of the 200 yd grid shows the 500 yd drop,
  // and each come-up counts from the row printed before it.
  const RunResult csv = run(with(with({"come-ups"}, imperial), {"--start", "100", "--end", "900", "--step", "200",
                                                                 "-o", "csv"}));
  // Index 0 is the header, then rows 100, 300 and 500, so index 3 is the 500 yd row. Its drop cell
  // must read 3.233.
  EXPECT_EQ(cells_of(lines(csv.out)[3], "csv")[0], "500");
  EXPECT_EQ(cells_of(lines(csv.out)[3], "csv")[1], "3.233");
  const json j = run_json(with(with({"come-ups"}, imperial), {"--start", "100", "--end", "900", "--step", "200"}));
  // For each printed row after the first, the come-up must equal its drop minus the previous
  // printed row's drop, to within DOUBLE_EQ's few ulps.
  for (std::size_t i = 1; i < j["data"].size(); ++i) {
    EXPECT_DOUBLE_EQ(j["data"][i]["come_up"].get<double>(),
                     j["data"][i]["drop"].get<double>() - j["data"][i - 1]["drop"].get<double>());
  }
}

// The grid asks for 100 to 5000 yd. At 5 mph alone the card's last row is 1100, so the rows stop
// at the last range any listed speed reaches, not at --end.
TEST(WindCardCommand, ARowStaysWhileAnySpeedReachesItWithAnEmptyCellForTheRest) {
  // At 300 mph the flight ends before 1100 yd; at 5 mph it reaches it.
  const std::vector<std::string> card = {"wind-card", "-v", "900", "-b", "0.3", "-m", "140", "-d", "0.264",
                                         "--zero-distance", "50", "--start", "100", "--end", "5000", "--step", "100"};
  const RunResult five = run(with(card, {"--wind-speeds", "5", "-o", "csv"}));
  ASSERT_EQ(five.status, 0) << five.err;
  ASSERT_EQ(lines(five.out).back(), "1100,-2.4");

  const RunResult csv = run(with(card, {"--wind-speeds", "5,300", "-o", "csv"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto c = lines(csv.out);
  // Header plus 11 rows, 100 to 1100 by 100. At 1000 both speeds print a hold, but at 1100 the 300
  // mph cell is empty.
  ASSERT_EQ(c.size(), 12u);  // header, 100 … 1100
  EXPECT_EQ(c[10].rfind("1000,-2.2,-", 0), 0u) << c[10];
  EXPECT_EQ(c[11], "1100,-2.4,");

  const RunResult table = run(with(card, {"--wind-speeds", "5,300"}));
  ASSERT_EQ(table.status, 0) << table.err;
  const auto t = lines(table.out);
  // The second-to-last table line is the 1100 yd row, just above the closing rule. In it the 300
  // mph column shows a dash.
  EXPECT_EQ(t[t.size() - 2], "│     1100 │     -2.4 │    —     │");
  EXPECT_EQ(run(with(card, {"--wind-speeds", "5,300", "-o", "pdf"})).out, table.out);

  const json j = run_json(with(card, {"--wind-speeds", "5,300"}));
  ASSERT_EQ(j["data"].size(), 11u);
  const json& last = j["data"][10];
  EXPECT_EQ(last["range"], 1100.0);
  // In JSON the missing hold is null. The 5 mph value in that row must match a card made with 5
  // mph alone, so the extra speed changes nothing in the other column.
  EXPECT_TRUE(last["wind_300"].is_null());
  const json alone = run_json(with(card, {"--wind-speeds", "5"}));
  EXPECT_EQ(last["wind_5"], alone["data"][10]["wind_5"]);
  EXPECT_TRUE(j["data"][9]["wind_300"].is_number());
  // In the other order the empty cell comes first.
  const RunResult swapped = run(with(card, {"--wind-speeds", "300,5", "-o", "csv"}));
  EXPECT_EQ(lines(swapped.out).back(), "1100,,-2.4");
}

TEST(FieldTables, SavedProfileInItsOwnUnits) {
  // A temporary home directory keeps the saved profile away from the user's real profiles.
  TempDir home;
  // The load in metric units, saved as a metric G7 profile.
  ASSERT_EQ(run_with_home(home, {"-u", "metric", "profile", "save", "m", "-v", "822.96", "-b", "0.475", "-m",
                                 "10.88621688", "-d", "7.8232", "--sight-height", "50.8", "--drag-model", "g7"})
                .status,
            0);
  const json typed = run_json(command("come-ups", {"--end", "500", "--drag-model", "g7"}));
  // Without --velocity the profile's drag model wins over the flag.
  const RunResult from_profile = run_with_home(
      home, {"come-ups", "--profile", "m", "--zero-distance", "100", "--end", "500", "--drag-model", "g1", "-o",
             "json"});
  ASSERT_EQ(from_profile.status, 0) << from_profile.err;
  const json p = json::parse(from_profile.out);
  ASSERT_EQ(p["data"].size(), typed["data"].size());
  for (std::size_t i = 0; i < p["data"].size(); ++i) {
    EXPECT_NEAR(p["data"][i]["drop"].get<double>(), typed["data"][i]["drop"].get<double>(), 1e-6) << i;
    EXPECT_NEAR(p["data"][i]["velocity"].get<double>(), typed["data"][i]["velocity"].get<double>(), 1e-6) << i;
  }

  // Naming a profile that was never saved exits with status 1 and a single error line that names
  // it.
  const RunResult missing = run_with_home(home, {"wind-card", "--profile", "x", "--zero-distance", "100"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error: Profile 'x' not found. Use 'marvane profile list' to see available profiles.\n");
}

}  // namespace
}  // namespace marvane::e2e
