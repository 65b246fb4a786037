// The `trajectory` subcommand: its options, bound to commands::Trajectory.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"
#include "cli/marvane_cli.hpp"

namespace marvane::commands {
namespace {

// Right-hand twist unless told otherwise.
constexpr std::string_view kTwistRightDefault = "true";

// Each entry binds one Trajectory field to the option spelled in its option() call. Some option
// names differ from their fields: saved_profile takes a profile NAME, while profile takes a CSV
// FILE whose row is picked by profile_row. Options that may need a negative number set
// hyphen_values so that a value such as -25 can follow them. These are velocity_adjustment,
// latitude, longitude, shooting_angle and the zero-day temperature, altitude and powder
// temperature. The checked ranges are time_step 0.00001 to 0.1, latitude -90 to 90, longitude -180
// to 180, zero_velocity 0 to 6000 and zero_humidity 0 to 100.
constexpr std::array kFields = {
    bind<&Trajectory::profile>(option("profile").value_name_is("FILE").help_text(
        "Load parameters from CSV profile file (gun_profiles.csv format)")),
    bind<&Trajectory::profile_row>(
        option("profile_row")
            .value_name_is("NAME")
            .help_text("Row name to load from profile CSV (matches first column, e.g., \"R700_65CM\")")),
    bind<&Trajectory::saved_profile>(option("saved_profile")
                                         .value_name_is("NAME")
                                         .help_text("Load a saved profile by name (from ~/.marvane/profiles/)")),
    bind<&Trajectory::location>(
        option("location").value_name_is("FILE").help_text("Load location/environmental data from CSV file")),
    bind<&Trajectory::site>(option("site").value_name_is("NAME").help_text(
        "Site name to load from location CSV (matches first column, e.g., \"ZV_LR\")")),
    bind<&Trajectory::velocity>(options::velocity("Initial velocity (fps or m/s based on --units)")),
    bind<&Trajectory::velocity_adjustment>(
        option("velocity_adjustment")
            .default_is("0.0")
            .hyphen_values()
            .help_text("Velocity adjustment (added to base velocity for truing from chronograph data)")),
    bind<&Trajectory::angle>(option("angle").shrt('a').default_is("0.0").help_text("Launch angle (degrees)")),
    bind<&Trajectory::bc>(options::bc()),
    bind<&Trajectory::bc_adjustment>(
        option("bc_adjustment")
            .default_is("1.0")
            .help_text("BC adjustment factor (multiplier for truing, e.g., 0.85 = 85% of stated BC)")),
    bind<&Trajectory::mass>(options::mass()),
    bind<&Trajectory::diameter>(options::diameter()),
    bind<&Trajectory::drag_model>(options::drag_model()),
    bind<&Trajectory::max_range>(
        option("max_range").default_is("1000.0").help_text("Maximum range (yards or meters based on --units)")),
    bind<&Trajectory::time_step>(
        option("time_step")
            .range(0.00001, 0.1)
            .default_is("0.001")
            .help_text(
                "Integration time step in seconds — RK4/Euler only (the adaptive RK45 default ignores it and steps "
                "adaptively)")),
    bind<&Trajectory::wind_speed>(options::wind_speed().default_is("0.0")),
    bind<&Trajectory::wind_direction>(
        option("wind_direction")
            .default_is("0.0")
            .help_text("Wind direction (degrees; wind-FROM: 0=headwind, 90=from right, 180=tailwind, 270=from left)")),
    bind<&Trajectory::wind_segment>(
        option("wind_segment")
            .value_name_is("SPEED:ANGLE:DIST")
            .help_text(
                "Downrange wind segment \"SPEED:ANGLE:UNTIL_DISTANCE\" (repeatable). SPEED/UNTIL_DISTANCE follow "
                "--units "
                "(mph & yd imperial, m/s & m metric); ANGLE is degrees, same convention as --wind-direction. Each "
                "segment applies from the previous boundary out to UNTIL_DISTANCE; wind is zero beyond the last "
                "segment. Overrides --wind-speed/-direction. Not compatible with --enable-wind-shear")),
    bind<&Trajectory::bc_segment>(
        option("bc_segment")
            .value_name_is("VMIN:VMAX:BC")
            .help_text(
                "Manual velocity-dependent BC segment(s): \"VMIN:VMAX:BC\" (repeatable). VMIN/VMAX are velocities in "
                "--units (fps imperial, m/s metric); the given BC applies while the bullet's speed is in [VMIN, VMAX). "
                "Segments are keyed to VELOCITY (independent of distance/wind). Overrides --bc-table-dir and implies "
                "--use-bc-segments")),
    bind<&Trajectory::temperature>(options::temperature()),
    bind<&Trajectory::pressure>(options::pressure()),
    bind<&Trajectory::humidity>(options::humidity()),
    bind<&Trajectory::altitude>(options::altitude()),
    bind<&Trajectory::output>(options::output()),
    bind<&Trajectory::full>(option("full").help_text("Show all trajectory points")),
    bind<&Trajectory::auto_zero>(
        option("auto_zero").help_text("Automatically zero to target distance (overrides --angle)")),
    bind<&Trajectory::sight_height>(options::sight_height()),
    bind<&Trajectory::bore_height>(
        option("bore_height")
            .help_text("Bore height above ground (feet for imperial, meters for metric). Default: 5ft/1.5m")),
    bind<&Trajectory::ignore_ground_impact>(
        option("ignore_ground_impact").help_text("Ignore ground impact detection (trajectory continues to max range)")),
    bind<&Trajectory::use_bc_segments>(option("use_bc_segments").help_text("Enable velocity-based BC segmentation")),
    bind<&Trajectory::print_bc_segments>(
        option("print_bc_segments")
            .help_text("Print the BC5D-generated segment ladder as ready-to-paste --bc-segment arguments (requires "
                       "--bc-table-dir; velocities in the active --units)")),
    bind<&Trajectory::enable_magnus>(option("enable_magnus").help_text("Enable Magnus effect (requires twist-rate)")),
    bind<&Trajectory::enable_coriolis>(
        option("enable_coriolis").help_text("Enable Coriolis effect (requires latitude)")),
    bind<&Trajectory::use_euler>(
        option("use_euler")
            .help_text("Use Euler integration instead of RK45 (RK45 adaptive is default for best accuracy)")),
    bind<&Trajectory::use_rk4_fixed>(
        option("use_rk4_fixed").help_text("Use fixed-step RK4 instead of adaptive RK45 (faster but less accurate)")),
    bind<&Trajectory::enable_spin_drift>(
        option("enable_spin_drift").help_text("Enable enhanced spin drift calculations")),
    bind<&Trajectory::enable_aerodynamic_jump>(
        option("enable_aerodynamic_jump")
            .help_text("Apply aerodynamic jump as a muzzle launch-angle perturbation (EXPERIMENTAL — heuristic model, "
                       "QXT-959)")),
    bind<&Trajectory::enable_wind_shear>(
        option("enable_wind_shear").help_text("Enable wind shear (altitude-dependent wind)")),
    bind<&Trajectory::sample_trajectory>(
        option("sample_trajectory").help_text("Enable trajectory sampling at regular intervals")),
    bind<&Trajectory::sample_interval>(
        option("sample_interval")
            .default_is("10.0")
            .help_text("Sampling interval in meters (default: 10) Trajectory sampling interval in meters (used with "
                       "--sample-trajectory; always metric, not unit-system dependent)")),
    bind<&Trajectory::enable_pitch_damping>(
        option("enable_pitch_damping").help_text("Enable pitch damping for transonic stability analysis")),
    bind<&Trajectory::enable_precession>(
        option("enable_precession").help_text("Enable precession/nutation physics for angular motion modeling")),
    bind<&Trajectory::use_cluster_bc>(
        option("use_cluster_bc").help_text("Use cluster-based BC degradation for improved accuracy")),
    // Correction tables.
    bind<&Trajectory::bc_table>(option("bc_table")
                                    .value_name_is("FILE")
                                    .help_text("Use precomputed BC correction table instead of online API")),
    bind<&Trajectory::bc_table_dir>(options::bc_table_dir()),
    bind<&Trajectory::bc_table_auto>(options::bc_table_auto()),
    bind<&Trajectory::bc_table_url>(options::bc_table_url()),
    bind<&Trajectory::bc_table_refresh>(option("bc_table_refresh").help_text("Force re-download even if cached")),
    // Bullet and barrel. A metric run reads the length in millimetres.
    bind<&Trajectory::bullet_length>(option("bullet_length")
                                         .help_text("Bullet length (inches for imperial, mm for metric; for BC table "
                                                    "lookup; estimated from diameter if not "
                                                    "provided)")),
    bind<&Trajectory::twist_rate>(
        option("twist_rate")
            .help_text("Barrel twist rate (inches/turn for imperial, mm/turn for metric; e.g. imperial 10 = 1:10\")")),
    bind<&Trajectory::twist_right>(
        option("twist_right")
            .takes_bool_value()
            .default_is(kTwistRightDefault)
            .default_missing_is("true")
            .help_text("Twist hand: `--twist-right` or `--twist-right true` = right-hand (default); "
                       "`--twist-right false` = left-hand")),
    // Site.
    bind<&Trajectory::latitude>(option("latitude")
                                    .range(-90, 90)
                                    .hyphen_values()
                                    .help_text("Latitude for Coriolis effect and weather zones (degrees, -90 to 90)")),
    bind<&Trajectory::longitude>(option("longitude")
                                     .range(-180, 180)
                                     .hyphen_values()
                                     .help_text("Longitude for weather zones (degrees, -180 to 180)")),
    bind<&Trajectory::shot_direction>(
        option("shot_direction")
            .help_text("Shot direction/azimuth for Coriolis and weather zones (degrees, 0=North, 90=East)")),
    bind<&Trajectory::shooting_angle>(
        option("shooting_angle")
            .default_is("0.0")
            .hyphen_values()
            .help_text("Shooting angle (degrees, positive = uphill, negative = downhill)")),
    // Powder temperature.
    bind<&Trajectory::use_powder_sensitivity>(
        option("use_powder_sensitivity").help_text("Enable powder temperature sensitivity")),
    bind<&Trajectory::powder_temp_sensitivity>(option("powder_temp_sensitivity")
                                                   .default_is("1.0")
                                                   .help_text("Powder temperature sensitivity (fps per °F imperial / m/s per °C "
                                                              "metric)")),
    bind<&Trajectory::powder_temp>(
        option("powder_temp")
            .help_text(
                "Powder temperature (°F/°C). With --powder-temp-curve, this is the powder temperature the curve is "
                "interpolated at to resolve muzzle velocity (defaults to --temperature when omitted, i.e. powder "
                "assumed "
                "at air temperature). With --powder-temp-sensitivity (linear model), it is the reference temperature "
                "the stated velocity was measured at (defaults to 70°F / 21°C)")),
    bind<&Trajectory::powder_temp_curve>(
        option("powder_temp_curve")
            .value_name_is("TEMP:VEL,...")
            .help_text(
                "Measured powder-temperature -> muzzle-velocity curve as comma-separated TEMP:VELOCITY points, e.g. "
                "\"40:2620,70:2700,100:2760\" (temps in F/C, velocities in fps / m·s⁻¹ per --units). The muzzle "
                "velocity is interpolated from this table at the powder temperature (--powder-temp, or --temperature "
                "if unset; clamped at the endpoints, no extrapolation). Data-driven, non-linear alternative that "
                "OVERRIDES --powder-temp-sensitivity when supplied")),
    // Zero-day conditions.
    bind<&Trajectory::zero_velocity>(
        option("zero_velocity")
            .range(0, 6000)
            .help_text(
                "Zero-day muzzle velocity for --auto-zero (fps imperial / m·s⁻¹ metric). Use when the rifle was zeroed "
                "at a different velocity than this shot (e.g. a powder-temp/velocity table)")),
    bind<&Trajectory::zero_temperature>(
        option("zero_temperature")
            .hyphen_values()
            .help_text("Zero-day air temperature for --auto-zero (°F imperial / °C metric)")),
    bind<&Trajectory::zero_pressure>(
        option("zero_pressure").help_text("Zero-day barometric pressure for --auto-zero (inHg imperial / hPa metric)")),
    bind<&Trajectory::zero_humidity>(
        option("zero_humidity").range(0, 100).help_text("Zero-day relative humidity for --auto-zero (percent, 0-100)")),
    bind<&Trajectory::zero_altitude>(
        option("zero_altitude")
            .hyphen_values()
            .help_text("Zero-day altitude for --auto-zero (feet imperial / meters metric)")),
    bind<&Trajectory::zero_powder_temp>(
        option("zero_powder_temp")
            .hyphen_values()
            .help_text("Zero-day powder temperature for --auto-zero (°F/°C). With --powder-temp-curve, the curve is "
                       "interpolated at this temperature to resolve the zero-day muzzle velocity (defaults to "
                       "--zero-temperature when omitted). An explicit --zero-velocity still takes precedence")),
    // Online service.
    bind<&Trajectory::online>(option("online").help_text("Route calculations through Flask API for ML enhancements")),
    bind<&Trajectory::api_url>(options::api_url()),
    bind<&Trajectory::offline_fallback>(options::offline_fallback()),
    bind<&Trajectory::compare>(option("compare").help_text("Show comparison between local and API results")),
    bind<&Trajectory::api_timeout>(option("api_timeout").default_is("10").help_text("API timeout in seconds")),
    // Weather.
    bind<&Trajectory::enable_weather_zones>(
        option("enable_weather_zones").help_text("Enable automatic weather zone generation")),
    bind<&Trajectory::enable_3d_weather>(
        option("enable_3d_weather").help_text("Enable 3D weather with altitude corrections")),
    bind<&Trajectory::wind_shear_model>(
        option("wind_shear_model")
            .default_is("power_law")
            .help_text("Wind shear model: none, logarithmic, power_law, ekman_spiral, custom_layers")),
    bind<&Trajectory::weather_zone_interpolation>(option("weather_zone_interpolation")
                                                      .default_is(kDefaultWeatherZoneInterpolation)
                                                      .help_text("Weather zone interpolation: linear, cubic, step")),
    // Dope card.
    bind<&Trajectory::target_speed>(
        option("target_speed").default_is("0.0").help_text("Target speed in mph (for lead calculation in PDF output)")),
    bind<&Trajectory::powder>(option("powder").help_text("Powder type/name (for PDF metadata)")),
    bind<&Trajectory::bullet_name>(option("bullet_name").help_text("Bullet name (for PDF metadata)")),
    bind<&Trajectory::location_name>(
        option("location_name").help_text("Location name for PDF header (overrides --site for display)")),
    bind<&Trajectory::output_file>(
        option("output_file").value_name_is("FILE").help_text("Output file path (required for PDF format)")),
    bind<&Trajectory::font_scale>(option("font_scale")
                                      .default_is("1.0")
                                      .help_text("Font scale factor for PDF output (1.0 = default, 1.5 = 50% larger)")),
    bind<&Trajectory::font_preset>(
        option("font_preset")
            .value_name_is("SIZE")
            .help_text("Font size preset (small, medium, large) — overridden by --font-scale if both given")),
    bind<&Trajectory::bold_data>(option("bold_data").help_text("Use bold font for data cells in PDF output")),
    bind<&Trajectory::adjustment_unit>(
        option("adjustment_unit")
            .default_is("mil")
            .help_text("Angular unit for the PDF dope card's Drop/Wind/Lead columns (mil or moa)")),
};

}  // namespace

// This registers the table above as the trajectory subcommand during constant initialization. The
// table's wind defaults are 0.0 for both speed and direction, unlike range-table's 10 and 90, so a
// trajectory with no wind flags starts from zero wind. Its adjustment_unit also defaults to mil
// but is spelled inline, because its help text speaks of the PDF dope card columns.
constinit const cli::Subcommand<Commands> trajectory_subcommand =
    cli::record_subcommand<Commands, kFields>("trajectory", "Calculate a single trajectory");

}  // namespace marvane::commands

namespace marvane {

// This gives code outside this file the twist_right default as a std::string. The string is built
// from kTwistRightDefault, the same constant the option's default_is uses, so the two cannot drift
// apart. With no --twist-right the parser fills in "true" from that constant, a bare --twist-right
// fills in "true" from default_missing_is, and --twist-right false selects a left-hand twist.
const std::string& twist_right_default_text() {
  // The function-local static is built on the first call, with initialization that C++ makes
  // thread-safe, and it lives until program exit. The returned reference therefore stays valid,
  // and every call returns the same object holding "true".
  static const std::string text(commands::kTwistRightDefault);
  return text;
}

}  // namespace marvane
