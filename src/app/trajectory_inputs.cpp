/*
 * Builds the configuration of one trajectory run from command-line flags, an optional rifle CSV
 * row, a saved profile, an optional location CSV row and built-in defaults.
 * gather_trajectory_inputs fixes the order: merge and validate, convert to engine units, apply the
 * BC correction tables, let --bc-segment bands replace table bands, run the optional
 * automatic-zero step, parse wind bands, then assemble the TrajectoryConfig. Each step appends its
 * standard-error text to one messages string that travels with the result or with the stop value.
 * The parsers turn colon-separated band text and wind-segment text into engine records.
 */
#include "app/trajectory_inputs.hpp"

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "app/sampled_trajectory.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"
#include "engine/bc_estimation.hpp"
#include "engine/wind.hpp"

namespace marvane {

namespace {

// Tolerance for comparing the powder sensitivity with its default and for guarding the division by
// a BC5D factor.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// A path's bytes as given on the command line.
std::string path_text(const std::filesystem::path& path) { return path.native(); }

// Reads one CSV row for the rifle or location source; heading warnings and
// the loaded/failed line go to `messages`.
CsvRow load_row(const std::string& file, const std::string& row_name, const char* loaded_what,
                const char* failed_what, std::string& messages) {
  // Reader warnings are captured locally and appended before the loaded or failed line, so
  // messages keep their order.
  std::ostringstream warnings;
  auto row = load_csv_row(file, row_name, warnings);
  messages += warnings.str();
  if (!row) {
    messages += std::string("Warning: Failed to load ") + failed_what + ": " + row.error() + "\n";
    // An unreadable row becomes an empty row, not an error, so the merge goes on with the other
    // sources.
    return {};
  }
  messages += std::string("Loaded ") + loaded_what + " '" + row_name + "' from " +
              debug_quote(file) + "\n";
  return std::move(row.value());
}

// A stop without an error: the messages already end with the final line.
TrajectoryInputsStop stop_with_exit(const std::string& messages) {
  return TrajectoryInputsStop{messages, std::nullopt};
}

TrajectoryInputsStop stop_with_error(const std::string& messages, AppError error) {
  return TrajectoryInputsStop{messages, std::move(error)};
}

}  // namespace

Result<TrajectoryMerge, TrajectoryInputsStop> merge_trajectory_inputs(const TrajectoryArgs& a,
                                                                      UnitSystem units,
                                                                      std::string& messages) {
  const bool imperial = units == UnitSystem::Imperial;
  TrajectoryMerge m;
  m.units = units;

  // 1. Rifle row.
  if (a.profile && a.profile_row) {
    // Both the file and the row name are needed; either alone is ignored.
    m.rifle_row = load_row(path_text(*a.profile), *a.profile_row, "profile", "profile", messages);
  }

  // 2. Saved profile, read in its own unit system and converted to the run's.
  if (a.saved_profile) {
    auto loaded = load_profile(*a.saved_profile);
    // Unlike a CSV row, a saved profile that cannot be loaded stops the run.
    if (!loaded) {
      messages += "Error loading saved profile: " + loaded.error().display + "\n";
      return make_err(stop_with_exit(messages));
    }
    messages += "Loaded saved profile '" + loaded->name + "'\n";
    m.profile = convert_profile_units(*loaded, units);
  }
  const std::optional<ProfileData>& prof = m.profile;

  // 3. Location row.
  if (a.location && a.site) {
    m.location_row = load_row(path_text(*a.location), *a.site, "location", "location", messages);
  }

  // 4. Merge, value by value. A flag whose value equals its default counts
  // as not given where a CSV column can supply the value.
  const CsvRow& rifle = m.rifle_row;
  const CsvRow& site = m.location_row;

  // Precedence: flag, then a positive rifle-row column, then the profile, then 2800. A zero or
  // negative column value counts as absent.
  if (a.velocity) {
    m.base_velocity = *a.velocity;
  } else if (const double v = csv_get_f64(rifle, {"VELOCITY", "MV", "MUZZLE_VELOCITY"}, 0.0); v > 0.0) {
    m.base_velocity = v;
  } else if (prof) {
    m.base_velocity = prof->velocity;
  } else {
    m.base_velocity = 2800.0;
  }

  // A zero flag counts as not given, so --velocity-adjustment 0 cannot override a nonzero column;
  // the same holds for 1.0 in the BC adjustment below.
  m.velocity_adjustment = a.velocity_adjustment != 0.0
                              ? a.velocity_adjustment
                              : csv_get_f64(rifle, {"VELOCITY_ADJ", "VEL_ADJ"}, 0.0);

  if (a.bc) {
    m.base_bc = *a.bc;
  } else if (const double bc = csv_get_f64(rifle, {"BC"}, 0.0); bc > 0.0) {
    m.base_bc = bc;
  } else if (prof) {
    m.base_bc = prof->bc;
  } else {
    m.base_bc = 0.5;
  }

  m.bc_adjustment = a.bc_adjustment != 1.0 ? a.bc_adjustment
                                           : csv_get_f64(rifle, {"BC_ADJ", "BC_ADJUSTMENT"}, 1.0);

  std::optional<double> mass = a.mass;
  // Mass and diameter come only from flags or the profile; CSV rows never supply them.
  if (!mass && prof) mass = prof->mass;
  std::optional<double> diameter = a.diameter;
  if (!diameter && prof) diameter = prof->diameter;

  m.wind_speed = a.wind_speed;
  // A zero flag counts as not given; the profile's wind speed is used only when it has one. Wind
  // speed never comes from the location row, although wind direction does.
  if (a.wind_speed == 0.0 && prof && prof->wind_speed) m.wind_speed = *prof->wind_speed;

  m.wind_direction = a.wind_direction != 0.0
                         ? a.wind_direction
                         : csv_get_f64(site, {"WIND_DIR", "WIND_DIRECTION"}, 0.0);

  if (a.temperature) {
    m.temperature = *a.temperature;
  } else {
    // Temperature falls back from the location row to the rifle row's ZERO_TEMP, then to 59 °F or
    // 15 °C.
    const double zero_temp = csv_get_f64(rifle, {"ZERO_TEMP"}, imperial ? 59.0 : 15.0);
    m.temperature = csv_get_f64(site, {"TARGET_TEMP", "TEMPERATURE", "TEMP"}, zero_temp);
  }

  m.pressure = a.pressure ? *a.pressure
                          : csv_get_f64(site, {"PRESSURE", "PRESSURE(HPA OR INHG)"},
                                        imperial ? 29.92 : 1013.25);

  m.humidity = a.humidity != 50.0 ? a.humidity : csv_get_f64(site, {"HUMIDITY"}, 50.0);

  // Altitude uses a nonzero flag, else the location row, else the rifle row's ZERO_ALT, else 0.
  m.altitude = a.altitude != 0.0
                   ? a.altitude
                   : csv_get_f64(site, {"ALTITUDE", "ALT"}, csv_get_f64(rifle, {"ZERO_ALT"}, 0.0));

  // zero_distance stays empty when no source gives one, and that later skips the automatic zero. A
  // set profile auto_zero is preferred over its zero_distance.
  if (a.auto_zero) {
    m.zero_distance = a.auto_zero;
  } else if (const double z = csv_get_f64(rifle, {"ZERO_RANGE", "ZERO_DISTANCE", "ZERO"}, 0.0);
             z > 0.0) {
    m.zero_distance = z;
  } else if (prof) {
    m.zero_distance = prof->auto_zero ? prof->auto_zero : prof->zero_distance;
  }

  m.drag_model = a.drag_model;
  // The profile's drag model is used only when neither --velocity nor --bc was given.
  if (!a.velocity && !a.bc && prof) {
    m.drag_model = parse_drag_model_arg(prof->drag_model) ? DragModelArg::G7 : DragModelArg::G1;
  }

  m.use_bc_segments = a.use_bc_segments || (prof && prof->use_bc_segments.value_or(false));
  // A profile's twist direction, when present, overrides the flag.
  m.twist_right = prof && prof->twist_right ? *prof->twist_right : a.twist_right;

  m.shooting_angle = a.shooting_angle;
  if (a.shooting_angle == 0.0 && prof && prof->shooting_angle) m.shooting_angle = *prof->shooting_angle;

  m.bullet_length = a.bullet_length;
  if (!m.bullet_length && prof) m.bullet_length = prof->bullet_length;
  m.sight_height = a.sight_height;
  if (!m.sight_height && prof) m.sight_height = prof->sight_height;

  std::optional<double> twist = a.twist_rate;
  if (!twist && prof) twist = prof->twist_rate;
  // Metric twist is millimetres per turn and is converted to inches, e.g. 254 mm gives 10 in, so
  // the field is inches in both unit systems.
  if (twist) m.twist_rate = imperial ? *twist : *twist / 25.4;

  // 5. Mass and diameter have no default.
  if (!mass) {
    messages += "Error: --mass is required (or use --saved-profile)\n";
    return make_err(stop_with_exit(messages));
  }
  if (!diameter) {
    messages += "Error: --diameter is required (or use --saved-profile)\n";
    return make_err(stop_with_exit(messages));
  }
  m.mass = *mass;
  m.diameter = *diameter;

  // 6. Only values typed on the command line are range-checked.
  if (a.temperature) {
    // The resolved value is discarded; only the range check matters. Values from CSV rows, the
    // profile or defaults are never checked.
    auto t = UnitConverter::resolve_temperature(a.temperature, imperial);
    if (!t) return make_err(stop_with_error(messages, AppError::message(t.error())));
  }
  if (a.pressure) {
    auto p = UnitConverter::resolve_pressure(a.pressure, imperial);
    if (!p) return make_err(stop_with_error(messages, AppError::message(p.error())));
  }

  // 7. Powder-temperature model.
  if (a.powder_temp) {
    // Powder temperature is stored in °C, e.g. 86 °F gives 30 °C, while the reference keeps the
    // number as typed in the run's units.
    m.powder_temp = imperial ? (*a.powder_temp - 32.0) * 5.0 / 9.0 : *a.powder_temp;
    m.powder_reference_temp = *a.powder_temp;
  } else {
    // 21.111 °C is the 70 °F default expressed in Celsius.
    m.powder_reference_temp = imperial ? 70.0 : 21.11111111111111;
  }
  m.powder_temp_sensitivity = a.powder_temp_sensitivity;
  // The conversion applies only when sensitivity is used, the run is metric and the value still
  // equals the default 1, so a sensitivity the user typed is kept.
  if (!imperial && a.use_powder_sensitivity && std::fabs(a.powder_temp_sensitivity - 1.0) < kEpsilon) {
    // The default of 1 fps per °F, expressed in m/s per °C.
    m.powder_temp_sensitivity = 0.54864;
  }
  if (a.powder_temp_curve) {
    auto curve = parse_powder_temp_curve(*a.powder_temp_curve, imperial);
    // A malformed curve stops the run with the parser's message.
    if (!curve) return make_err(stop_with_error(messages, AppError::message(curve.error())));
    m.powder_temp_curve = std::move(curve.value());
  }

  // 8. Derived values.
  m.velocity = m.base_velocity + m.velocity_adjustment;
  // Derived only after every source is settled.
  m.adjusted_bc = m.base_bc * m.bc_adjustment;
  // The correction tables work in fps and inches, e.g. 853.44 m/s gives 2800 fps and 7.82 mm gives
  // about 0.3079 in.
  m.mv_fps = imperial ? m.velocity : m.velocity / 0.3048;
  m.caliber_in = imperial ? m.diameter : m.diameter / 25.4;
  return m;
}

// Imperial values go from fps, grains, inches, yards, mph, °F, inHg and feet to m/s, kg, m, m,
// m/s, °C, hPa and m. Metric grams and millimetres are scaled by 0.001, and the other metric
// values pass through.
TrajectoryEngineValues to_engine_units(const TrajectoryMerge& m, const TrajectoryArgs& a) {
  TrajectoryEngineValues e;
  const bool imperial = m.units == UnitSystem::Imperial;
  if (imperial) {
    e.velocity = m.velocity * 0.3048;
    e.mass = m.mass * 6.479891e-05;
    e.diameter = m.diameter * 0.0254;
    e.max_range = a.max_range * 0.9144;
    e.wind_speed = m.wind_speed * 0.44704;
    e.temperature = (m.temperature - 32.0) * 5.0 / 9.0;
    e.pressure = m.pressure * 33.8639;
    e.altitude = m.altitude * 0.3048;
    // Sight height defaults to 2 in or 50 mm. Bore height defaults to 5 ft in imperial or 1.5 with
    // no conversion in metric.
    e.sight_height = m.sight_height.value_or(2.0) * 0.0254;
    e.bore_height = a.bore_height.value_or(5.0) * 0.3048;
  } else {
    e.velocity = m.velocity;
    e.mass = m.mass * 0.001;
    e.diameter = m.diameter * 0.001;
    e.max_range = a.max_range;
    e.wind_speed = m.wind_speed;
    e.temperature = m.temperature;
    e.pressure = m.pressure;
    e.altitude = m.altitude;
    e.sight_height = m.sight_height.value_or(50.0) * 0.001;
    e.bore_height = a.bore_height.value_or(1.5);
  }
  // given_bullet_length is set only for a length from a flag or profile, so later steps can tell
  // it from the diameter-and-mass estimate.
  if (m.bullet_length) {
    e.given_bullet_length = *m.bullet_length * (imperial ? 0.0254 : 0.001);
    e.bullet_length = *e.given_bullet_length;
  } else {
    e.bullet_length = fallback_bullet_length_m(e.diameter, e.mass);
  }
  return e;
}

Result<BcSegment, std::string> parse_bc_segment_arg(std::string_view text, UnitSystem units) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Splits at every colon, so "1:2:3:4" gives four parts and is rejected, and a text without
  // colons gives one part.
  while (true) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos
                                                                        : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  std::string quoted;
  quoted.reserve(text.size() + 2);
  // The original text in quotes, for every error message.
  quoted.append(1, '\'').append(text).append(1, '\'');
  if (parts.size() != 3) {
    return make_err("--bc-segment expects VMIN:VMAX:BC (e.g. 1500:1800:0.243), got " + quoted);
  }
  const char* names[] = {"VMIN", "VMAX", "BC"};
  double values[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i) {
    // Each part is trimmed before a strict parse, and the first bad part names its field.
    const auto v = parse_number_strict(trim_unicode(parts[static_cast<std::size_t>(i)]));
    if (!v) return make_err(std::string("--bc-segment: invalid ") + names[i] + " in " + quoted);
    values[i] = *v;
  }
  // Negated comparisons also reject NaN values.
  if (!(values[0] < values[1])) return make_err("--bc-segment: VMIN must be < VMAX in " + quoted);
  if (!(values[2] > 0.0)) return make_err("--bc-segment: BC must be > 0 in " + quoted);
  if (units == UnitSystem::Metric) {
    // Metric velocities are m/s and become fps, e.g. 500:600 gives about 1640.42:1968.50; the BC
    // is kept.
    values[0] *= 3.280839895;
    values[1] *= 3.280839895;
  }
  return BcSegment{values[0], values[1], values[2]};
}

Result<std::vector<WindSegment>, std::string> parse_wind_segment_args(
    const std::vector<std::string>& texts, UnitSystem units) {
  std::vector<WindSegment> segments;
  segments.reserve(texts.size());
  for (const auto& text : texts) {
    // The first bad text ends the reading with its error, and the earlier segments are dropped.
    auto s = wind::parse_wind_segment_str(text, units == UnitSystem::Imperial);
    if (!s) return make_err(std::move(s.error()));
    segments.push_back(*s);
  }
  return segments;
}

std::optional<std::vector<BcSegment>> bc_segments_or_estimate(
    std::optional<std::vector<BcSegment>> bands, bool use_bc_segments, double bc, double diameter,
    double mass) {
  // Given bands are returned even when use_bc_segments is false.
  if (bands) return bands;
  if (!use_bc_segments) return std::nullopt;
  // The estimator takes inches and grains, so diameter in metres and mass in kilograms are
  // converted back.
  return BCSegmentEstimator::estimate_bc_segments("", bc, diameter / 0.0254, mass / 6.479891e-05);
}

BcCorrectionInputs bc_correction_inputs(const TrajectoryMerge& m, const TrajectoryArgs& a) {
  BcCorrectionInputs in;
  in.units = m.units;
  in.base_bc = m.base_bc;
  in.adjusted_bc = m.adjusted_bc;
  in.base_velocity = m.base_velocity;
  // adjusted_velocity is the merged velocity including the adjustment.
  in.adjusted_velocity = m.velocity;
  in.mv_fps = m.mv_fps;
  in.caliber_in = m.caliber_in;
  in.mass = m.mass;
  in.bullet_length = m.bullet_length;
  in.drag_model = m.drag_model;
  in.temperature = m.temperature;
  in.pressure = m.pressure;
  in.altitude = m.altitude;
  in.rifle_row = m.rifle_row;
  in.location_row = m.location_row;
  in.profile_loaded = m.profile.has_value();
  in.bc_table = a.bc_table;
  in.bc_table_dir = a.bc_table_dir;
  in.bc_table_auto = a.bc_table_auto;
  in.bc_table_url = a.bc_table_url;
  in.bc_table_refresh = a.bc_table_refresh;
  in.print_bc_segments = a.print_bc_segments;
  return in;
}

Result<Unit, std::string> apply_manual_bc_segments(BcCorrectionOutcome& outcome,
                                                   const std::vector<std::string>& texts,
                                                   UnitSystem units) {
  std::vector<BcSegment> bands;
  for (const auto& text : texts) {
    auto band = parse_bc_segment_arg(text, units);
    // Any parse error returns before the outcome is touched.
    if (!band) return make_err(std::move(band.error()));
    bands.push_back(*band);
  }
  // No --bc-segment texts leaves the outcome, including any table bands, as it was.
  if (bands.empty()) return Unit{};
  outcome.bc_segments = std::move(bands);
  // Hand-made bands replace the BC5D ladder, so its muzzle factor comes out
  // of the BC again; a BCCR factor stays.
  if (outcome.source == BcTableSource::Bc5d && std::fabs(outcome.factor) > kEpsilon) {
    // E.g. a trued BC of 0.500 with a factor of 0.96 became 0.480 and goes back to 0.500; the
    // epsilon check avoids dividing by zero.
    outcome.final_bc /= outcome.factor;
  }
  return Unit{};
}

TrajectoryConfig make_trajectory_config(const TrajectoryMerge& m, const TrajectoryEngineValues& e,
                                        const BcCorrectionOutcome& outcome, double angle,
                                        std::vector<WindSegment> wind_segments,
                                        const TrajectoryArgs& a) {
  // Physical quantities come from the engine values; humidity, angles, wind direction and powder
  // values from the merge; BC and bands from the outcome; and switches from the flags.
  TrajectoryConfig c;
  c.twist_rate = m.twist_rate;
  c.latitude = a.latitude;
  c.shot_direction = a.shot_direction;
  c.powder_temp = m.powder_temp;
  c.wind_segments = std::move(wind_segments);
  c.bc_segments = outcome.bc_segments;
  c.powder_temp_curve = m.powder_temp_curve;
  c.velocity = e.velocity;
  c.angle = angle;
  c.bc = outcome.final_bc;
  c.mass = e.mass;
  c.diameter = e.diameter;
  c.bullet_length = e.bullet_length;
  c.max_range = e.max_range;
  c.time_step = a.time_step;
  c.temperature = e.temperature;
  c.pressure = e.pressure;
  c.humidity = m.humidity;
  c.altitude = e.altitude;
  c.wind_speed = e.wind_speed;
  c.wind_direction = m.wind_direction;
  c.sight_height = e.sight_height;
  c.bore_height = e.bore_height;
  c.sample_interval = a.sample_interval;
  c.shooting_angle = m.shooting_angle;
  c.powder_temp_sensitivity = m.powder_temp_sensitivity;
  c.powder_reference_temp = m.powder_reference_temp;
  c.drag_model = m.drag_model;
  c.use_bc_segments = m.use_bc_segments;
  c.twist_right = m.twist_right;
  c.full = a.full;
  c.ignore_ground_impact = a.ignore_ground_impact;
  c.use_cluster_bc = a.use_cluster_bc;
  c.enable_magnus = a.enable_magnus;
  c.enable_coriolis = a.enable_coriolis;
  c.enable_spin_drift = a.enable_spin_drift;
  c.enable_aerodynamic_jump = a.enable_aerodynamic_jump;
  c.enable_wind_shear = a.enable_wind_shear;
  c.enable_pitch_damping = a.enable_pitch_damping;
  c.enable_precession = a.enable_precession;
  c.sample_trajectory = a.sample_trajectory;
  c.use_powder_sensitivity = a.use_powder_sensitivity;
  c.output = a.output;
  c.wind_shear_model = a.wind_shear_model;
  // RK4 unless --use-euler; adaptive stepping unless --use-rk4-fixed, set independently of the
  // first.
  c.use_rk4 = !a.use_euler;
  c.use_adaptive = !a.use_rk4_fixed;
  c.units = m.units;
  return c;
}

Result<TrajectoryInputs, TrajectoryInputsStop> gather_trajectory_inputs(
    const TrajectoryArgs& args, UnitSystem units, const AutoZeroStep& auto_zero) {
  TrajectoryInputs in;
  // Merge messages go straight into in.messages, and a stop carries its own copy.
  auto merged = merge_trajectory_inputs(args, units, in.messages);
  if (!merged) return make_err(std::move(merged.error()));
  in.merged = std::move(merged.value());
  in.engine = to_engine_units(in.merged, args);

  // Correction tables and the summary of the values in effect.
  std::ostringstream log;
  // The table log is gathered separately and appended after the merge lines, which keeps the
  // standard-error order.
  in.bc_outcome = apply_bc_correction_tables(bc_correction_inputs(in.merged, args), log);
  in.messages += log.str();

  // Hand-made velocity bands.
  if (auto manual = apply_manual_bc_segments(in.bc_outcome, args.bc_segment, units); !manual) {
    return make_err(stop_with_error(in.messages, AppError::message(manual.error())));
  }

  // Automatic zero.
  double angle = args.angle;
  if (in.merged.zero_distance && auto_zero) {
    auto zero = auto_zero(in.merged, in.engine, in.bc_outcome, args, in.messages);
    if (!zero) return make_err(stop_with_error(in.messages, std::move(zero.error())));
    angle = *zero;
  }

  // Wind bands are parsed last, so a wind error is reported only after the table and zero lines.
  auto winds = parse_wind_segment_args(args.wind_segment, units);
  if (!winds) return make_err(stop_with_error(in.messages, AppError::message(winds.error())));

  in.config = make_trajectory_config(in.merged, in.engine, in.bc_outcome, angle,
                                     std::move(winds.value()), args);
  return in;
}

}  // namespace marvane
