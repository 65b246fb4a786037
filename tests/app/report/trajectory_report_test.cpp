// The trajectory report's figures and its three forms, checked on small
// hand-made results so every branch of the layout is reached.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/report/console.hpp"
#include "app/report/json.hpp"
#include "app/report/trajectory_report.hpp"
#include "support/text_lines.hpp"
#include "support/trajectory_fixture.hpp"

namespace marvane {
namespace {

using test_support::figures;
using test_support::line_result;
using test_support::metric_config;

TEST(TrajectoryTable, FullBoxWithEveryOptionalSection) {
  // Turns on every optional section: Sg 2.0 with a given twist, 0.3 m spin drift, pitch damping, a
  // transonic Mach, angular motion and max yaw and precession.
  TrajectoryConfig c = metric_config();
  TrajectoryResult r = line_result(5, 1000.0, -12.0);
  // -0.1 gives MARGINAL; the loop below shows 0.01 as UNSTABLE, 0.0 as MARGINAL and -0.2 as
  // STABLE, so the thresholds lie between those values.
  r.min_pitch_damping = -0.1;
  r.transonic_mach = 1.05;
  r.angular_motion = AngularMotionState{0.001, 0.002, 0, 0, 0, 0.5};
  // The next box line repeats 0.01 rad in degrees: 0.01×180/π ≈ 0.57°.
  r.max_yaw_angle = 0.01;
  r.max_precession_angle = 0.02;
  const std::string expected =
      "╔════════════════════════════════════════╗\n"
      "║         TRAJECTORY RESULTS             ║\n"
      "╠════════════════════════════════════════╣\n"
      "║ Max Range:          1000.00 m         ║\n"
      "║ Max Height:            1.00 m         ║\n"
      "║ Time of Flight:       2.000 s          ║\n"
      "║ Impact Velocity:     400.00 m/s       ║\n"
      "║ Impact Energy:       800.00 J         ║\n"
      "╠════════════════════════════════════════╣\n"
      "║ Stability (SG):        2.00            ║\n"
      "║ Status:            STABLE              ║\n"
      "╠════════════════════════════════════════╣\n"
      "║ Spin Drift:            0.30 m         ║\n"
      "║ Direction:            Right            ║\n"
      "╠════════════════════════════════════════╣\n"
      "║ Min Pitch Damping:   -0.100            ║\n"
      "║ Transonic Status:  MARGINAL            ║\n"
      "║ Entered at Mach:       1.05            ║\n"
      "╠════════════════════════════════════════╣\n"
      "║       Angular Motion Analysis          ║\n"
      "╠════════════════════════════════════════╣\n"
      "║ Final Pitch Angle:   0.0010 rad        ║\n"
      "║ Final Yaw Angle:     0.0020 rad        ║\n"
      "║ Max Yaw Angle:       0.0100 rad        ║\n"
      "║                   (    0.57°)          ║\n"
      "║ Max Precession:      0.0200 rad        ║\n"
      "║ Nutation Phase:      0.5000 rad        ║\n"
      "╚════════════════════════════════════════╝\n";
  EXPECT_EQ(format_trajectory_table(c, r, figures(2.0, true, 0.3)), expected);

  // Pitch-damping verdicts around their limits.
  for (auto [value, status] : {std::pair<double, std::string>{0.01, "UNSTABLE"}, {0.0, "MARGINAL"}, {-0.2, "STABLE  "}}) {
    TrajectoryResult k = line_result(3, 100.0, 0.5);
    k.min_pitch_damping = value;
    std::vector<std::string> lines = test_support::lines(format_trajectory_table(c, k, figures(0.0, true)));
    EXPECT_TRUE(test_support::has_line(lines, "║ Transonic Status:  " + status + "            ║")) << value;
    EXPECT_EQ(format_trajectory_table(c, k, figures(0.0, true)).find("Entered at Mach"), std::string::npos);
  }
}

TEST(TrajectoryTable, TimeCapReplacesTheImpactLines) {
  TrajectoryConfig c = metric_config();
  TrajectoryResult r = line_result(3, 400.0, -50.0);
  TrajectoryFigures f = figures(0.0, true);
  // With time_cap set, final velocity, time at cap and a no-impact line replace Time of Flight and
  // the impact lines, and a blank line and an explanation follow the box.
  f.time_cap = true;
  std::vector<std::string> lines = test_support::lines(format_trajectory_table(c, r, f));
  EXPECT_TRUE(test_support::has_line(lines, "║ Final Velocity:      400.00 m/s       ║"));
  EXPECT_TRUE(test_support::has_line(lines, "║ Time at Cap:          2.000 s          ║"));
  EXPECT_TRUE(test_support::has_line(lines, "║ Impact:            No impact (cap)     ║"));
  EXPECT_FALSE(test_support::has_line(lines, "║ Time of Flight:       2.000 s          ║"));
  EXPECT_EQ(lines.back(),
            "No impact: integration reached the 100 s time cap (use a shorter --max-range or remove "
            "--ignore-ground-impact).");
  EXPECT_EQ(lines[lines.size() - 2], "");
}

TEST(TrajectoryTable, StabilityStatusAndAssumedTwistNote) {
  struct Case {
    double sg;
    bool given;
    UnitSystem units;
    double twist;
    std::string status;
    std::string note;  // empty: no note
  };
  // With twist given, Sg of 1.5 or more is STABLE, 1.0 up to below 1.5 MARGINAL and below 1.0
  // UNSTABLE; without twist the status is " assumed" at any Sg and a note names the twist, 12 in
  // printed as 1:304.8mm (12×25.4) in metric.
  const Case cases[] = {
      {1.5, true, UnitSystem::Imperial, 10.0, "STABLE  ", ""},
      {1.4999, true, UnitSystem::Imperial, 10.0, "MARGINAL", ""},
      {1.0, true, UnitSystem::Metric, 10.0, "MARGINAL", ""},
      {0.99, true, UnitSystem::Metric, 10.0, "UNSTABLE", ""},
      {0.5, false, UnitSystem::Imperial, 12.0, " assumed", "1:12.0\""},
      {2.5, false, UnitSystem::Metric, 12.0, " assumed", "1:304.8mm"},
  };
  for (const Case& k : cases) {
    TrajectoryConfig c = metric_config();
    c.units = k.units;
    TrajectoryFigures f = figures(k.sg, k.given);
    f.twist = k.twist;
    std::vector<std::string> lines = test_support::lines(format_trajectory_table(c, line_result(3, 300.0, 0.5), f));
    EXPECT_TRUE(test_support::has_line(lines, "║ Status:            " + k.status + "            ║")) << k.sg;
    std::string note = "note: twist rate not supplied; assumed " + k.note +
                       " for the stability/spin-drift estimate — Sg shown is not an evaluated stability verdict.";
    EXPECT_EQ(test_support::has_line(lines, note), !k.note.empty()) << k.sg;
  }
  // No stability lines and no note at all when Sg is 0.
  std::string text = format_trajectory_table(metric_config(), line_result(3, 300.0, 0.5), figures(0.0, false));
  EXPECT_EQ(text.find("Stability"), std::string::npos);
  EXPECT_EQ(text.find("note:"), std::string::npos);
}

TEST(TrajectoryTable, SpinDriftShowsMagnitudeAndSideInYards) {
  TrajectoryConfig c = metric_config();
  c.units = UnitSystem::Imperial;
  // -0.9144 m is 1 yd to the left: the box shows the size and takes the side from the sign; 0.0001
  // m is small enough that the spin-drift lines are left out.
  std::string left = format_trajectory_table(c, line_result(3, 300.0, 0.5), figures(2.0, true, -0.9144));
  EXPECT_NE(left.find("║ Spin Drift:            1.00 yd        ║\n║ Direction:             Left            ║"),
            std::string::npos);
  std::string tiny = format_trajectory_table(c, line_result(3, 300.0, 0.5), figures(2.0, true, 0.0001));
  EXPECT_EQ(tiny.find("Spin Drift"), std::string::npos);
}

TEST(TrajectoryTable, PointRowsAreThinnedToAboutTwenty) {
  TrajectoryConfig c = metric_config();
  c.full = true;
  // 21, 40 and 41 points each give 21 rows and 5 points give 5, and in each case the last point is
  // among the rows.
  for (auto [n, rows] : {std::pair<std::size_t, std::size_t>{21, 21}, {40, 21}, {41, 21}, {5, 5}}) {
    std::vector<std::string> lines = test_support::lines(format_trajectory_table(c, line_result(n, 1000.0, -12.0), figures(0, true)));
    std::size_t count = 0;
    bool last_seen = false;
    for (const auto& l : lines) {
      // Data rows start with "│ "; the header also does, and is left out by its "Time" text.
      if (l.rfind("│ ", 0) == 0 && l.find("Time") == std::string::npos) ++count;
      // The last point of line_result(n, 1000, -12): 2 s, 1000 m downrange, -12 m high, 400 m/s,
      // 800 J.
      if (l == "│    2.000 │  1000.00 │   -12.00 │   400.00 │   800.00 │") last_seen = true;
    }
    EXPECT_EQ(count, rows) << n;
    EXPECT_TRUE(last_seen) << n;
  }
  // Three points still print the title, frame and header; the header labels follow the unit system
  // while time stays in seconds.
  std::vector<std::string> lines = test_support::lines(format_trajectory_table(c, line_result(3, 1.0, 1.0), figures(0, true)));
  EXPECT_TRUE(test_support::has_line(lines, "Trajectory Points:"));
  EXPECT_TRUE(test_support::has_line(lines, "┌──────────┬──────────┬──────────┬──────────┬──────────┐"));
  EXPECT_TRUE(test_support::has_line(lines, "│ Time (s) │  X (m)   │  Y (m)   │ Vel(m/s) │Energy(J)  │"));
  c.units = UnitSystem::Imperial;
  lines = test_support::lines(format_trajectory_table(c, line_result(3, 1.0, 1.0), figures(0, true)));
  EXPECT_TRUE(test_support::has_line(lines, "│ Time (s) │  X (yd)  │  Y (yd)  │ Vel(fps) │Energy(ft-lb)│"));
}

TEST(TrajectoryTable, SampleRowsWithFlags) {
  TrajectoryConfig c = metric_config();
  c.units = UnitSystem::Imperial;
  // The sample interval is in metres: 91.44 m is printed as every 100 yd.
  c.sample_interval = 91.44;
  TrajectoryResult r = line_result(3, 200.0, 0.5);
  // Each sample is flags, distance, drop, drift, velocity, energy and time in SI: 91.44 m reads
  // 100.0 yd, -0.0254 m -1.00 in, 0.00254 m 0.10 in, 228.6 m/s 750.0 fps.
  r.sampled_points = std::vector<TrajectorySample>{
      {{}, 0.0, 0.0254, 0.0, 243.84, 3000.0, 0.0},
      {{SampleFlag::ZeroCrossing, SampleFlag::Apex}, 91.44, -0.0254, 0.00254, 228.6, 2500.0, 0.4},
  };
  std::vector<std::string> lines = test_support::lines(format_trajectory_table(c, r, figures(0, true)));
  EXPECT_TRUE(test_support::has_line(lines, "Sampled Trajectory (every 100 yd)"));
  EXPECT_TRUE(test_support::has_line(lines, "│ Dist(yd) │ Drop(in) │Drift(in) │ Vel(fps) │  Flags   │"));
  EXPECT_TRUE(test_support::has_line(lines, "│      0.0 │     1.00 │     0.00 │    800.0 │ -        │"));
  // No flags print "-"; several flags are joined by commas.
  EXPECT_TRUE(test_support::has_line(lines, "│    100.0 │    -1.00 │     0.10 │    750.0 │ Zero,Apex │"));
}

TEST(TrajectoryJson, KeysInOrderNullsAndSwappedAxes) {
  TrajectoryConfig c = metric_config();
  TrajectoryResult r = line_result(2, 100.0, 0.0);
  // Without full, the trajectory array is empty, and with Sg 0 stability and spin drift are null,
  // not left out.
  auto doc = to_json(make_trajectory_report(c, r, figures(0.0, true)));
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"units", "max_range", "max_height", "time_of_flight", "impact_velocity",
                                            "impact_energy", "stability_coefficient", "spin_drift", "trajectory"}));
  EXPECT_TRUE(doc["stability_coefficient"].is_null());
  EXPECT_TRUE(doc["spin_drift"].is_null());
  EXPECT_TRUE(doc["trajectory"].empty());

  c.full = true;
  c.units = UnitSystem::Imperial;
  // Angular motion and pitch damping add their keys just before trajectory; keys stay in the order
  // the report adds them, not sorted.
  r.angular_motion = AngularMotionState{0.1, 0.2, 0, 0, 0, 0};
  r.min_pitch_damping = -0.5;
  doc = to_json(make_trajectory_report(c, r, figures(1.7, true, -0.5)));
  keys.clear();
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"units", "max_range", "max_height", "time_of_flight", "impact_velocity",
                                            "impact_energy", "stability_coefficient", "spin_drift",
                                            "min_pitch_damping", "final_pitch_angle", "final_yaw_angle",
                                            "trajectory"}));
  EXPECT_EQ(doc["units"], "imperial");
  // Imperial spin drift is in yards: -0.5 m / 0.9144.
  EXPECT_DOUBLE_EQ(doc["spin_drift"].get<double>(), -0.5 / 0.9144);
  ASSERT_EQ(doc["trajectory"].size(), 2u);
  const auto& p = doc["trajectory"][1];
  std::vector<std::string> point_keys;
  for (auto it = p.begin(); it != p.end(); ++it) point_keys.push_back(it.key());
  // Lateral position is written as x and downrange as z, both in yards, and energy J×0.737562
  // gives ft-lb.
  EXPECT_EQ(point_keys, (std::vector<std::string>{"time", "x", "y", "z", "velocity", "energy"}));
  EXPECT_DOUBLE_EQ(p["x"].get<double>(), 0.1 / 0.9144);    // lateral
  EXPECT_DOUBLE_EQ(p["z"].get<double>(), 100.0 / 0.9144);  // downrange
  EXPECT_DOUBLE_EQ(p["velocity"].get<double>(), 400.0 / 0.3048);
  EXPECT_DOUBLE_EQ(p["energy"].get<double>(), 800.0 * 0.737562);
}

// The streamed report must be byte for byte the pretty-printed tree of the
// whole report, whatever its shape: without points, with none, one, or
// enough to span several written blocks, with non-finite values and with
// every optional key.
TEST(TrajectoryJson, StreamedTextEqualsTheWholeTree) {
  struct Case {
    const char* name;
    bool full;
    UnitSystem units;
    std::size_t points;  // 0: no points at all
    bool extras;
  };
  const Case cases[] = {
      {"summary only", false, UnitSystem::Metric, 5, false},
      {"full without points", true, UnitSystem::Metric, 0, false},
      {"one point", true, UnitSystem::Imperial, 1, true},
      {"a few points", true, UnitSystem::Metric, 3, true},
      {"many blocks", true, UnitSystem::Imperial, 4000, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TrajectoryConfig c = metric_config();
    c.full = k.full;
    c.units = k.units;
    // A default TrajectoryResult has no points at all, which is the "full without points" case.
    TrajectoryResult r = k.points > 0 ? line_result(k.points, 1234.5, -7.25) : TrajectoryResult{};
    TrajectoryFigures f = figures(0.0, true);
    if (k.extras) {
      f = figures(1.7, true, 0.25);
      r.min_pitch_damping = -0.5;
      r.transonic_mach = 1.2;
      r.max_yaw_angle = 0.01;
      // Infinity and NaN must come out the same in both outputs, whatever text the tree writer
      // gives them.
      r.max_precession_angle = std::numeric_limits<double>::infinity();
      r.angular_motion = AngularMotionState{0.1, 0.2, 0, 0, 0, 0};
      r.points.back().velocity = std::numeric_limits<double>::quiet_NaN();
    }
    std::string streamed;
    std::size_t pieces = 0;
    // The callback may be called any number of times; the pieces are joined and counted.
    auto written = write_trajectory_json(c, r, f, [&](std::string_view text) {
      streamed += text;
      ++pieces;
    });
    ASSERT_TRUE(written.ok());
    auto whole = json_text(to_json(make_trajectory_report(c, r, f)));
    ASSERT_TRUE(whole.ok());
    // The streamed text ends with a newline that the tree text from json_text lacks.
    EXPECT_EQ(streamed, whole.value() + "\n");
    // 4000 points must arrive in more than two pieces, so the equality also holds across block
    // boundaries.
    if (k.points > 1000) {
      EXPECT_GT(pieces, 2u);
    }
  }
}

TEST(TrajectoryCsv, ThreeShapes) {
  TrajectoryConfig c = metric_config();
  TrajectoryResult r = line_result(2, 100.0, 0.0);
  r.sampled_points = std::vector<TrajectorySample>{{{}, 10.0, 0.05, -0.01, 790.0, 3120.5, 0.0125}};

  // Summary form: Sg 1.234 prints as 1.23 with no unit, and spin drift -0.00026 m rounds to four
  // places as -0.0003.
  EXPECT_EQ(format_trajectory_csv(c, r, figures(1.234, true, -0.00026)),
            "metric,value,unit\nmax_range,100.00,m\nmax_height,1.00,m\ntime_of_flight,2.0000,s\n"
            "impact_velocity,400.00,m/s\nimpact_energy,800.00,J\nstability_coefficient,1.23,\n"
            "spin_drift,-0.0003,m\n");
  // With Sg 0 the stability row is left out.
  EXPECT_EQ(format_trajectory_csv(c, r, figures(0.0, true, 0.0)).find("stability"), std::string::npos);

  c.full = true;
  // With full and samples present, the CSV is the sample table, one row per sample.
  EXPECT_EQ(format_trajectory_csv(c, r, figures(0.0, true)),
            "distance_m,drop_m,drift_m,velocity_m/s,energy_J,time_s\n10.00,0.05,-0.01,790.00,3120.50,0.0125\n");

  r.sampled_points.reset();
  c.units = UnitSystem::Imperial;
  // Without samples the full CSV lists the raw points, time first with all three axes; in imperial
  // the first point's 800 m/s and 3200 J read 2624.67 fps and 2360.20 ft-lb.
  EXPECT_EQ(format_trajectory_csv(c, r, figures(0.0, true)),
            "time_s,x_yd,y_yd,z_yd,velocity_fps,energy_ft-lb\n"
            "0.0000,0.00,1.09,0.00,2624.67,2360.20\n"
            "2.0000,0.11,0.00,109.36,1312.34,590.05\n");
}

}  // namespace
}  // namespace marvane
