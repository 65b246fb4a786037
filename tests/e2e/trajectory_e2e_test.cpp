// `marvane trajectory` run locally end to end: the console box with its
// point and sample tables, the JSON report and the three CSV shapes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// Most tests below use this metric shot at 800 m/s. Its mass of 10 g makes the muzzle energy 0.5 ×
// 0.010 × 800² = 3200 J.
const std::vector<std::string> kMetricShot = {"-u", "metric", "trajectory", "-v", "800", "-b", "0.5",
                                              "-m", "10",     "-d",         "7.62"};

bool has_line(const std::string& text, const std::string& line) {
  // Only whole lines are compared, so a line inside a longer line does not count.
  for (const std::string& l : lines(text)) {
    if (l == line) return true;
  }
  return false;
}

std::size_t count_prefix(const std::string& text, const std::string& prefix) {
  std::size_t n = 0;
  // rfind(prefix, 0) == 0 tests whether a line starts with the prefix.
  for (const std::string& l : lines(text)) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

TEST(TrajectoryE2e, JsonReportBelowTheGroundToTheRangeLimit) {
  RunResult r = run(with(kMetricShot, {"--ignore-ground-impact", "-o", "json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  ASSERT_EQ(r.out.back(), '\n');
  // 23 is exactly the length of the expected opening: the brace, a newline, two spaces, the quoted
  // key, the colon, a space, the quoted value, a comma and a newline.
  EXPECT_EQ(r.out.substr(0, 23), "{\n  \"units\": \"metric\",\n");

  // ordered_json keeps the keys in the order they are written, so the key list below checks the
  // printed order.
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(r.out);
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"units", "max_range", "max_height", "time_of_flight", "impact_velocity",
                                            "impact_energy", "stability_coefficient", "spin_drift", "trajectory"}));
  EXPECT_NEAR(doc["max_range"].get<double>(), 1000.0, 1e-6);
  EXPECT_NEAR(doc["time_of_flight"].get<double>(), 1.954, 0.001);
  EXPECT_NEAR(doc["impact_velocity"].get<double>(), 346.1, 0.2);
  // The height never exceeds the muzzle height, so the bullet never climbs above its start.
  EXPECT_NEAR(doc["max_height"].get<double>(), 1.5, 1e-9);  // the bore height
  EXPECT_GT(doc["stability_coefficient"].get<double>(), 0.0);
  // Spin drift is null when it was not switched on.
  EXPECT_TRUE(doc["spin_drift"].is_null());
  // Without --full the point list stays empty.
  EXPECT_TRUE(doc["trajectory"].empty());

  // --full fills the point list, downrange in "z".
  RunResult full = run(with(kMetricShot, {"--ignore-ground-impact", "-o", "json", "--full"}));
  ASSERT_EQ(full.status, 0);
  nlohmann::ordered_json points = nlohmann::ordered_json::parse(full.out)["trajectory"];
  ASSERT_GT(points.size(), 2u);
  EXPECT_EQ(points[0]["z"], 0.0);
  EXPECT_NEAR(points.back()["z"].get<double>(), 1000.0, 1e-6);
  // The last point sits 12.9 m below the line of departure at 1000 m.
  EXPECT_NEAR(points.back()["y"].get<double>(), -12.9, 0.1);
}

// A fixed-step run of thousands of points is written in many pieces; the
// text must still be exactly the two-space pretty print of its own tree.
TEST(TrajectoryE2e, LongFullJsonReportIsOnePrettyDocument) {
  // A fixed step of 0.0001 s over about 1.954 s of flight gives about 19,540 points, well above
  // the 3000 checked.
  RunResult r = run(with(kMetricShot, {"--use-rk4-fixed", "--time-step", "0.0001", "--full", "-o", "json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(r.out);
  // The output must match the library's two-space dump plus a final newline, byte for byte.
  EXPECT_EQ(r.out, doc.dump(2) + "\n");
  const nlohmann::ordered_json& points = doc["trajectory"];
  ASSERT_GT(points.size(), 3000u);
  EXPECT_EQ(points.front()["time"], 0.0);
  // The last point's time must agree with the reported time of flight.
  EXPECT_NEAR(points.back()["time"].get<double>(), doc["time_of_flight"].get<double>(), 1e-9);
  std::vector<std::string> keys;
  for (auto it = points.back().begin(); it != points.back().end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"time", "x", "y", "z", "velocity", "energy"}));
}

TEST(TrajectoryE2e, ConsoleBoxWithGivenTwist) {
  RunResult r = run({"trajectory", "-v", "2800", "-b", "0.475", "-m", "168", "-d", "0.308", "--twist-rate", "10",
                     "--enable-spin-drift"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  std::vector<std::string> out = lines(r.out);
  // At least 14 lines are needed before the box rows are read by index.
  ASSERT_GE(out.size(), 14u);
  EXPECT_EQ(out[0], "╔════════════════════════════════════════╗");
  EXPECT_EQ(out[1], "║         TRAJECTORY RESULTS             ║");
  // The label column has a fixed width, so the value always starts at the same column.
  EXPECT_EQ(out[3].substr(0, std::string("║ Max Range:         ").size()), "║ Max Range:         ");
  EXPECT_NE(out[3].find(" yd "), std::string::npos);
  EXPECT_NE(out[5].find(" s          ║"), std::string::npos);
  EXPECT_NE(out[6].find(" fps"), std::string::npos);
  EXPECT_NE(out[7].find(" ft-lb"), std::string::npos);
  EXPECT_TRUE(has_line(r.out, "║ Status:            STABLE              ║")) << r.out;
  EXPECT_TRUE(has_line(r.out, "║ Direction:            Right            ║")) << r.out;
  EXPECT_TRUE(has_line(r.out, "╚════════════════════════════════════════╝"));
  // With a twist rate given there is no assumed-twist note, and without --full there is no point
  // table.
  EXPECT_EQ(r.out.find("note: twist rate"), std::string::npos);
  EXPECT_EQ(r.out.find("Trajectory Points:"), std::string::npos);
}

TEST(TrajectoryE2e, AssumedTwistNoteFollowsTheBox) {
  RunResult r = run(with(kMetricShot, {"--ignore-ground-impact"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // Without a twist rate the status reads "assumed" rather than a verdict.
  EXPECT_TRUE(has_line(r.out, "║ Status:             assumed            ║"));
  EXPECT_TRUE(has_line(r.out, "note: twist rate not supplied; assumed 1:289.6mm for the stability/spin-drift "
                              "estimate — Sg shown is not an evaluated stability verdict."))
      << r.out;
  // The path ends below the ground at the range limit: no strike reported.
  EXPECT_EQ(r.out.find("struck ground"), std::string::npos) << r.out;
}

TEST(TrajectoryE2e, GroundStrikeLineWhenTheRunEndsAtTheGround) {
  // From the default 5 ft bore, the level shot meets the ground near 480 yd.
  const std::vector<std::string> kLevel = {"trajectory", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308"};
  // Each case gives the extra flags and whether a ground-strike line is expected.
  const struct {
    std::vector<std::string> more;
    bool strike;
  } cases[] = {
      {{"--max-range", "1000"}, true},
      {{"--max-range", "1000", "--use-rk4-fixed"}, true},
      {{"--max-range", "1000", "--use-euler"}, true},
      {{"--max-range", "300"}, false},
      {{"--max-range", "1000", "--ignore-ground-impact"}, false},
  };
  for (const auto& c : cases) {
    // The last flag tells the cases apart in failure messages.
    SCOPED_TRACE(c.more.back());
    const RunResult r = run(with(kLevel, c.more));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    if (!c.strike) {
      EXPECT_EQ(r.out.find("struck ground"), std::string::npos) << r.out;
      continue;
    }
    // The box's range and the strike name the same last point.
    ASSERT_GE(out.size(), 2u);
    // The strike line comes last, after a blank line.
    EXPECT_EQ(out[out.size() - 2], "");
    const std::string& strike = out.back();
    ASSERT_EQ(strike.rfind("Bullet struck ground at ", 0), 0u) << r.out;
    // stod reads the leading number and stops at " yd".
    const double yd = std::stod(strike.substr(std::string("Bullet struck ground at ").size()));
    EXPECT_EQ(strike.substr(strike.size() - 3), " yd");
    EXPECT_GT(yd, 400.0);
    EXPECT_LT(yd, 560.0);
    // The Max Range in the box must agree with the strike distance to within 0.5 yd.
    EXPECT_NEAR(std::stod(out[3].substr(std::string("║ Max Range:         ").size())), yd, 0.5) << out[3];
  }

  // Only the console report has the line.
  for (const char* format : {"json", "csv"}) {
    // The strike line is written only in the console output.
    const RunResult r = run(with(kLevel, {"--max-range", "1000", "-o", format}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("struck"), std::string::npos) << format;
  }
}

TEST(TrajectoryE2e, FullPointTableAndSampledTable) {
  RunResult r = run(with(kMetricShot, {"--ignore-ground-impact", "--full", "--sample-trajectory",
                                       "--sample-interval", "100"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r.out, "Trajectory Points:"));
  EXPECT_TRUE(has_line(r.out, "│ Time (s) │  X (m)   │  Y (m)   │ Vel(m/s) │Energy(J)  │"));
  // The first point shows time 0, the 1.50 m bore height, 800 m/s and 3200 J.
  EXPECT_TRUE(has_line(r.out, "│    0.000 │     0.00 │     1.50 │   800.00 │  3200.00 │"));
  EXPECT_TRUE(has_line(r.out, "Sampled Trajectory (every 100 m)"));
  EXPECT_TRUE(has_line(r.out, "│ Dist(m)  │ Drop(m)  │Drift(m)  │ Vel(m/s) │  Flags   │"));
  EXPECT_TRUE(has_line(r.out, "│      0.0 │     0.05 │     0.00 │    800.0 │ -        │"));
  // Eleven samples (0 to 1000 m) under their heading; the points above
  // thinned to one in every n / 20.
  std::size_t split = r.out.find("Sampled Trajectory");
  ASSERT_NE(split, std::string::npos);
  // The count is one heading row plus 11 samples, every 100 m from 0 to 1000.
  EXPECT_EQ(count_prefix(r.out.substr(split), "│ "), 1u + 11u);
  // Subtracting 1 removes the header row of the point table.
  std::size_t point_rows = count_prefix(r.out.substr(0, split), "│ ") - 1;
  EXPECT_GE(point_rows, 2u);
  EXPECT_LE(point_rows, 41u);
  // There are two tables, so two top borders.
  EXPECT_EQ(count_prefix(r.out, "┌"), 2u);
}

TEST(TrajectoryE2e, CsvShapes) {
  RunResult summary = run(with(kMetricShot, {"--ignore-ground-impact", "-o", "csv", "--sample-trajectory"}));
  ASSERT_EQ(summary.status, 0) << summary.err;
  std::vector<std::string> s = lines(summary.out);
  ASSERT_GE(s.size(), 7u);
  EXPECT_EQ(s[0], "metric,value,unit");
  // Range and height print with two decimals and time with four.
  EXPECT_EQ(s[1], "max_range,1000.00,m");
  EXPECT_EQ(s[2], "max_height,1.50,m");
  EXPECT_EQ(s[3], "time_of_flight,1.9544,s");
  EXPECT_EQ(s[4].rfind("impact_velocity,346.1", 0), 0u);
  EXPECT_EQ(s[5].substr(s[5].size() - 2), ",J");
  EXPECT_EQ(s[6].rfind("stability_coefficient,", 0), 0u);
  // The stability row has an empty unit, so it ends with a comma.
  EXPECT_EQ(s[6].back(), ',');

  RunResult samples =
      run(with(kMetricShot, {"--ignore-ground-impact", "-o", "csv", "--full", "--sample-trajectory"}));
  std::vector<std::string> k = lines(samples.out);
  // The 102 lines are the header plus 101 rows, one every 10 m from 0 to 1000.
  ASSERT_EQ(k.size(), 102u);  // header + 0, 10, ..., 1000 m
  EXPECT_EQ(k[0], "distance_m,drop_m,drift_m,velocity_m/s,energy_J,time_s");
  EXPECT_EQ(k[1], "0.00,0.05,0.00,800.00,3200.00,0.0000");
  EXPECT_EQ(k.back().rfind("1000.00,", 0), 0u);

  // No unit flag is given, so the CSV columns are in yd, fps and ft-lb.
  RunResult points = run({"trajectory", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308", "-o", "csv",
                          "--full"});
  std::vector<std::string> p = lines(points.out);
  ASSERT_GT(p.size(), 3u);
  EXPECT_EQ(p[0], "time_s,x_yd,y_yd,z_yd,velocity_fps,energy_ft-lb");
  // A 5 ft bore is 5 / 3 = 1.67 yd.
  EXPECT_EQ(p[1].rfind("0.0000,0.00,1.67,0.00,2800.00,", 0), 0u) << p[1];  // bore height 5 ft
}

TEST(TrajectoryE2e, WindSegmentMessagesOnStandardError) {
  RunResult r = run(with(kMetricShot, {"--ignore-ground-impact", "--wind-speed", "3", "--wind-segment",
                                       "5:90:950", "--wind-segment", "2:0:300"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // Coverage is set by the farthest segment end, 950 m, though the 300 m segment is given after
  // it.
  EXPECT_EQ(r.err,
            "note: --wind-segment overrides --wind-speed/--wind-direction (scalar wind ignored)\n"
            "warning: wind segments cover only 950 m of the 1000 m trajectory; wind is treated as zero beyond 950 m\n");

  // Wind segments together with wind shear are refused, and nothing is written to standard output.
  RunResult shear = run(with(kMetricShot, {"--wind-segment", "5:90:950", "--enable-wind-shear"}));
  EXPECT_EQ(shear.status, 1);
  EXPECT_TRUE(shear.out.empty());
  EXPECT_EQ(shear.err,
            "Error: \"--wind-segment cannot be combined with --enable-wind-shear (downrange segments + altitude "
            "shear is not yet a defined model)\"\n");

  // A segment with only two fields is refused.
  RunResult bad = run(with(kMetricShot, {"--wind-segment", "5:90"}));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "Error: \"invalid wind segment '5:90': expected SPEED:ANGLE:UNTIL_DISTANCE (three colon-separated "
            "numbers)\"\n");
}

}  // namespace
}  // namespace marvane::e2e
