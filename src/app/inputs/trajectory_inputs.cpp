#include "app/inputs/trajectory_inputs.hpp"

#include <cmath>
#include <limits>

#include "app/inputs/bullet_length.hpp"
#include "app/inputs/model_choice.hpp"
#include "app/inputs/shot_check.hpp"
#include "app/inputs/unit_converter.hpp"
#include "common/number_text.hpp"
#include "common/terminal_text.hpp"
#include "common/text.hpp"
#include "common/units.hpp"
#include "engine/trajectory_solver.hpp"
#include "engine/wind.hpp"

namespace marvane {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The powder's reference temperature when none is given: 70 °F.
constexpr double kPowderReferenceF = 70.0;

// One warning line for each requested option that changes nothing in this
// run: Coriolis without a latitude, a ladder print without BC5D tables, and
// in a local run the options only the calculation service reads.
void warn_idle_options(const commands::Trajectory& a, Diagnostics& diagnostics) {
  if (a.print_bc_segments && !a.bc_table_dir && !a.bc_table_auto) {
    diagnostics.line("Warning: --print-bc-segments needs --bc-table-dir or --bc-table-auto; no segments printed");
  }
  if (a.enable_coriolis && !a.latitude) {
    diagnostics.line("Warning: --enable-coriolis needs --latitude; running without Coriolis");
  }
  if (a.online || a.compare) return;
  if (a.longitude) diagnostics.line("Warning: --longitude has no effect on a local calculation; ignored");
  if (a.enable_weather_zones) diagnostics.line("Warning: --enable-weather-zones serves only --online; ignored");
  if (a.enable_3d_weather) diagnostics.line("Warning: --enable-3d-weather serves only --online; ignored");
  if (a.weather_zone_interpolation != kDefaultWeatherZoneInterpolation) {
    diagnostics.line("Warning: --weather-zone-interpolation serves only --online; ignored");
  }
}

// The correction table whose factor or bands are in effect, as messages name it.
ValueSource table_source(BcTableSource source, const commands::Trajectory& a) {
  if (source == BcTableSource::Bccr && a.bc_table) {
    return ValueSource::described("the BC table " + debug_quote(a.bc_table->native()));
  }
  if (a.bc_table_dir) return ValueSource::described("the BC5D table in " + debug_quote(a.bc_table_dir->native()));
  return ValueSource::described("the downloaded BC5D table");
}

// The BC as a correction table or hand-made bands leave it: the merged BC
// was checked already, so a refusal here names the table or the band text.
Result<Unit, Stop> check_corrected_bc(const TrajectoryMerge& m, const BcCorrectionOutcome& outcome,
                                      const commands::Trajectory& a) {
  std::vector<ShotValue> values;
  if (outcome.source != BcTableSource::None) {
    values.emplace_back("BC after the table's correction", outcome.final_bc, ShotRule::Positive,
                        std::vector<Sourced<double>>{
                            Sourced<double>(m.adjusted_bc, ValueSource::described("the BC after adjustment")),
                            Sourced<double>(outcome.factor, table_source(outcome.source, a))});
  }
  if (outcome.bc_segments) {
    // Hand-made bands stand in the order of their texts.
    const bool manual = !a.bc_segment.empty();
    for (std::size_t i = 0; i < outcome.bc_segments->size(); ++i) {
      const BcSegment& band = (*outcome.bc_segments)[i];
      if (manual) {
        values.emplace_back("BC of --bc-segment '" + a.bc_segment.at(i) + "'", band.bc, ShotRule::Positive);
      } else {
        values.emplace_back("BC of the band from " + format_fixed(band.velocity_min_fps, 0) + " to " +
                                format_fixed(band.velocity_max_fps, 0) + " fps",
                            Sourced<double>(band.bc, table_source(outcome.source, a)), ShotRule::Positive);
      }
    }
  }
  return check_shot(values);
}

// A muzzle velocity (m/s) in the run's unit, as the shot check compares it.
double run_velocity(double ms, UnitSystem units) {
  return units == UnitSystem::Imperial ? ms / units::kMetresPerFoot : ms;
}

// The velocity the solver flies once the powder model has moved it: the
// measured curve's at the powder temperature, or the linear model's. The
// zero day flies the curve too, at its own powder temperature, unless a
// zero-day velocity is given.
Result<Unit, Stop> check_powder_velocity(const TrajectoryInputs& in, const commands::Trajectory& a) {
  const TrajectoryConfig& c = in.config;
  const TrajectoryMerge& m = in.merged;
  if (!c.powder_temp_curve && !c.use_powder_sensitivity) return Unit{};
  BallisticInputs shot_day;
  shot_day.muzzle_velocity = c.velocity;
  shot_day.temperature = c.temperature;
  fill_powder_model(c, shot_day);
  const double velocity = run_velocity(powder_model_velocity(shot_day), c.units);

  std::vector<ShotValue> values;
  constexpr std::string_view kWhat = "velocity after the powder-temperature model";
  if (c.powder_temp_curve) {
    values.emplace_back(kWhat, Sourced<double>(velocity, ValueSource::flag("--powder-temp-curve")),
                        ShotRule::MuzzleVelocity);
  } else {
    values.emplace_back(
        kWhat, velocity, ShotRule::MuzzleVelocity,
        std::vector<Sourced<double>>{
            Sourced<double>(m.velocity, ValueSource::described("the velocity after adjustment")),
            Sourced<double>(a.powder_temp_sensitivity, ValueSource::flag("--powder-temp-sensitivity")),
            Sourced<double>(m.powder_reference_temp, a.powder_temp ? ValueSource::flag("--powder-temp")
                                                                   : ValueSource::built_in_default()),
            Sourced<double>(m.temperature, ValueSource::described("the temperature"))});
  }
  const ZeroDayOptions zero_day = zero_day_options(a);
  if (m.zero_distance && c.powder_temp_curve && !zero_day.velocity) {
    const double zero_velocity = run_velocity(powder_model_velocity(auto_zero_inputs(c, zero_day)), c.units);
    values.emplace_back("zero-day velocity after the powder-temperature model",
                        Sourced<double>(zero_velocity, ValueSource::flag("--powder-temp-curve")),
                        ShotRule::MuzzleVelocity);
  }
  return check_shot(values);
}

// The bullet starts at the bore's height and a run ends at the ground, so a
// bore at or below it records no point. Only a run that ignores the ground
// starts anywhere; the automatic zero's search always stops there. Checked
// in metres, where a height too small for the run's unit is 0.
ShotValue bore_height_value(const commands::Trajectory& a, bool auto_zero, const UnitConverter& convert) {
  const bool any_height_flies = a.ignore_ground_impact && !auto_zero;
  const std::optional<double> metres =
      a.bore_height ? std::optional<double>(convert.height_m(*a.bore_height)) : std::nullopt;
  ShotValue v("--bore-height (the bore's height above the ground)", metres,
              any_height_flies ? ShotRule::Finite : ShotRule::Positive);
  if (a.bore_height) {
    v.shown = format_shortest(*a.bore_height);
    if (*metres == 0.0 && *a.bore_height != 0.0) v.shown += " (0 m)";
  }
  return v;
}

// Each wind band's speed as typed, in the run's units (the bands themselves
// hold km/h). A text that does not read is left to the band reader's own
// message.
Result<Unit, Stop> check_wind_segment_speeds(const std::vector<std::string>& texts, UnitSystem units) {
  std::vector<ShotValue> values;
  for (const std::string& text : texts) {
    const auto typed = wind::read_wind_segment_str(text);
    if (typed.ok()) values.emplace_back("speed of --wind-segment '" + text + "'", typed->speed, wind_speed_rule(units));
  }
  return check_shot(values);
}

// The air a CSV cell or a zero-day flag gave, within the ranges of the
// weather flags and refused with their message, naming the cell or flag.
// Typed weather flags were checked already.
Result<Unit, Stop> check_air_ranges(const std::optional<Sourced<double>>& temperature,
                                    const std::optional<Sourced<double>>& pressure, const commands::Trajectory& a,
                                    const UnitConverter& convert) {
  if (temperature && !a.temperature) {
    const std::string origin = " from " + temperature->source.text();
    MARVANE_TRY(convert.check_temperature(temperature->value, "temperature", origin).map_error(AppError::message));
  }
  if (pressure && !a.pressure) {
    const std::string origin = " from " + pressure->source.text();
    MARVANE_TRY(convert.check_pressure(pressure->value, "pressure", origin).map_error(AppError::message));
  }
  if (a.zero_temperature) {
    MARVANE_TRY(convert.check_temperature(*a.zero_temperature, "--zero-temperature").map_error(AppError::message));
  }
  if (a.zero_pressure) {
    MARVANE_TRY(convert.check_pressure(*a.zero_pressure, "--zero-pressure").map_error(AppError::message));
  }
  return Unit{};
}

}  // namespace

void fill_powder_model(const TrajectoryConfig& config, BallisticInputs& in) {
  const UnitConverter convert(config.units);
  in.powder_temp = config.powder_temp;
  in.powder_temp_curve = config.powder_temp_curve;
  in.use_powder_sensitivity = config.use_powder_sensitivity;
  in.powder_temp_sensitivity =
      config.use_powder_sensitivity ? convert.powder_sensitivity_ms_per_c(config.powder_temp_sensitivity) : 0.0;
  in.powder_reference_temp = convert.temperature_c(config.powder_reference_temp);
}

Result<TrajectoryMerge, Stop> merge_trajectory_inputs(const commands::Trajectory& a,
                                                      const CommandContext& context) {
  const UnitConverter convert(context.units);
  Diagnostics& diagnostics = context.diagnostics;
  TrajectoryMerge m;
  m.units = context.units;

  // 1. Rifle row.
  if (a.profile && a.profile_row) {
    m.sources.rifle = load_source_row(*a.profile, *a.profile_row, "profile", diagnostics);
    m.sources.rifle_label = csv_row_label("rifle", *a.profile, *a.profile_row);
  }

  // 2. Saved profile, read in its own unit system and converted to the run's.
  if (a.saved_profile) {
    MARVANE_TRY_ASSIGN(const ProfileData loaded,
                       load_saved_profile(*a.saved_profile, context).map_error([](const AppError& error) {
                         return Stop::with_line("Error loading saved profile: " + error.display);
                       }));
    diagnostics.line("Loaded saved profile '" + terminal_safe_line(loaded.name) + "'");  // the file's text
    m.sources.profile = convert_profile_units(loaded, context.units);
  }

  // 3. Location row.
  if (a.location && a.site) {
    m.sources.location = load_source_row(*a.location, *a.site, "location", diagnostics);
    m.sources.location_label = csv_row_label("location", *a.location, *a.site);
  }

  // 4. Merge, value by value, sources in priority order. A flag whose value
  // equals its default counts as not given where a CSV column can supply
  // the value; a CSV number of zero or less counts as absent where noted.
  // Each value keeps its source for the shot check.
  const ShotSources& src = m.sources;
  const std::optional<ProfileData>& prof = m.sources.profile;

  const Sourced<double> base_velocity = first_given(
      {from_flag("--velocity", a.velocity), if_positive(from_rifle_row(src, {"VELOCITY", "MV", "MUZZLE_VELOCITY"})),
       from_profile(prof, &ProfileData::velocity, "velocity")},
      by_default(2800.0));
  const Sourced<double> velocity_adjustment =
      first_given({from_flag_unless_default("--velocity-adjustment", a.velocity_adjustment, 0.0),
                   from_rifle_row(src, {"VELOCITY_ADJ", "VEL_ADJ"})},
                  by_default(0.0));
  const Sourced<double> base_bc =
      first_given({from_flag("--bc", a.bc), if_positive(from_rifle_row(src, {"BC"})),
                   from_profile(prof, &ProfileData::bc, "bc")},
                  by_default(0.5));
  const Sourced<double> bc_adjustment =
      first_given({from_flag_unless_default("--bc-adjustment", a.bc_adjustment, 1.0),
                   from_rifle_row(src, {"BC_ADJ", "BC_ADJUSTMENT"})},
                  by_default(1.0));

  const std::optional<Sourced<double>> mass =
      first_given({from_flag("--mass", a.mass), from_profile(prof, &ProfileData::mass, "mass")});
  const std::optional<Sourced<double>> diameter =
      first_given({from_flag("--diameter", a.diameter), from_profile(prof, &ProfileData::diameter, "diameter")});

  const Sourced<double> wind_speed =
      first_given({from_flag_unless_default("--wind-speed", a.wind_speed, 0.0),
                   from_profile(prof, &ProfileData::wind_speed, "wind_speed")},
                  by_default(a.wind_speed));
  const Sourced<double> wind_direction =
      first_given({from_flag_unless_default("--wind-direction", a.wind_direction, 0.0),
                   from_location_row(src, {"WIND_DIR", "WIND_DIRECTION"})},
                  by_default(0.0));
  // The air as some source gave it; absent, the default stands for the
  // standard air at the altitude.
  const std::optional<Sourced<double>> given_temperature =
      first_given({from_flag("--temperature", a.temperature),
                   from_location_row(src, {"TARGET_TEMP", "TEMPERATURE", "TEMP"}), from_rifle_row(src, {"ZERO_TEMP"})});
  const std::optional<Sourced<double>> given_pressure = first_given(
      {from_flag("--pressure", a.pressure), from_location_row(src, {"PRESSURE", "PRESSURE(HPA OR INHG)"})});
  const Sourced<double> temperature = given_temperature.value_or(by_default(convert.default_temperature()));
  const Sourced<double> pressure = given_pressure.value_or(by_default(convert.default_pressure()));
  const Sourced<double> humidity = first_given(
      {from_flag_unless_default("--humidity", a.humidity, 50.0), from_location_row(src, {"HUMIDITY"})},
      by_default(50.0));
  const Sourced<double> altitude =
      first_given({from_flag_unless_default("--altitude", a.altitude, 0.0),
                   from_location_row(src, {"ALTITUDE", "ALT"}), from_rifle_row(src, {"ZERO_ALT"})},
                  by_default(0.0));
  const std::optional<Sourced<double>> zero_distance =
      first_given({from_flag("--auto-zero", a.auto_zero),
                   if_positive(from_rifle_row(src, {"ZERO_RANGE", "ZERO_DISTANCE", "ZERO"})),
                   from_profile(prof, &ProfileData::auto_zero, "auto_zero"),
                   from_profile(prof, &ProfileData::zero_distance, "zero_distance")});

  // The profile's drag model counts only when neither velocity nor BC is
  // typed.
  m.drag_model = a.drag_model;
  if (!a.velocity && !a.bc && prof) m.drag_model = drag_model_from_text(prof->drag_model);

  m.use_bc_segments = a.use_bc_segments || (prof && prof->use_bc_segments.value_or(false));
  // A stored twist hand wins over the flag.
  m.twist_right = first_given({from_profile(prof, &ProfileData::twist_right)}, a.twist_right);
  const Sourced<double> shooting_angle =
      first_given({from_flag_unless_default("--shooting-angle", a.shooting_angle, 0.0),
                   from_profile(prof, &ProfileData::shooting_angle, "shooting_angle")},
                  by_default(a.shooting_angle));
  const std::optional<Sourced<double>> bullet_length =
      first_given({from_flag("--bullet-length", a.bullet_length),
                   from_profile(prof, &ProfileData::bullet_length, "bullet_length")});
  const std::optional<Sourced<double>> sight_height = first_given(
      {from_flag("--sight-height", a.sight_height), from_profile(prof, &ProfileData::sight_height, "sight_height")});
  const std::optional<Sourced<double>> twist_rate = first_given(
      {from_flag("--twist-rate", a.twist_rate), from_profile(prof, &ProfileData::twist_rate, "twist_rate")});

  m.base_velocity = base_velocity.value;
  m.velocity_adjustment = velocity_adjustment.value;
  m.base_bc = base_bc.value;
  m.bc_adjustment = bc_adjustment.value;
  m.wind_speed = wind_speed.value;
  m.wind_direction = wind_direction.value;
  m.temperature = temperature.value;
  m.pressure = pressure.value;
  m.temperature_given = given_temperature.has_value();
  m.pressure_given = given_pressure.has_value();
  m.humidity = humidity.value;
  m.altitude = altitude.value;
  if (zero_distance) m.zero_distance = zero_distance->value;
  m.shooting_angle = shooting_angle.value;
  if (bullet_length) m.bullet_length = bullet_length->value;
  if (sight_height) m.sight_height = sight_height->value;
  if (twist_rate) m.twist_rate = convert.length_in(twist_rate->value);

  // 5. Mass and diameter have no default.
  if (!mass) return make_err(Stop::with_line("Error: --mass is required (or use --saved-profile)"));
  if (!diameter) return make_err(Stop::with_line("Error: --diameter is required (or use --saved-profile)"));
  m.mass = mass->value;
  m.diameter = diameter->value;

  // 6. Typed air is range-checked first; air from a CSV cell and the
  // zero-day air once the shot check has passed them as numbers.
  if (a.temperature) MARVANE_TRY(convert.resolve_temperature(a.temperature).map_error(AppError::message));
  if (a.pressure) MARVANE_TRY(convert.resolve_pressure(a.pressure).map_error(AppError::message));

  // 7. Powder-temperature model.
  if (a.powder_temp) {
    m.powder_temp = convert.temperature_c(*a.powder_temp);
    m.powder_reference_temp = *a.powder_temp;
  } else {
    m.powder_reference_temp =
        convert.imperial() ? kPowderReferenceF : units::celsius_from_fahrenheit(kPowderReferenceF);
  }
  m.powder_temp_sensitivity = a.powder_temp_sensitivity;
  if (!convert.imperial() && a.use_powder_sensitivity && std::fabs(a.powder_temp_sensitivity - 1.0) < kEpsilon) {
    // The default of 1 fps per °F, expressed in m/s per °C.
    m.powder_temp_sensitivity = UnitConverter(UnitSystem::Imperial).powder_sensitivity_ms_per_c(1.0);
  }
  if (a.powder_temp_curve) {
    MARVANE_TRY_ASSIGN(m.powder_temp_curve,
                       parse_powder_temp_curve(*a.powder_temp_curve, context.units).map_error(AppError::message));
  }

  // 8. Derived values.
  m.velocity = m.base_velocity + m.velocity_adjustment;
  m.adjusted_bc = m.base_bc * m.bc_adjustment;
  m.mv_fps = convert.velocity_fps(m.velocity);
  m.caliber_in = convert.length_in(m.diameter);

  // The merged shot, before any table, zero or flight uses it.
  MARVANE_TRY(check_shot({
      {"velocity after adjustment", m.velocity, ShotRule::MuzzleVelocity, {base_velocity, velocity_adjustment}},
      {"BC after adjustment", m.adjusted_bc, ShotRule::Positive, {base_bc, bc_adjustment}},
      {"mass", *mass, ShotRule::Positive},
      {"diameter", *diameter, ShotRule::Positive},
      {"--angle", a.angle, ShotRule::Elevation},
      {"shooting angle", shooting_angle, ShotRule::Elevation},
      {"wind speed", wind_speed, wind_speed_rule(context.units)},
      {"wind direction", wind_direction, ShotRule::Finite},
      // The Lead column's crossing target, always in mph.
      {"--target-speed", a.target_speed, ShotRule::SpeedMph},
      {"temperature", temperature, ShotRule::Finite},
      {"pressure", pressure, ShotRule::Finite},
      {"humidity", humidity, ShotRule::Finite},
      {"altitude", altitude, ShotRule::Finite},
      {"zero distance", zero_distance, ShotRule::Finite},
      ShotValue::bullet_length("bullet length", bullet_length, diameter->value),
      {"sight height", sight_height, ShotRule::Finite},
      {"twist rate", twist_rate, ShotRule::Finite},
      {"--max-range", a.max_range, ShotRule::Positive},
      bore_height_value(a, zero_distance.has_value(), convert),
      {"--sample-interval", a.sample_interval, ShotRule::Finite},
      {"--shot-direction", a.shot_direction, ShotRule::Finite},
      {"--powder-temp", a.powder_temp, ShotRule::Finite},
      {"--powder-temp-sensitivity", a.powder_temp_sensitivity, ShotRule::Finite},
      {"--zero-velocity", a.zero_velocity, ShotRule::Finite},
      {"--zero-temperature", a.zero_temperature, ShotRule::Finite},
      {"--zero-pressure", a.zero_pressure, ShotRule::Finite},
      {"--zero-humidity", a.zero_humidity, ShotRule::Finite},
      {"--zero-altitude", a.zero_altitude, ShotRule::Finite},
      {"--zero-powder-temp", a.zero_powder_temp, ShotRule::Finite},
  }));
  MARVANE_TRY(check_wind_segment_speeds(a.wind_segment, context.units));
  MARVANE_TRY(check_air_ranges(given_temperature, given_pressure, a, convert));
  return m;
}

BcCorrectionInputs bc_correction_inputs(const TrajectoryMerge& m, const commands::Trajectory& a) {
  BcCorrectionInputs in;
  in.units = m.units;
  in.base_bc = m.base_bc;
  in.adjusted_bc = m.adjusted_bc;
  in.base_velocity = m.base_velocity;
  in.adjusted_velocity = m.velocity;
  in.mv_fps = m.mv_fps;
  in.caliber_in = m.caliber_in;
  in.mass = m.mass;
  in.bullet_length = m.bullet_length;
  in.drag_model = m.drag_model;
  in.temperature = m.temperature;
  in.pressure = m.pressure;
  in.altitude = m.altitude;
  in.rifle_row = m.sources.rifle;
  in.location_row = m.sources.location;
  in.profile_loaded = m.sources.profile.has_value();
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
  MARVANE_TRY_ASSIGN(std::vector<BcSegment> bands, parse_bc_segment_args(texts, units));
  if (bands.empty()) return Unit{};
  outcome.bc_segments = std::move(bands);
  // Hand-made bands replace the BC5D ladder, so its muzzle factor comes out
  // of the BC again; a BCCR factor stays.
  if (outcome.source == BcTableSource::Bc5d && std::fabs(outcome.factor) > kEpsilon) {
    outcome.final_bc /= outcome.factor;
  }
  return Unit{};
}

PdfMetadata make_pdf_metadata(const TrajectoryMerge& m, const commands::Trajectory& a, Diagnostics& diagnostics) {
  const UnitConverter convert(m.units);
  PdfMetadata pdf;
  pdf.rifle_name = a.profile_row.value_or("Rifle");
  pdf.location_name = a.location_name ? *a.location_name : a.site.value_or("Field");
  pdf.powder = powder_name_or_csv(a.powder, m.sources.rifle).value_or("");
  pdf.bullet_name = bullet_name_or_csv(a.bullet_name, m.sources.rifle).value_or("");
  if (a.output_file) pdf.output_file = a.output_file->string();
  // The card is computed on this machine, whatever mode handed it over.
  pdf.solver = "local";
  pdf.target_speed_mph = a.target_speed;
  pdf.velocity_fps = convert.velocity_fps(m.velocity);
  pdf.temperature_f = convert.temperature_f(m.temperature);
  pdf.pressure_inhg = convert.pressure_inhg(m.pressure);
  pdf.altitude_ft = convert.height_ft(m.altitude);
  pdf.wind_speed_mph = convert.wind_speed_mph(m.wind_speed);
  pdf.bullet_weight_gr = convert.mass_grains(m.mass);
  const FontScaleChoice scale = resolve_font_scale(a.font_scale, a.font_preset);
  if (scale.warning) diagnostics.line(*scale.warning);
  pdf.font_scale = scale.scale;
  pdf.bold_data = a.bold_data;
  pdf.adjustment_unit = a.adjustment_unit;
  return pdf;
}

TrajectoryConfig make_trajectory_config(const TrajectoryMerge& m, const BcCorrectionOutcome& outcome,
                                        const commands::Trajectory& a) {
  const UnitConverter convert(m.units);
  TrajectoryConfig c;
  c.twist_rate = m.twist_rate;
  c.latitude = a.latitude;
  c.shot_direction = a.shot_direction;
  c.powder_temp = m.powder_temp;
  c.bc_segments = outcome.bc_segments;
  c.powder_temp_curve = m.powder_temp_curve;
  c.velocity = convert.velocity_ms(m.velocity);
  c.angle = a.angle;
  c.bc = outcome.final_bc;
  c.mass = convert.mass_kg(m.mass);
  c.diameter = convert.length_m(m.diameter);
  // A length given by flag or profile; else estimated from diameter and mass.
  c.bullet_length =
      m.bullet_length ? convert.length_m(*m.bullet_length) : fallback_bullet_length_m(c.diameter, c.mass);
  c.max_range = convert.distance_m(a.max_range);
  c.time_step = a.time_step;
  c.temperature = convert.temperature_c(m.temperature);
  c.pressure = convert.pressure_hpa(m.pressure);
  c.temperature_given = m.temperature_given;
  c.pressure_given = m.pressure_given;
  c.humidity = m.humidity;
  c.altitude = convert.height_m(m.altitude);
  c.wind_speed = convert.wind_speed_ms(m.wind_speed);
  c.wind_direction = m.wind_direction;
  // Sight height in inches or mm, bore height in feet or metres.
  c.sight_height = convert.length_m(m.sight_height.value_or(convert.imperial() ? 2.0 : 50.0));
  c.bore_height = convert.height_m(a.bore_height.value_or(convert.imperial() ? 5.0 : 1.5));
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
  c.use_rk4 = !a.use_euler;
  c.use_adaptive = !a.use_rk4_fixed;
  c.units = m.units;
  return c;
}

Result<TrajectoryInputs, Stop> gather_trajectory_inputs(const commands::Trajectory& args,
                                                        const CommandContext& context, AutoZeroStep auto_zero) {
  TrajectoryInputs in;
  MARVANE_TRY_ASSIGN(in.merged, merge_trajectory_inputs(args, context));
  warn_idle_options(args, context.diagnostics);

  // Correction tables and the summary of the values in effect.
  BcCorrectionOutcome outcome = apply_bc_correction_tables(bc_correction_inputs(in.merged, args),
                                                           context.environment, context.diagnostics);

  std::optional<PdfMetadata> pdf_metadata;
  if (args.output == OutputFormat::Pdf) pdf_metadata = make_pdf_metadata(in.merged, args, context.diagnostics);

  // Hand-made velocity bands.
  MARVANE_TRY(apply_manual_bc_segments(outcome, args.bc_segment, context.units).map_error(AppError::message));

  MARVANE_TRY(check_corrected_bc(in.merged, outcome, args));

  in.config = make_trajectory_config(in.merged, outcome, args);
  in.config.pdf_metadata = std::move(pdf_metadata);
  MARVANE_TRY(check_powder_velocity(in, args));

  // Automatic zero: the shot as the run will see it, wind bands aside (the
  // zero uses the scalar wind).
  if (in.merged.zero_distance) {
    MARVANE_TRY(auto_zero(in.config, *in.merged.zero_distance, zero_day_options(args), context.diagnostics));
  }

  MARVANE_TRY_ASSIGN(in.config.wind_segments,
                     parse_wind_segment_args(args.wind_segment, context.units).map_error(AppError::message));
  return in;
}

}  // namespace marvane
