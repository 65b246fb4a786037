/*
 * Turns one TrajectoryConfig into a single solver run and a report. run_trajectory picks the
 * twist, builds the engine's BallisticInputs, plans any downrange wind segments, solves, and then
 * derives the stability, spin-drift, time-cap and ground-strike figures in trajectory_figures. The
 * result and those figures feed one of three formatters: a console box, a JSON report built by
 * make_trajectory_report and to_json, or CSV. DisplayUnits converts the engine's SI values for
 * display. The JSON and CSV outputs swap the engine's downrange x and lateral z axes.
 */
#include "app/trajectory_run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/output.hpp"
#include "common/number_text.hpp"
#include "engine/atmosphere.hpp"
#include "engine/bc_estimation.hpp"
#include "engine/spin_decay.hpp"
#include "engine/stability.hpp"
#include "engine/trajectory_solver.hpp"

namespace marvane {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// Kilograms per grain. Mass is divided by this to get grains, so 0.011016 kg becomes about 170
// grains.
constexpr double kGrainKg = 6.479891e-5;
// Used only in the printed no-impact message. trajectory_figures detects the cap with its own
// 99.95 s literal, so the two must be changed together.
constexpr double kTimeCap = 100.0;

// Conversions from engine units to the units a report is shown in.
struct DisplayUnits {
  // Set from the config by display_units. When false, every conversion below returns its input
  // unchanged and the unit labels are SI.
  bool imperial = true;

  // Uses 0.9144 m per yard, 39.3701 inches per metre, 0.3048 m per foot and 0.737562 ft-lb per
  // joule. For example, 914.4 m is shown as 1000 yd.
  double distance(double m) const { return imperial ? m / 0.9144 : m; }
  double small_length(double m) const { return imperial ? m * 39.3701 : m; }
  double velocity(double ms) const { return imperial ? ms / 0.3048 : ms; }
  double energy(double j) const { return imperial ? j * 0.737562 : j; }

  const char* distance_unit() const { return imperial ? "yd" : "m"; }
  const char* small_length_unit() const { return imperial ? "in" : "m"; }
  const char* velocity_unit() const { return imperial ? "fps" : "m/s"; }
  const char* energy_unit() const { return imperial ? "ft-lb" : "J"; }
};

DisplayUnits display_units(const TrajectoryConfig& config) {
  return DisplayUnits{config.units == UnitSystem::Imperial};
}

// Maps the command-line enum onto the engine's enum one to one. The trailing return only covers
// values outside the listed enumerators.
WindShearModel engine_wind_shear_model(WindShearModelArg model) {
  switch (model) {
    case WindShearModelArg::None: return WindShearModel::None;
    case WindShearModelArg::Logarithmic: return WindShearModel::Logarithmic;
    case WindShearModelArg::PowerLaw: return WindShearModel::PowerLaw;
    case WindShearModelArg::EkmanSpiral: return WindShearModel::EkmanSpiral;
    case WindShearModelArg::CustomLayers: return WindShearModel::CustomLayers;
  }
  return WindShearModel::None;
}

std::string fixed(double value, int decimals) { return format_fixed(value, decimals); }

// The five-column rule of the point and sample tables.
std::string table_rule(const char* left, const char* joint, const char* right) {
  // Builds five cells of ten rule characters with the joint between them. For example, "┌", "┬",
  // "┐" gives a corner, 10 dashes, a tee, and so on, ending with "┐".
  std::string line = left;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) line += joint;
    line += repeat("─", 10);
  }
  line += right;
  return line;
}

std::string flag_names(const std::vector<SampleFlag>& flags) {
  // An empty flag list prints "-" so the Flags column is never blank. Otherwise {ZeroCrossing,
  // Apex} becomes "Zero,Apex".
  if (flags.empty()) return "-";
  std::string text;
  for (SampleFlag flag : flags) {
    if (!text.empty()) text += ",";
    switch (flag) {
      case SampleFlag::ZeroCrossing: text += "Zero"; break;
      case SampleFlag::MachTransition: text += "Mach"; break;
      case SampleFlag::Apex: text += "Apex"; break;
    }
  }
  return text;
}

// Stable insertion sort by end distance; an unordered comparison (NaN)
// counts as equal and leaves the order as given.
void sort_by_until_distance(std::vector<WindSegment>& segments) {
  for (std::size_t i = 1; i < segments.size(); ++i) {
    WindSegment current = segments[i];
    std::size_t j = i;
    // The strict greater-than keeps segments with equal end distances in their given order. For
    // example, ends 300, 100, 200 come out as 100, 200, 300.
    while (j > 0 && segments[j - 1].until_distance > current.until_distance) {
      segments[j] = segments[j - 1];
      --j;
    }
    segments[j] = current;
  }
}

}  // namespace

// ordered_json keeps keys in insertion order. stability_coefficient and spin_drift are always
// written, as null when absent, while the six later optional keys are left out entirely when
// absent.
nlohmann::ordered_json to_json(const TrajectoryReport& report) {
  nlohmann::ordered_json doc;
  doc["units"] = report.units;
  doc["max_range"] = report.max_range;
  doc["max_height"] = report.max_height;
  doc["time_of_flight"] = report.time_of_flight;
  doc["impact_velocity"] = report.impact_velocity;
  doc["impact_energy"] = report.impact_energy;
  doc["stability_coefficient"] =
      report.stability_coefficient ? nlohmann::ordered_json(*report.stability_coefficient) : nullptr;
  doc["spin_drift"] = report.spin_drift ? nlohmann::ordered_json(*report.spin_drift) : nullptr;
  if (report.min_pitch_damping) doc["min_pitch_damping"] = *report.min_pitch_damping;
  if (report.transonic_mach) doc["transonic_mach"] = *report.transonic_mach;
  if (report.max_yaw_angle) doc["max_yaw_angle"] = *report.max_yaw_angle;
  if (report.max_precession_angle) doc["max_precession_angle"] = *report.max_precession_angle;
  if (report.final_pitch_angle) doc["final_pitch_angle"] = *report.final_pitch_angle;
  if (report.final_yaw_angle) doc["final_yaw_angle"] = *report.final_yaw_angle;
  nlohmann::ordered_json points = nlohmann::ordered_json::array();
  for (const TrajectoryResultPoint& p : report.trajectory) {
    nlohmann::ordered_json point;
    point["time"] = p.time;
    point["x"] = p.x;
    point["y"] = p.y;
    point["z"] = p.z;
    point["velocity"] = p.velocity;
    point["energy"] = p.energy;
    points.push_back(std::move(point));
  }
  doc["trajectory"] = std::move(points);
  return doc;
}

double trajectory_twist(const TrajectoryConfig& config) {
  // A given twist always wins. Otherwise the engine's default is derived from diameter, mass and
  // velocity.
  if (config.twist_rate) return *config.twist_rate;
  return stability::default_twist_inches(config.diameter, config.mass, config.velocity);
}

BallisticInputs build_ballistic_inputs(const TrajectoryConfig& config, double twist) {
  const bool imperial = config.units == UnitSystem::Imperial;
  BallisticInputs in;
  in.latitude = config.latitude;
  in.powder_temp = config.powder_temp;
  // The chosen shear model reaches the engine only when shear is enabled; otherwise it is forced
  // to None.
  in.wind_shear_model =
      config.enable_wind_shear ? engine_wind_shear_model(config.wind_shear_model) : WindShearModel::None;
  in.powder_temp_curve = config.powder_temp_curve;

  // Explicit segments take precedence over estimation. The estimator takes inches and grains, so a
  // 0.00782 m diameter is passed as about 0.308.
  if (config.bc_segments) {
    in.bc_segments = config.bc_segments;
  } else if (config.use_bc_segments) {
    in.bc_segments = BCSegmentEstimator::estimate_bc_segments("", config.bc, config.diameter / 0.0254,
                                                              config.mass / kGrainKg);
  }

  in.bc_value = config.bc;
  in.bullet_mass = config.mass;
  in.muzzle_velocity = config.velocity;
  in.bullet_diameter = config.diameter;
  in.bullet_length = config.bullet_length;
  // The config angles are in degrees and the engine takes radians. A missing shot_direction means
  // 0 rad.
  in.muzzle_angle = config.angle * kDegToRad;
  in.shot_direction = config.shot_direction ? *config.shot_direction * kDegToRad : 0.0;
  in.shooting_angle = config.shooting_angle * kDegToRad;
  in.sight_height = config.sight_height;
  in.bore_height = config.bore_height;
  in.altitude = config.altitude;
  in.temperature = config.temperature;
  in.pressure = config.pressure;
  in.sample_interval = config.sample_interval;
  // With ground impact ignored, the threshold is negative infinity, so no height ends the flight
  // there. Otherwise flight stops at height 0.
  in.ground_threshold = config.ignore_ground_impact ? -std::numeric_limits<double>::infinity() : 0.0;
  in.twist_rate = twist;
  in.bullet_diameter_inches = config.diameter / 0.0254;
  in.bullet_mass_grains = config.mass / kGrainKg;

  // With sensitivity off, the sensitivity is zeroed even if a value was configured.
  if (!config.use_powder_sensitivity) {
    in.powder_temp_sensitivity = 0.0;
  } else if (imperial) {
    // fps per °F to m/s per °C.
    in.powder_temp_sensitivity = config.powder_temp_sensitivity * 0.3048 / (5.0 / 9.0);
  } else {
    in.powder_temp_sensitivity = config.powder_temp_sensitivity;
  }
  // Converted from Fahrenheit whenever units are imperial, whether or not sensitivity is used. For
  // example, 59 °F becomes 15 °C.
  in.powder_reference_temp =
      imperial ? (config.powder_reference_temp - 32.0) * 5.0 / 9.0 : config.powder_reference_temp;

  in.twist_right = config.twist_right;
  in.use_rk4 = config.use_rk4;
  in.use_adaptive = config.use_adaptive;
  in.enable_magnus = config.enable_magnus;
  in.enable_coriolis = config.enable_coriolis;
  in.use_powder_sensitivity = config.use_powder_sensitivity;
  in.enable_spin_drift = config.enable_spin_drift;
  in.enable_wind_shear = config.enable_wind_shear;
  in.sample_trajectory = config.sample_trajectory;
  in.enable_pitch_damping = config.enable_pitch_damping;
  in.enable_precession = config.enable_precession;
  in.enable_aerodynamic_jump = config.enable_aerodynamic_jump;
  in.use_cluster_bc = config.use_cluster_bc;
  // Any drag model other than G7 is sent as G1.
  in.drag_model = config.drag_model == DragModelArg::G7 ? DragModel::G7 : DragModel::G1;
  return in;
}

Result<WindSegmentPlan, AppError> plan_wind_segments(const TrajectoryConfig& config) {
  WindSegmentPlan plan;
  // With no segments, the plan has no state and no messages, so the solver keeps the scalar wind.
  if (config.wind_segments.empty()) return plan;
  if (config.enable_wind_shear) {
    return make_err(AppError::message(
        "--wind-segment cannot be combined with --enable-wind-shear (downrange segments + altitude "
        "shear is not yet a defined model)"));
  }
  // The override note depends only on a non-zero wind speed; a direction set on its own does not
  // trigger it.
  if (config.wind_speed != 0.0) {
    plan.messages.push_back("note: --wind-segment overrides --wind-speed/--wind-direction (scalar wind ignored)");
  }

  double covered = 0.0;
  // covered is the farthest segment end. fmax returns the other operand when one is NaN, so a NaN
  // end does not poison it.
  for (const WindSegment& s : config.wind_segments) covered = std::fmax(covered, s.until_distance);
  // Allows 1 m of slack. For example, segments ending at 900 m with a 1000 m max range warn "984
  // yd of the 1094 yd" in imperial, while an end at 999.5 m does not warn.
  if (covered < config.max_range - 1.0) {
    const bool imperial = config.units == UnitSystem::Imperial;
    const double a = imperial ? covered / 0.9144 : covered;
    const double b = imperial ? config.max_range / 0.9144 : config.max_range;
    const std::string u = imperial ? "yd" : "m";
    plan.messages.push_back("warning: wind segments cover only " + fixed(a, 0) + " " + u + " of the " +
                            fixed(b, 0) + " " + u + " trajectory; wind is treated as zero beyond " +
                            fixed(a, 0) + " " + u);
  }

  // Sorts a copy; the config's segment order is left as the user gave it.
  std::vector<WindSegment> sorted = config.wind_segments;
  sort_by_until_distance(sorted);
  plan.state = WindSegmentState::from_segments(std::move(sorted));
  return plan;
}

double trajectory_stability(const TrajectoryConfig& config, const BallisticInputs& inputs, double twist) {
  // The negated comparison also rejects a NaN twist. Zero length or diameter returns 0 before any
  // division by them.
  if (!(twist > 0.0) || inputs.bullet_length == 0.0 || inputs.bullet_diameter == 0.0) return 0.0;
  // The formula below treats the resolved station temperature as °C and pressure as hPa.
  const atmosphere::StationValues station =
      atmosphere::resolve_station_conditions(config.temperature, config.pressure, config.altitude);
  // Converts twist from inches to calibers: a 10 in twist with a 0.00782 m bullet is 10 × 0.0254 /
  // 0.00782, about 32.5 calibers per turn.
  const double t = twist * 0.0254 / config.diameter;  // calibers per turn
  const double d = config.diameter / 0.0254;          // inches
  const double l = inputs.bullet_length / config.diameter;  // calibers
  const double m = config.mass / kGrainKg;            // grains
  const double v = config.velocity * 3.28084;         // fps
  // This is t²·d³·l·(1+l²) from the Miller formula. It can still be zero, for example when
  // mass-derived inputs underflow, so it is checked before dividing.
  const double denominator = t * t * d * d * d * l * (1.0 + l * l);
  if (denominator == 0.0) return 0.0;
  // Sg = 30m / (t²d³l(1+l²)) × (v/2800)^(1/3), times an air-density correction. At 15 °C, 1013.25
  // hPa and 2800 fps both extra factors are 1; warmer or thinner air raises Sg.
  return 30.0 * m / denominator * std::pow(v / 2800.0, 1.0 / 3.0) *
         ((station.temperature + 273.15) / 288.15) * (1013.25 / station.pressure);
}

TrajectoryFigures trajectory_figures(const TrajectoryConfig& config, const BallisticInputs& inputs,
                                     const TrajectoryResult& result, double twist, bool twist_given) {
  TrajectoryFigures f;
  f.twist = twist;
  f.twist_given = twist_given;
  f.stability = trajectory_stability(config, inputs, twist);

  const double tof = result.time_of_flight;
  // Spin drift is estimated only when enabled, with a positive stability and a positive flight
  // time; otherwise it stays 0.
  if (config.enable_spin_drift && f.stability > 0.0 && tof > 0.0) {
    // Decay uses fixed parameters and the mean of muzzle and impact velocity, with mass in grains
    // and diameter and length in inches.
    const double decay = spin_decay::calculate_spin_decay_correction_factor(
        spin_decay::SpinDecayParameters{0.0001, 0.00001, 1.0}, tof,
        (config.velocity + result.impact_velocity) / 2.0, config.mass / kGrainKg, config.diameter / 0.0254,
        inputs.bullet_length / 0.0254);
    const double hand = config.twist_right ? 1.0 : -1.0;
    // Drift is 1.25·(Sg+1.2)·tof^1.83 inches, scaled by decay clamped to [0,1], converted to
    // metres. Right twist gives positive (rightward) drift. Example: Sg 1.5, 1 s, decay 1 gives
    // 3.375 in, about 0.0857 m.
    f.spin_drift = 0.0254 * hand * 1.25 * (f.stability + 1.2) * std::pow(tof, 1.83) * std::clamp(decay, 0.0, 1.0);
  }

  if (!result.points.empty()) {
    const TrajectoryPoint& last = result.points.back();
    // Allows 0.1 % of the max range with a floor of 1e-6. A 1000 m limit allows 1 m.
    const double tolerance = std::fmax(std::fabs(config.max_range) * 0.001, 1e-6);
    // A cap is reported only if the last point is at the time limit and the range fell short of
    // the limit by more than the tolerance.
    f.time_cap = last.time >= 99.95 && result.max_range < config.max_range - tolerance;
    // With the ground ignored the path may end below it at the range limit:
    // that is no strike.
    f.ground_strike = !f.time_cap && !config.ignore_ground_impact && last.position.y <= 0.001;
  }
  return f;
}

std::string format_trajectory_table(const TrajectoryConfig& config, const TrajectoryResult& result,
                                    const TrajectoryFigures& figures) {
  const DisplayUnits u = display_units(config);
  // Units are padded so the box's right border lines up: "m" becomes "m  ", "yd" becomes "yd ",
  // and "J" is padded to five characters like "ft-lb".
  const std::string du = pad_right(u.distance_unit(), 3);
  const std::string vu = pad_right(u.velocity_unit(), 3);
  const std::string eu = pad_right(u.energy_unit(), 5);
  std::string s;
  auto line = [&s](const std::string& text) {
    s += text;
    s += '\n';
  };

  line(box_top());
  line("║         TRAJECTORY RESULTS             ║");
  line(box_separator());
  line("║ Max Range:         " + fixed_right(u.distance(result.max_range), 8, 2) + " " + du + "       ║");
  line("║ Max Height:        " + fixed_right(u.distance(result.max_height), 8, 2) + " " + du + "       ║");
  // At the time cap there was no impact, so the final velocity and the time reached are shown
  // instead.
  if (!figures.time_cap) {
    line("║ Time of Flight:    " + fixed_right(result.time_of_flight, 8, 3) + " s          ║");
    line("║ Impact Velocity:   " + fixed_right(u.velocity(result.impact_velocity), 8, 2) + " " + vu + "       ║");
    line("║ Impact Energy:     " + fixed_right(u.energy(result.impact_energy), 8, 2) + " " + eu + "     ║");
  } else {
    line("║ Final Velocity:    " + fixed_right(u.velocity(result.impact_velocity), 8, 2) + " " + vu + "       ║");
    line("║ Time at Cap:       " + fixed_right(result.time_of_flight, 8, 3) + " s          ║");
    line("║ Impact:            No impact (cap)     ║");
  }

  const double sg = figures.stability;
  // The block is skipped when Sg is 0, meaning unknown. With an assumed twist the status is
  // "assumed" whatever the value. Otherwise, for example, Sg 1.2 reads MARGINAL.
  if (sg > 0.0) {
    std::string status;
    if (!figures.twist_given) status = "assumed";
    else if (sg >= 1.5) status = "STABLE  ";
    else if (sg >= 1.0) status = "MARGINAL";
    else status = "UNSTABLE";
    line(box_separator());
    line("║ Stability (SG):    " + fixed_right(sg, 8, 2) + "            ║");
    line("║ Status:            " + pad_left(status, 8) + "            ║");
  }

  // Drift is shown above 0.0001 m as a magnitude, with its sign turned into the Right or Left
  // label.
  if (std::fabs(figures.spin_drift) > 0.0001) {
    line(box_separator());
    line("║ Spin Drift:        " + fixed_right(u.distance(std::fabs(figures.spin_drift)), 8, 2) + " " + du +
         "       ║");
    line("║ Direction:         " + pad_left(figures.spin_drift > 0.0 ? "Right" : "Left", 8) + "            ║");
  }

  if (result.min_pitch_damping) {
    const double value = *result.min_pitch_damping;
    // A positive value is UNSTABLE, (-0.2, 0] is MARGINAL, and -0.2 or below is STABLE. For
    // example, -0.1 reads MARGINAL.
    const char* status = value > 0.0 ? "UNSTABLE" : (value > -0.2 ? "MARGINAL" : "STABLE  ");
    line(box_separator());
    line("║ Min Pitch Damping: " + fixed_right(value, 8, 3) + "            ║");
    line("║ Transonic Status:  " + pad_left(status, 8) + "            ║");
    if (result.transonic_mach) {
      line("║ Entered at Mach:   " + fixed_right(*result.transonic_mach, 8, 2) + "            ║");
    }
  }

  if (result.angular_motion) {
    const AngularMotionState& am = *result.angular_motion;
    line(box_separator());
    line("║       Angular Motion Analysis          ║");
    line(box_separator());
    line("║ Final Pitch Angle: " + fixed_right(am.pitch_angle, 8, 4) + " rad        ║");
    line("║ Final Yaw Angle:   " + fixed_right(am.yaw_angle, 8, 4) + " rad        ║");
    if (result.max_yaw_angle) {
      line("║ Max Yaw Angle:     " + fixed_right(*result.max_yaw_angle, 8, 4) + " rad        ║");
      // Converts the angle to degrees using 57.2957… degrees per radian.
      line("║                   (" + fixed_right(*result.max_yaw_angle * 57.29577951308232, 8, 2) +
           "°)          ║");
    }
    if (result.max_precession_angle) {
      line("║ Max Precession:    " + fixed_right(*result.max_precession_angle, 8, 4) + " rad        ║");
    }
    line("║ Nutation Phase:    " + fixed_right(am.nutation_phase, 8, 4) + " rad        ║");
  }
  line(box_bottom());

  if (!figures.twist_given && sg > 0.0) {
    // Twist is always held in inches per turn, so metric output multiplies by 25.4: 10 becomes
    // "1:254.0mm".
    const std::string twist = config.units == UnitSystem::Imperial ? "1:" + fixed(figures.twist, 1) + "\""
                                                                   : "1:" + fixed(figures.twist * 25.4, 1) + "mm";
    line("note: twist rate not supplied; assumed " + twist +
         " for the stability/spin-drift estimate — Sg shown is not an evaluated stability verdict.");
  }

  if (figures.time_cap) {
    line("");
    line("No impact: integration reached the " + fixed(kTimeCap, 0) +
         " s time cap (use a shorter --max-range or remove --ignore-ground-impact).");
  } else if (figures.ground_strike && !result.points.empty()) {
    line("");
    line("Bullet struck ground at " + fixed(u.distance(result.points.back().position.x), 0) + " " +
         u.distance_unit());
  }

  const std::string d = std::string("(") + u.distance_unit() + ")";
  if (config.full && !result.points.empty()) {
    const std::string v = std::string("(") + u.velocity_unit() + ")";
    const std::string e = std::string("(") + u.energy_unit() + ")";
    line("");
    line("Trajectory Points:");
    line(table_rule("┌", "┬", "┐"));
    line("│ Time (s) │  X " + pad_right(d, 5) + " │  Y " + pad_right(d, 5) + " │ Vel" + pad_right(v, 5) +
         " │Energy" + pad_right(e, 5) + "│");
    line(table_rule("├", "┼", "┤"));
    const std::size_t n = result.points.size();
    // Thins the table to about 20 rows, always adding the last point. For example, 105 points give
    // step 5: rows 0, 5, …, 100 plus row 104, 22 rows in all.
    const std::size_t step = n > 20 ? n / 20 : 1;
    for (std::size_t i = 0; i < n; ++i) {
      if (i % step != 0 && i != n - 1) continue;
      const TrajectoryPoint& p = result.points[i];
      line("│ " + fixed_right(p.time, 8, 3) + " │ " + fixed_right(u.distance(p.position.x), 8, 2) + " │ " +
           fixed_right(u.distance(p.position.y), 8, 2) + " │ " + fixed_right(u.velocity(p.velocity), 8, 2) +
           " │ " + fixed_right(u.energy(p.energy), 8, 2) + " │");
    }
    line(table_rule("└", "┴", "┘"));
  }

  // The sampled table is printed whenever samples exist, independent of config.full. Drop and
  // drift use the small unit (inches or metres).
  if (result.sampled_points && !result.sampled_points->empty()) {
    const std::string x = std::string("(") + u.small_length_unit() + ")";
    const std::string v = std::string("(") + u.velocity_unit() + ")";
    line("");
    line("Sampled Trajectory (every " + fixed(u.distance(config.sample_interval), 0) + " " + u.distance_unit() +
         ")");
    line(table_rule("┌", "┬", "┐"));
    line("│ Dist" + pad_right(d, 4) + " │ Drop" + pad_right(x, 4) + " │Drift" + pad_right(x, 4) + " │ Vel" +
         pad_right(v, 5) + " │  Flags   │");
    line(table_rule("├", "┼", "┤"));
    for (const TrajectorySample& sample : *result.sampled_points) {
      line("│ " + fixed_right(u.distance(sample.distance), 8, 1) + " │ " +
           fixed_right(u.small_length(sample.drop), 8, 2) + " │ " +
           fixed_right(u.small_length(sample.wind_drift), 8, 2) + " │ " +
           fixed_right(u.velocity(sample.velocity), 8, 1) + " │ " + pad_right(flag_names(sample.flags), 8) + " │");
    }
    line(table_rule("└", "┴", "┘"));
  }
  return s;
}

TrajectoryReport make_trajectory_report(const TrajectoryConfig& config, const TrajectoryResult& result,
                                        const TrajectoryFigures& figures) {
  const DisplayUnits u = display_units(config);
  TrajectoryReport r;
  // Unlike the table, the JSON keeps time unconverted and spin drift signed rather than as a
  // magnitude.
  r.units = u.imperial ? "imperial" : "metric";
  r.max_range = u.distance(result.max_range);
  r.max_height = u.distance(result.max_height);
  r.time_of_flight = result.time_of_flight;
  r.impact_velocity = u.velocity(result.impact_velocity);
  r.impact_energy = u.energy(result.impact_energy);
  // Uses the same thresholds as the table: Sg must be positive and drift must exceed 0.0001 m,
  // otherwise the keys are written as null.
  if (figures.stability > 0.0) r.stability_coefficient = figures.stability;
  if (std::fabs(figures.spin_drift) > 0.0001) r.spin_drift = u.distance(figures.spin_drift);
  r.min_pitch_damping = result.min_pitch_damping;
  r.transonic_mach = result.transonic_mach;
  r.max_yaw_angle = result.max_yaw_angle;
  r.max_precession_angle = result.max_precession_angle;
  if (result.angular_motion) {
    r.final_pitch_angle = result.angular_motion->pitch_angle;
    r.final_yaw_angle = result.angular_motion->yaw_angle;
  }
  // Points are included only with config.full. Report x is the engine's z and report z is the
  // engine's x.
  if (config.full) {
    r.trajectory.reserve(result.points.size());
    for (const TrajectoryPoint& p : result.points) {
      r.trajectory.push_back(TrajectoryResultPoint{p.time, u.distance(p.position.z), u.distance(p.position.y),
                                                   u.distance(p.position.x), u.velocity(p.velocity),
                                                   u.energy(p.energy)});
    }
  }
  return r;
}

std::string format_trajectory_csv(const TrajectoryConfig& config, const TrajectoryResult& result,
                                  const TrajectoryFigures& figures) {
  const DisplayUnits u = display_units(config);
  const std::string du = u.distance_unit();
  const std::string xu = u.small_length_unit();
  const std::string vu = u.velocity_unit();
  const std::string eu = u.energy_unit();
  std::string s;
  auto line = [&s](const std::string& text) {
    s += text;
    s += '\n';
  };

  // There are three layouts: a summary when not full, sample rows when full and samples exist, and
  // otherwise every raw point without the table's thinning.
  if (!config.full) {
    line("metric,value,unit");
    line("max_range," + fixed(u.distance(result.max_range), 2) + "," + du);
    line("max_height," + fixed(u.distance(result.max_height), 2) + "," + du);
    line("time_of_flight," + fixed(result.time_of_flight, 4) + ",s");
    line("impact_velocity," + fixed(u.velocity(result.impact_velocity), 2) + "," + vu);
    line("impact_energy," + fixed(u.energy(result.impact_energy), 2) + "," + eu);
    // Sg is dimensionless, so its unit field is left empty.
    if (figures.stability > 0.0) line("stability_coefficient," + fixed(figures.stability, 2) + ",");
    if (std::fabs(figures.spin_drift) > 0.0001) {
      line("spin_drift," + fixed(u.distance(figures.spin_drift), 4) + "," + du);
    }
  } else if (result.sampled_points) {
    line("distance_" + du + ",drop_" + xu + ",drift_" + xu + ",velocity_" + vu + ",energy_" + eu + ",time_s");
    for (const TrajectorySample& sample : *result.sampled_points) {
      line(fixed(u.distance(sample.distance), 2) + "," + fixed(u.small_length(sample.drop), 2) + "," +
           fixed(u.small_length(sample.wind_drift), 2) + "," + fixed(u.velocity(sample.velocity), 2) + "," +
           fixed(u.energy(sample.energy), 2) + "," + fixed(sample.time, 4));
    }
  } else {
    // As in the JSON, the x column holds engine z and the z column holds engine x.
    line("time_s,x_" + du + ",y_" + du + ",z_" + du + ",velocity_" + vu + ",energy_" + eu);
    for (const TrajectoryPoint& p : result.points) {
      line(fixed(p.time, 4) + "," + fixed(u.distance(p.position.z), 2) + "," + fixed(u.distance(p.position.y), 2) +
           "," + fixed(u.distance(p.position.x), 2) + "," + fixed(u.velocity(p.velocity), 2) + "," +
           fixed(u.energy(p.energy), 2));
    }
  }
  return s;
}

Result<Unit, AppError> run_trajectory(const TrajectoryConfig& config) {
  // The twist is resolved once and passed to both the inputs and the figures, so the stability
  // estimate and the engine use the same value.
  const double twist = trajectory_twist(config);
  const BallisticInputs inputs = build_ballistic_inputs(config, twist);

  auto plan = plan_wind_segments(config);
  // A refused wind plan stops the run before the solver is built. Notes and warnings are printed
  // before solving.
  if (!plan.ok()) return make_err(std::move(plan).error());
  for (const std::string& message : plan.value().messages) err_line(message);

  const StationConditions station{config.temperature, config.pressure, config.humidity, config.altitude};
  // Wind direction is converted from degrees to radians. The solver receives inputs.clone(), while
  // inputs itself is kept for trajectory_figures.
  TrajectorySolver solver(inputs.clone(), config.wind_speed, config.wind_direction * kDegToRad, station);
  solver.max_range = config.max_range;
  solver.time_step = config.time_step;
  // Moves the optional segment state out of the plan; it is absent when no segments were given.
  solver.wind_segments = std::move(plan.value().state);

  auto solved = solver.solve();
  if (!solved.ok()) return make_err(AppError::engine(solved.error()));
  // result refers into solved, which lives until the function returns.
  const TrajectoryResult& result = solved.value();

  // twist_given records whether the user supplied the twist, which the table uses to mark Sg as
  // assumed.
  const TrajectoryFigures figures =
      trajectory_figures(config, inputs, result, twist, config.twist_rate.has_value());

  switch (config.output) {
    case OutputFormat::Table:
      out_write(format_trajectory_table(config, result, figures));
      return Unit{};
    case OutputFormat::Json:
      return print_json(to_json(make_trajectory_report(config, result, figures)));
    case OutputFormat::Csv:
      out_write(format_trajectory_csv(config, result, figures));
      return Unit{};
    case OutputFormat::Pdf:
      return make_err(AppError::message("PDF dope card output is not yet available in this build"));
  }
  // Reached only for output values outside the listed enumerators.
  return Unit{};
}

}  // namespace marvane
