#include "app/inputs/trajectory_inputs.hpp"

#include <cmath>
#include <limits>

#include "app/inputs/bullet_length.hpp"
#include "app/inputs/model_choice.hpp"
#include "app/inputs/unit_converter.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The powder's reference temperature when none is given: 70 °F.
constexpr double kPowderReferenceF = 70.0;

}  // namespace

Result<TrajectoryMerge, Stop> merge_trajectory_inputs(const commands::Trajectory& a,
                                                      const CommandContext& context) {
  const UnitConverter convert(context.units);
  Diagnostics& diagnostics = context.diagnostics;
  TrajectoryMerge m;
  m.units = context.units;

  // 1. Rifle row.
  if (a.profile && a.profile_row) {
    m.sources.rifle = load_source_row(*a.profile, *a.profile_row, "profile", diagnostics);
  }

  // 2. Saved profile, read in its own unit system and converted to the run's.
  if (a.saved_profile) {
    MARVANE_TRY_ASSIGN(const ProfileData loaded,
                       load_saved_profile(*a.saved_profile, context).map_error([](const AppError& error) {
                         return Stop::with_line("Error loading saved profile: " + error.display);
                       }));
    diagnostics.line("Loaded saved profile '" + loaded.name + "'");
    m.sources.profile = convert_profile_units(loaded, context.units);
  }

  // 3. Location row.
  if (a.location && a.site) {
    m.sources.location = load_source_row(*a.location, *a.site, "location", diagnostics);
  }

  // 4. Merge, value by value, sources in priority order. A flag whose value
  // equals its default counts as not given where a CSV column can supply
  // the value; a CSV number of zero or less counts as absent where noted.
  const CsvRow& rifle = m.sources.rifle;
  const CsvRow& site = m.sources.location;
  const std::optional<ProfileData>& prof = m.sources.profile;

  m.base_velocity = first_given({a.velocity, if_positive(csv_number(rifle, {"VELOCITY", "MV", "MUZZLE_VELOCITY"})),
                                 from_profile(prof, &ProfileData::velocity)},
                                2800.0);
  m.velocity_adjustment =
      first_given({unless_default(a.velocity_adjustment, 0.0), csv_number(rifle, {"VELOCITY_ADJ", "VEL_ADJ"})}, 0.0);
  m.base_bc = first_given(
      {a.bc, if_positive(csv_number(rifle, {"BC"})), from_profile(prof, &ProfileData::bc)}, 0.5);
  m.bc_adjustment =
      first_given({unless_default(a.bc_adjustment, 1.0), csv_number(rifle, {"BC_ADJ", "BC_ADJUSTMENT"})}, 1.0);

  const std::optional<double> mass = first_given({a.mass, from_profile(prof, &ProfileData::mass)});
  const std::optional<double> diameter = first_given({a.diameter, from_profile(prof, &ProfileData::diameter)});

  m.wind_speed =
      first_given({unless_default(a.wind_speed, 0.0), from_profile(prof, &ProfileData::wind_speed)}, a.wind_speed);
  m.wind_direction =
      first_given({unless_default(a.wind_direction, 0.0), csv_number(site, {"WIND_DIR", "WIND_DIRECTION"})}, 0.0);
  m.temperature = first_given({a.temperature, csv_number(site, {"TARGET_TEMP", "TEMPERATURE", "TEMP"}),
                               csv_number(rifle, {"ZERO_TEMP"})},
                              convert.default_temperature());
  m.pressure = first_given({a.pressure, csv_number(site, {"PRESSURE", "PRESSURE(HPA OR INHG)"})},
                           convert.default_pressure());
  m.humidity = first_given({unless_default(a.humidity, 50.0), csv_number(site, {"HUMIDITY"})}, 50.0);
  m.altitude = first_given({unless_default(a.altitude, 0.0), csv_number(site, {"ALTITUDE", "ALT"}),
                            csv_number(rifle, {"ZERO_ALT"})},
                           0.0);
  m.zero_distance = first_given({a.auto_zero, if_positive(csv_number(rifle, {"ZERO_RANGE", "ZERO_DISTANCE", "ZERO"})),
                                 from_profile(prof, &ProfileData::auto_zero),
                                 from_profile(prof, &ProfileData::zero_distance)});

  // The profile's drag model counts only when neither velocity nor BC is
  // typed.
  m.drag_model = a.drag_model;
  if (!a.velocity && !a.bc && prof) m.drag_model = drag_model_from_text(prof->drag_model);

  m.use_bc_segments = a.use_bc_segments || (prof && prof->use_bc_segments.value_or(false));
  // A stored twist hand wins over the flag.
  m.twist_right = first_given({from_profile(prof, &ProfileData::twist_right)}, a.twist_right);
  m.shooting_angle = first_given(
      {unless_default(a.shooting_angle, 0.0), from_profile(prof, &ProfileData::shooting_angle)}, a.shooting_angle);
  m.bullet_length = first_given({a.bullet_length, from_profile(prof, &ProfileData::bullet_length)});
  m.sight_height = first_given({a.sight_height, from_profile(prof, &ProfileData::sight_height)});
  if (const auto twist = first_given({a.twist_rate, from_profile(prof, &ProfileData::twist_rate)})) {
    m.twist_rate = convert.length_in(*twist);
  }

  // 5. Mass and diameter have no default.
  if (!mass) return make_err(Stop::with_line("Error: --mass is required (or use --saved-profile)"));
  if (!diameter) return make_err(Stop::with_line("Error: --diameter is required (or use --saved-profile)"));
  m.mass = *mass;
  m.diameter = *diameter;

  // 6. Only values typed on the command line are range-checked.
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

  // Correction tables and the summary of the values in effect.
  BcCorrectionOutcome outcome = apply_bc_correction_tables(bc_correction_inputs(in.merged, args),
                                                           context.environment, context.diagnostics);

  // Hand-made velocity bands.
  MARVANE_TRY(apply_manual_bc_segments(outcome, args.bc_segment, context.units).map_error(AppError::message));

  in.config = make_trajectory_config(in.merged, outcome, args);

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
