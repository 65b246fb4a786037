// The trajectory report's figures and its three forms, checked on small
// hand-made results so every branch of the layout is reached.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/output.hpp"
#include "app/trajectory_run.hpp"
#include "common/number_text.hpp"

namespace marvane {
namespace {

// Cuts text at each newline. A final newline ends the loop without adding an empty entry, so
// lines.back() is the last printed line.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Matches whole lines exactly, so the padding and box characters in an expected line must agree
// character for character.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines) {
    if (l == line) return true;
  }
  return false;
}

// Metric baseline: 800 m/s, 10 g, 7.62 mm bore, 30 mm length and 1000 m range. Twist and the other
// options keep their defaults.
TrajectoryConfig metric_config() {
  TrajectoryConfig c;
  c.units = UnitSystem::Metric;
  c.velocity = 800.0;
  c.mass = 0.01;
  c.diameter = 0.00762;
  c.bullet_length = 0.03;
  c.max_range = 1000.0;
  return c;
}

// A straight-line result of n points ending at `end_x`, height falling to
// `end_y`.
TrajectoryResult line_result(std::size_t n, double end_x, double end_y) {
  TrajectoryResult r;
  for (std::size_t i = 0; i < n; ++i) {
    double f = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    r.points.push_back(TrajectoryPoint{2.0 * f, Vec3{end_x * f, 1.0 + (end_y - 1.0) * f, 0.1 * f},
                                       800.0 - 400.0 * f, 3200.0 - 2400.0 * f});
  }
  const TrajectoryPoint& last = r.points.back();
  // The summary figures copy the last point, except max_height, which is fixed at 1.0 m, the
  // starting height.
  r.max_range = last.position.x;
  r.max_height = 1.0;
  r.time_of_flight = last.time;
  r.impact_velocity = last.velocity;
  r.impact_energy = last.energy;
  return r;
}

// Twist is fixed at 12. Sg, whether the twist was supplied and the spin drift are the only inputs
// varied.
TrajectoryFigures figures(double sg, bool twist_given, double spin = 0.0) {
  TrajectoryFigures f;
  f.twist = 12.0;
  f.twist_given = twist_given;
  f.stability = sg;
  f.spin_drift = spin;
  return f;
}

// Every optional section appears once: stability, spin drift, transonic data with its entry Mach,
// and angular motion, which also gives the max yaw in degrees (0.01 rad is 0.57°).
TEST(TrajectoryTable, FullBoxWithEveryOptionalSection) {
  TrajectoryConfig c = metric_config();
  TrajectoryResult r = line_result(5, 1000.0, -12.0);
  r.min_pitch_damping = -0.1;
  r.transonic_mach = 1.05;
  r.angular_motion = AngularMotionState{0.001, 0.002, 0, 0, 0, 0.5};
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
  // A positive spin drift of 0.3 m reads Right, and Sg 2.0 reads STABLE.
  EXPECT_EQ(format_trajectory_table(c, r, figures(2.0, true, 0.3)), expected);

  // Pitch-damping verdicts around their limits.
  for (auto [value, status] : {std::pair<double, std::string>{0.01, "UNSTABLE"}, {0.0, "MARGINAL"}, {-0.2, "STABLE  "}}) {
    TrajectoryResult k = line_result(3, 100.0, 0.5);
    k.min_pitch_damping = value;
    std::vector<std::string> lines = split_lines(format_trajectory_table(c, k, figures(0.0, true)));
    EXPECT_TRUE(contains(lines, "║ Transonic Status:  " + status + "            ║")) << value;
    // Without transonic_mach, the entry Mach line is left out.
    EXPECT_EQ(format_trajectory_table(c, k, figures(0.0, true)).find("Entered at Mach"), std::string::npos);
  }
}

// A flagged time cap turns the impact lines into final-velocity and time-at-cap lines, and a blank
// line plus a no-impact note follow the box.
TEST(TrajectoryTable, TimeCapReplacesTheImpactLines) {
  TrajectoryConfig c = metric_config();
  TrajectoryResult r = line_result(3, 400.0, -50.0);
  TrajectoryFigures f = figures(0.0, true);
  f.time_cap = true;
  std::vector<std::string> lines = split_lines(format_trajectory_table(c, r, f));
  EXPECT_TRUE(contains(lines, "║ Final Velocity:      400.00 m/s       ║"));
  EXPECT_TRUE(contains(lines, "║ Time at Cap:          2.000 s          ║"));
  EXPECT_TRUE(contains(lines, "║ Impact:            No impact (cap)     ║"));
  EXPECT_FALSE(contains(lines, "║ Time of Flight:       2.000 s          ║"));
  EXPECT_EQ(lines.back(),
            "No impact: integration reached the 100 s time cap (use a shorter --max-range or remove "
            "--ignore-ground-impact).");
  EXPECT_EQ(lines[lines.size() - 2], "");
}

// With the twist given, Sg of 1.5 or more is STABLE, 1.0 up to 1.5 is MARGINAL and below 1.0 is
// UNSTABLE. With the twist assumed, the status reads " assumed" and a note names the twist used,
// in inches or as 12 × 25.4 = 304.8 mm.
TEST(TrajectoryTable, StabilityStatusAndAssumedTwistNote) {
  struct Case {
    double sg;
    bool given;
    UnitSystem units;
    double twist;
    std::string status;
    std::string note;  // empty: no note
  };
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
    std::vector<std::string> lines = split_lines(format_trajectory_table(c, line_result(3, 300.0, 0.5), f));
    EXPECT_TRUE(contains(lines, "║ Status:            " + k.status + "            ║")) << k.sg;
    std::string note = "note: twist rate not supplied; assumed " + k.note +
                       " for the stability/spin-drift estimate — Sg shown is not an evaluated stability verdict.";
    // The note must appear exactly when the case expects one.
    EXPECT_EQ(contains(lines, note), !k.note.empty()) << k.sg;
  }
  // No stability lines and no note at all when Sg is 0.
  std::string text = format_trajectory_table(metric_config(), line_result(3, 300.0, 0.5), figures(0.0, false));
  EXPECT_EQ(text.find("Stability"), std::string::npos);
  EXPECT_EQ(text.find("note:"), std::string::npos);
}

// -0.9144 m shows as a magnitude of 1.00 yd with the side Left. A drift of 0.0001 m is small
// enough that both spin-drift lines vanish.
TEST(TrajectoryTable, SpinDriftShowsMagnitudeAndSideInYards) {
  TrajectoryConfig c = metric_config();
  c.units = UnitSystem::Imperial;
  std::string left = format_trajectory_table(c, line_result(3, 300.0, 0.5), figures(2.0, true, -0.9144));
  EXPECT_NE(left.find("║ Spin Drift:            1.00 yd        ║\n║ Direction:             Left            ║"),
            std::string::npos);
  std::string tiny = format_trajectory_table(c, line_result(3, 300.0, 0.5), figures(2.0, true, 0.0001));
  EXPECT_EQ(tiny.find("Spin Drift"), std::string::npos);
}

// 21, 40 and 41 points all show 21 rows, while 5 points show all five, and the final point's row
// is always kept. Rows are counted as lines that start with the column bar, skipping the header.
TEST(TrajectoryTable, PointRowsAreThinnedToAboutTwenty) {
  TrajectoryConfig c = metric_config();
  c.full = true;
  for (auto [n, rows] : {std::pair<std::size_t, std::size_t>{21, 21}, {40, 21}, {41, 21}, {5, 5}}) {
    std::vector<std::string> lines = split_lines(format_trajectory_table(c, line_result(n, 1000.0, -12.0), figures(0, true)));
    std::size_t count = 0;
    bool last_seen = false;
    for (const auto& l : lines) {
      if (l.rfind("│ ", 0) == 0 && l.find("Time") == std::string::npos) ++count;
      if (l == "│    2.000 │  1000.00 │   -12.00 │   400.00 │   800.00 │") last_seen = true;
    }
    EXPECT_EQ(count, rows) << n;
    EXPECT_TRUE(last_seen) << n;
  }
  std::vector<std::string> lines = split_lines(format_trajectory_table(c, line_result(3, 1.0, 1.0), figures(0, true)));
  EXPECT_TRUE(contains(lines, "Trajectory Points:"));
  EXPECT_TRUE(contains(lines, "┌──────────┬──────────┬──────────┬──────────┬──────────┐"));
  EXPECT_TRUE(contains(lines, "│ Time (s) │  X (m)   │  Y (m)   │ Vel(m/s) │Energy(J)  │"));
  // Imperial headers switch to yd, fps and ft-lb, and the energy column widens to fit.
  c.units = UnitSystem::Imperial;
  lines = split_lines(format_trajectory_table(c, line_result(3, 1.0, 1.0), figures(0, true)));
  EXPECT_TRUE(contains(lines, "│ Time (s) │  X (yd)  │  Y (yd)  │ Vel(fps) │Energy(ft-lb)│"));
}

// Sample fields are flags, distance, drop, drift, velocity, energy and time, all metric, and the
// table converts them: 91.44 m is 100 yd, 0.0254 m is 1.00 in, 243.84 m/s is 800 fps and 228.6 m/s
// is 750 fps.
TEST(TrajectoryTable, SampleRowsWithFlags) {
  TrajectoryConfig c = metric_config();
  c.units = UnitSystem::Imperial;
  c.sample_interval = 91.44;
  TrajectoryResult r = line_result(3, 200.0, 0.5);
  r.sampled_points = std::vector<TrajectorySample>{
      {{}, 0.0, 0.0254, 0.0, 243.84, 3000.0, 0.0},
      {{SampleFlag::ZeroCrossing, SampleFlag::Apex}, 91.44, -0.0254, 0.00254, 228.6, 2500.0, 0.4},
  };
  std::vector<std::string> lines = split_lines(format_trajectory_table(c, r, figures(0, true)));
  EXPECT_TRUE(contains(lines, "Sampled Trajectory (every 100 yd)"));
  EXPECT_TRUE(contains(lines, "│ Dist(yd) │ Drop(in) │Drift(in) │ Vel(fps) │  Flags   │"));
  EXPECT_TRUE(contains(lines, "│      0.0 │     1.00 │     0.00 │    800.0 │ -        │"));
  // A sample without flags shows "-", and several flags are joined by commas.
  EXPECT_TRUE(contains(lines, "│    100.0 │    -1.00 │     0.10 │    750.0 │ Zero,Apex │"));
}

// ground_strike comes from trajectory_figures and decides whether the struck-ground line is
// printed after the box.
TEST(TrajectoryTable, GroundStrikeLineOnlyWhenTheGroundCounts) {
  TrajectoryConfig c = metric_config();
  TrajectoryResult below = line_result(3, 1000.0, -12.9);
  BallisticInputs inputs;
  // Ignoring the ground, a path that ends below it at the range limit has
  // struck nothing.
  c.ignore_ground_impact = true;
  TrajectoryFigures f = trajectory_figures(c, inputs, below, 12.0, true);
  EXPECT_FALSE(f.ground_strike);
  EXPECT_EQ(format_trajectory_table(c, below, f).find("struck"), std::string::npos);

  c.ignore_ground_impact = false;
  // A path ending 0.5 mm above the ground still counts as a strike when the ground matters. The
  // message gives the downrange distance, 450 m.
  TrajectoryResult grazing = line_result(3, 450.0, 0.0005);
  f = trajectory_figures(c, inputs, grazing, 12.0, true);
  EXPECT_TRUE(f.ground_strike);
  std::vector<std::string> lines = split_lines(format_trajectory_table(c, grazing, f));
  EXPECT_EQ(lines.back(), "Bullet struck ground at 450 m");
}

// The cap is reported only when the last time is near 100 s and the range stops short of
// max_range. 99.96 s at 500 m of 1000 m qualifies, 999 m is within 0.1 % of the limit, and 99.9 s
// is not close enough.
TEST(TrajectoryFigures, TimeCapNeedsTheCapTimeAndAShortRange) {
  TrajectoryConfig c = metric_config();
  BallisticInputs inputs;
  TrajectoryResult r = line_result(2, 500.0, 10.0);
  r.points.back().time = 99.96;
  EXPECT_TRUE(trajectory_figures(c, inputs, r, 12.0, true).time_cap);
  r.max_range = 999.0;  // within 0.1 % of the limit: reached it
  EXPECT_FALSE(trajectory_figures(c, inputs, r, 12.0, true).time_cap);
  r.max_range = 500.0;
  r.points.back().time = 99.9;
  EXPECT_FALSE(trajectory_figures(c, inputs, r, 12.0, true).time_cap);
}

TEST(TrajectoryFigures, StabilityNeedsTwistAndLength) {
  TrajectoryConfig c = metric_config();
  c.velocity = 853.44;  // 2800 fps: the velocity term is 1
  BallisticInputs inputs = build_ballistic_inputs(c, 12.0);
  double sg = trajectory_stability(c, inputs, 12.0);
  // Miller's rule at standard air written out.
  double t = 12.0 * 0.0254 / c.diameter, d = c.diameter / 0.0254, l = c.bullet_length / c.diameter;
  double m = c.mass / 6.479891e-5;
  double expected = 30.0 * m / (t * t * d * d * d * l * (1 + l * l)) * std::pow(853.44 * 3.28084 / 2800.0, 1.0 / 3.0);
  EXPECT_NEAR(sg, expected, 1e-12);
  // A zero twist or a zero bullet length returns Sg 0.
  EXPECT_EQ(trajectory_stability(c, inputs, 0.0), 0.0);
  inputs.bullet_length = 0.0;
  EXPECT_EQ(trajectory_stability(c, inputs, 12.0), 0.0);

  // Without stability there is no spin-drift estimate, even when asked for.
  c.enable_spin_drift = true;
  // inputs still carries the zero bullet length, so Sg is 0 and spin drift stays 0 despite
  // enable_spin_drift.
  TrajectoryFigures f = trajectory_figures(c, inputs, line_result(3, 1000.0, -10.0), 12.0, true);
  EXPECT_EQ(f.stability, 0.0);
  EXPECT_EQ(f.spin_drift, 0.0);
}

TEST(TrajectoryFigures, SpinDriftFollowsTheTwistHand) {
  TrajectoryConfig c = metric_config();
  c.enable_spin_drift = true;
  BallisticInputs inputs = build_ballistic_inputs(c, 10.0);
  TrajectoryResult r = line_result(3, 1000.0, -10.0);
  TrajectoryFigures right = trajectory_figures(c, inputs, r, 10.0, true);
  c.twist_right = false;
  TrajectoryFigures left = trajectory_figures(c, inputs, r, 10.0, true);
  EXPECT_GT(right.spin_drift, 0.0001);
  // A left-hand twist gives exactly the negated drift of a right-hand one, and disabling spin
  // drift gives 0.
  EXPECT_EQ(left.spin_drift, -right.spin_drift);
  c.enable_spin_drift = false;
  EXPECT_EQ(trajectory_figures(c, inputs, r, 10.0, true).spin_drift, 0.0);
}

// A given twist_rate is returned as is. Otherwise a default is worked out from the bullet, about
// 11.40 in here. Zero, negative or NaN mass or velocity fall back to 12 in.
TEST(TrajectoryTwist, GivenOrAssumedByTheDefaultRule) {
  TrajectoryConfig c = metric_config();
  c.twist_rate = 8.0;
  EXPECT_EQ(trajectory_twist(c), 8.0);
  c.twist_rate.reset();
  EXPECT_NEAR(trajectory_twist(c), 11.403346722805527, 1e-9);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    TrajectoryConfig k = c;
    k.mass = bad;
    EXPECT_EQ(trajectory_twist(k), 12.0);
    k = c;
    k.velocity = bad;
    EXPECT_EQ(trajectory_twist(k), 12.0);
  }
}

TEST(TrajectoryInputs, ConfigMapsOntoTheEngineRecord) {
  TrajectoryConfig c = metric_config();
  c.units = UnitSystem::Imperial;
  c.angle = 0.5;
  c.shot_direction = 90.0;
  c.shooting_angle = -10.0;
  c.ignore_ground_impact = true;
  c.use_powder_sensitivity = true;
  c.powder_temp_sensitivity = 1.0;
  c.powder_reference_temp = 70.0;
  c.drag_model = DragModelArg::G7;
  c.wind_shear_model = WindShearModelArg::EkmanSpiral;
  BallisticInputs in = build_ballistic_inputs(c, 9.0);
  // Angles given in degrees become radians, so a 90° shot direction is π/2.
  EXPECT_DOUBLE_EQ(in.muzzle_angle, 0.5 * M_PI / 180.0);
  EXPECT_DOUBLE_EQ(in.shot_direction, M_PI / 2.0);
  EXPECT_DOUBLE_EQ(in.shooting_angle, -10.0 * M_PI / 180.0);
  // Ignoring the ground sets the threshold to minus infinity, so no height ends the run. Otherwise
  // the threshold is 0.
  EXPECT_EQ(in.ground_threshold, -std::numeric_limits<double>::infinity());
  // The imperial sensitivity is scaled by 0.3048 × 1.8 = 0.54864, feet to metres and per °F to per
  // °C, and 70 °F becomes 21.11 °C.
  EXPECT_NEAR(in.powder_temp_sensitivity, 0.54864, 1e-15);
  EXPECT_NEAR(in.powder_reference_temp, 21.11111111111111, 1e-12);
  EXPECT_EQ(in.drag_model, DragModel::G7);
  // A shear model is passed only when enable_wind_shear is set.
  EXPECT_EQ(in.wind_shear_model, WindShearModel::None);  // shear not enabled
  EXPECT_EQ(in.twist_rate, 9.0);
  EXPECT_FALSE(in.bc_segments.has_value());

  c.enable_wind_shear = true;
  c.ignore_ground_impact = false;
  c.use_powder_sensitivity = false;
  c.use_bc_segments = true;
  in = build_ballistic_inputs(c, 9.0);
  EXPECT_EQ(in.wind_shear_model, WindShearModel::EkmanSpiral);
  EXPECT_EQ(in.ground_threshold, 0.0);
  // Without use_powder_sensitivity, the sensitivity is zeroed.
  EXPECT_EQ(in.powder_temp_sensitivity, 0.0);
  ASSERT_TRUE(in.bc_segments.has_value());
  // use_bc_segments with no bands supplied yields an estimated set of at least three.
  EXPECT_GE(in.bc_segments->size(), 3u);

  // Given bands win over the estimate.
  c.bc_segments = std::vector<BcSegment>{{1500.0, 1800.0, 0.243}};
  in = build_ballistic_inputs(c, 9.0);
  ASSERT_EQ(in.bc_segments->size(), 1u);
  EXPECT_EQ(in.bc_segments->front().bc, 0.243);
}

TEST(WindSegments, MessagesSortingAndVectors) {
  TrajectoryConfig c = metric_config();
  // With no wind segments there is no segment state.
  EXPECT_FALSE(plan_wind_segments(c).value().state.has_value());

  // Each entry is speed, direction and end distance, with speed in km/h under metric.
  // plan_wind_segments sorts the entries by end distance, which is why 400 m comes first.
  c.wind_segments = {{36.0, 90.0, 950.0}, {18.0, 0.0, 400.0}};
  auto plan = plan_wind_segments(c);
  ASSERT_TRUE(plan.ok());
  EXPECT_EQ(plan.value().messages,
            std::vector<std::string>{"warning: wind segments cover only 950 m of the 1000 m trajectory; wind is "
                                     "treated as zero beyond 950 m"});
  const WindSegmentState& state = *plan.value().state;
  ASSERT_EQ(state.segments.size(), 2u);
  EXPECT_EQ(state.segments[0].until_distance, 400.0);
  // 18 km/h is 5 m/s. A head wind (0°) points along -x and a wind from the right (90°) along -z.
  EXPECT_NEAR(state.vectors[0].x, -5.0, 1e-12);   // 18 km/h head wind
  EXPECT_NEAR(state.vectors[1].z, -10.0, 1e-12);  // 36 km/h from the right
  EXPECT_NEAR(state.vectors[1].x, 0.0, 1e-12);

  // 999.5 m counts as covering the 1000 m range, so only the override note appears, and only
  // because wind_speed is nonzero. A direction alone raises no note.
  c.wind_segments = {{10.0, 0.0, 999.5}};
  c.wind_speed = 3.0;
  c.units = UnitSystem::Imperial;
  EXPECT_EQ(plan_wind_segments(c).value().messages,
            std::vector<std::string>{"note: --wind-segment overrides --wind-speed/--wind-direction (scalar wind ignored)"});
  c.wind_speed = 0.0;
  c.wind_direction = 90.0;
  EXPECT_TRUE(plan_wind_segments(c).value().messages.empty());

  // Under imperial, 457.2 m reads as 500 yd and the 1000 m range as 1094 yd.
  c.wind_segments = {{10.0, 0.0, 457.2}};
  EXPECT_EQ(plan_wind_segments(c).value().messages.back(),
            "warning: wind segments cover only 500 yd of the 1094 yd trajectory; wind is treated as zero beyond 500 yd");

  // Segments combined with wind shear are refused with an error.
  c.enable_wind_shear = true;
  auto refused = plan_wind_segments(c);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display,
            "--wind-segment cannot be combined with --enable-wind-shear (downrange segments + altitude shear is not "
            "yet a defined model)");
}

TEST(TrajectoryJson, KeysInOrderNullsAndSwappedAxes) {
  TrajectoryConfig c = metric_config();
  TrajectoryResult r = line_result(2, 100.0, 0.0);
  // Keys keep a fixed order. Sg 0 and spin drift 0 give nulls, and the trajectory array stays
  // empty without full output.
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
  r.angular_motion = AngularMotionState{0.1, 0.2, 0, 0, 0, 0};
  r.min_pitch_damping = -0.5;
  // Full imperial output adds pitch damping and the final angles before the trajectory, with spin
  // drift in yards.
  doc = to_json(make_trajectory_report(c, r, figures(1.7, true, -0.5)));
  keys.clear();
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"units", "max_range", "max_height", "time_of_flight", "impact_velocity",
                                            "impact_energy", "stability_coefficient", "spin_drift",
                                            "min_pitch_damping", "final_pitch_angle", "final_yaw_angle",
                                            "trajectory"}));
  EXPECT_EQ(doc["units"], "imperial");
  EXPECT_DOUBLE_EQ(doc["spin_drift"].get<double>(), -0.5 / 0.9144);
  ASSERT_EQ(doc["trajectory"].size(), 2u);
  const auto& p = doc["trajectory"][1];
  std::vector<std::string> point_keys;
  for (auto it = p.begin(); it != p.end(); ++it) point_keys.push_back(it.key());
  EXPECT_EQ(point_keys, (std::vector<std::string>{"time", "x", "y", "z", "velocity", "energy"}));
  // Axes are swapped: JSON x is the engine's lateral z, and JSON z is its downrange x.
  EXPECT_DOUBLE_EQ(p["x"].get<double>(), 0.1 / 0.9144);    // lateral
  EXPECT_DOUBLE_EQ(p["z"].get<double>(), 100.0 / 0.9144);  // downrange
  EXPECT_DOUBLE_EQ(p["velocity"].get<double>(), 400.0 / 0.3048);
  EXPECT_DOUBLE_EQ(p["energy"].get<double>(), 800.0 * 0.737562);
}

// The CSV takes three shapes: a metric/value/unit summary, sampled rows under full output, and raw
// point rows when full output has no samples.
TEST(TrajectoryCsv, ThreeShapes) {
  TrajectoryConfig c = metric_config();
  TrajectoryResult r = line_result(2, 100.0, 0.0);
  r.sampled_points = std::vector<TrajectorySample>{{{}, 10.0, 0.05, -0.01, 790.0, 3120.5, 0.0125}};

  // Sg 1.234 rounds to 1.23 with no unit, and -0.00026 m rounds to -0.0003 at four places.
  EXPECT_EQ(format_trajectory_csv(c, r, figures(1.234, true, -0.00026)),
            "metric,value,unit\nmax_range,100.00,m\nmax_height,1.00,m\ntime_of_flight,2.0000,s\n"
            "impact_velocity,400.00,m/s\nimpact_energy,800.00,J\nstability_coefficient,1.23,\n"
            "spin_drift,-0.0003,m\n");
  // Sg 0 drops the stability row.
  EXPECT_EQ(format_trajectory_csv(c, r, figures(0.0, true, 0.0)).find("stability"), std::string::npos);

  c.full = true;
  EXPECT_EQ(format_trajectory_csv(c, r, figures(0.0, true)),
            "distance_m,drop_m,drift_m,velocity_m/s,energy_J,time_s\n10.00,0.05,-0.01,790.00,3120.50,0.0125\n");

  r.sampled_points.reset();
  c.units = UnitSystem::Imperial;
  // Imperial point rows: 1.0 m is 1.09 yd, 800 m/s is 2624.67 fps, and 3200 J × 0.737562 is
  // 2360.20 ft-lb.
  EXPECT_EQ(format_trajectory_csv(c, r, figures(0.0, true)),
            "time_s,x_yd,y_yd,z_yd,velocity_fps,energy_ft-lb\n"
            "0.0000,0.00,1.09,0.00,2624.67,2360.20\n"
            "2.0000,0.11,0.00,109.36,1312.34,590.05\n");
}

}  // namespace
}  // namespace marvane
