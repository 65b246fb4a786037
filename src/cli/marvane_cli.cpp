#include "cli/marvane_cli.hpp"

#include <array>
#include <utility>

#include "cli/completion.hpp"
#include "cli/range_parser.hpp"

namespace marvane {

using cli::Arg;
using cli::Command;
using cli::PossibleValue;
using cli::ValueKind;

// ---------------------------------------------------------------- value enums

namespace {

template <typename E>
struct EnumWords;

template <>
struct EnumWords<UnitSystem> {
  static constexpr std::array<UnitSystem, 2> all = {UnitSystem::Metric, UnitSystem::Imperial};
  static constexpr const char* type = "UnitSystem";
};
template <>
struct EnumWords<OutputFormat> {
  static constexpr std::array<OutputFormat, 4> all = {OutputFormat::Json, OutputFormat::Csv, OutputFormat::Table,
                                                      OutputFormat::Pdf};
  static constexpr const char* type = "OutputFormat";
};
template <>
struct EnumWords<MonteCarloOutput> {
  static constexpr std::array<MonteCarloOutput, 3> all = {MonteCarloOutput::Summary, MonteCarloOutput::Full,
                                                          MonteCarloOutput::Statistics};
  static constexpr const char* type = "MonteCarloOutput";
};
template <>
struct EnumWords<DragModelArg> {
  static constexpr std::array<DragModelArg, 2> all = {DragModelArg::G1, DragModelArg::G7};
  static constexpr const char* type = "DragModelArg";
};
template <>
struct EnumWords<AdjustmentUnit> {
  static constexpr std::array<AdjustmentUnit, 2> all = {AdjustmentUnit::Mil, AdjustmentUnit::Moa};
  static constexpr const char* type = "AdjustmentUnit";
};
template <>
struct EnumWords<WindShearModelArg> {
  static constexpr std::array<WindShearModelArg, 5> all = {
      WindShearModelArg::None, WindShearModelArg::Logarithmic, WindShearModelArg::PowerLaw,
      WindShearModelArg::EkmanSpiral, WindShearModelArg::CustomLayers};
  static constexpr const char* type = "WindShearModelArg";
};
template <>
struct EnumWords<CompletionShell> {
  static constexpr std::array<CompletionShell, 5> all = {CompletionShell::Bash, CompletionShell::Elvish,
                                                         CompletionShell::Fish, CompletionShell::PowerShell,
                                                         CompletionShell::Zsh};
  static constexpr const char* type = "CompletionShell";
};

template <typename E>
std::vector<PossibleValue> possible_values() {
  std::vector<PossibleValue> out;
  for (E v : EnumWords<E>::all) out.push_back(possible_value(v));
  return out;
}

PossibleValue word(std::string name, std::string help = {}, std::vector<std::string> aliases = {}) {
  return PossibleValue{std::move(name), std::move(help), std::move(aliases), false};
}

}  // namespace

PossibleValue possible_value(UnitSystem v) {
  switch (v) {
    case UnitSystem::Metric:
      return word("metric", "Metric units (m/s, kg, meters, Celsius)");
    case UnitSystem::Imperial:
      return word("imperial", "Imperial units (fps, grains, yards, Fahrenheit)");
  }
  return word("imperial", "Imperial units (fps, grains, yards, Fahrenheit)");
}

PossibleValue possible_value(OutputFormat v) {
  switch (v) {
    case OutputFormat::Json:
      return word("json");
    case OutputFormat::Csv:
      return word("csv");
    case OutputFormat::Table:
      return word("table");
    case OutputFormat::Pdf:
      return word("pdf");
  }
  return word("table");
}

PossibleValue possible_value(MonteCarloOutput v) {
  switch (v) {
    case MonteCarloOutput::Summary:
      return word("summary");
    case MonteCarloOutput::Full:
      return word("full");
    case MonteCarloOutput::Statistics:
      return word("statistics");
  }
  return word("summary");
}

PossibleValue possible_value(DragModelArg v) { return word(v == DragModelArg::G7 ? "g7" : "g1"); }

PossibleValue possible_value(AdjustmentUnit v) {
  if (v == AdjustmentUnit::Moa) return word("moa", "Minutes of Angle (1 MOA = 1.047 inches at 100 yards)");
  return word("mil", "Milliradians (1 MIL = 3.6 inches at 100 yards)");
}

PossibleValue possible_value(WindShearModelArg v) {
  switch (v) {
    case WindShearModelArg::None:
      return word("none");
    case WindShearModelArg::Logarithmic:
      return word("logarithmic");
    case WindShearModelArg::PowerLaw:
      return word("power_law", "", {"power-law", "powerlaw", "exponential"});
    case WindShearModelArg::EkmanSpiral:
      return word("ekman_spiral", "", {"ekman-spiral", "ekman"});
    case WindShearModelArg::CustomLayers:
      return word("custom_layers", "", {"custom-layers", "custom"});
  }
  return word("none");
}

PossibleValue possible_value(CompletionShell v) {
  switch (v) {
    case CompletionShell::Bash:
      return word("bash");
    case CompletionShell::Elvish:
      return word("elvish");
    case CompletionShell::Fish:
      return word("fish");
    case CompletionShell::PowerShell:
      return word("powershell");
    case CompletionShell::Zsh:
      return word("zsh");
  }
  return word("bash");
}

namespace {

template <typename E>
std::string_view word_of(E v) {
  // The canonical words live as long as the process: one table per enum.
  static const std::vector<PossibleValue> table = possible_values<E>();
  for (std::size_t i = 0; i < EnumWords<E>::all.size(); ++i) {
    if (EnumWords<E>::all[i] == v) return table[i].name;
  }
  return {};
}

}  // namespace

std::string_view as_word(UnitSystem v) { return word_of(v); }
std::string_view as_word(OutputFormat v) { return word_of(v); }
std::string_view as_word(MonteCarloOutput v) { return word_of(v); }
std::string_view as_word(DragModelArg v) { return word_of(v); }
std::string_view as_word(AdjustmentUnit v) { return word_of(v); }
std::string_view as_word(WindShearModelArg v) { return word_of(v); }
std::string_view as_word(CompletionShell v) { return word_of(v); }

const std::string& twist_right_default_text() {
  static const std::string text = "true";
  return text;
}

// ---------------------------------------------------------------- definition

namespace {

Arg number(const char* id) { return Arg::option(id).kind_is(ValueKind::F64); }

Arg bounded(const char* id, double min, double max) {
  return Arg::option(id).parser(cli::F64RangeParser{min, max}.as_value_parser());
}

Arg text(const char* id) { return Arg::option(id).kind_is(ValueKind::Text); }

Arg path(const char* id) { return Arg::option(id).kind_is(ValueKind::Path); }

Arg flag(const char* id) { return Arg::flag(id); }

template <typename E>
Arg word_option(const char* id) {
  return Arg::option(id).values(possible_values<E>());
}

Arg velocity_arg(const char* help) { return bounded("velocity", 0, 6000).shrt('v').help_text(help); }
Arg bc_arg(const char* help = "Ballistic coefficient") { return bounded("bc", 0.001, 2).shrt('b').help_text(help); }
Arg mass_arg(const char* help = "Mass (grains for imperial, grams for metric)") {
  return bounded("mass", 0.1, 2000).shrt('m').help_text(help);
}
Arg diameter_arg(const char* help = "Diameter (inches for imperial, mm for metric)") {
  return bounded("diameter", 0.01, 60).shrt('d').help_text(help);
}
Arg humidity_arg(const char* help = "Humidity (0-100%)") {
  return bounded("humidity", 0, 100).default_is("50.0").help_text(help);
}
Arg drag_model_arg() { return word_option<DragModelArg>("drag_model").default_is("g1").help_text("Drag model (G1, G7)"); }
Arg output_arg() {
  return word_option<OutputFormat>("output").shrt('o').default_is("table").help_text("Output format");
}
Arg temperature_arg() {
  return number("temperature").help_text("Temperature (Fahrenheit or Celsius based on --units; default 59 F / 15 C)");
}
Arg pressure_arg() {
  return number("pressure").help_text("Pressure (inHg or hPa based on --units; default 29.92 inHg / 1013.25 hPa)");
}
Arg altitude_arg(const char* help = "Altitude (feet or meters based on --units)") {
  return number("altitude").default_is("0.0").help_text(help);
}
Arg sight_height_arg() {
  return number("sight_height").help_text("Sight height above bore (inches for imperial, mm for metric)");
}
Arg saved_profile_arg() { return text("profile").value_name_is("NAME").help_text("Load parameters from saved profile"); }
Arg bc_table_dir_arg() {
  return path("bc_table_dir").value_name_is("DIR").help_text("Use caliber-specific 5D BC correction tables");
}
Arg bc_table_auto_arg() { return flag("bc_table_auto").help_text("Auto-download BC5D tables when needed"); }
Arg bc_table_url_arg() {
  return text("bc_table_url").default_is(std::string(kDefaultBcTableUrl)).help_text("Base URL for BC5D table downloads");
}
Arg api_url_arg() { return text("api_url").default_is(std::string(kDefaultApiUrl)).help_text("API endpoint URL"); }
Arg offline_fallback_arg() { return flag("offline_fallback").help_text("Use local calculation if API fails"); }
Arg zero_distance_arg() {
  return number("zero_distance").required_is().help_text("Zero distance (yards for imperial, meters for metric)");
}

Command subcommand(const char* name, const char* about, std::vector<Arg> args) {
  Command c;
  c.name = name;
  c.about = about;
  c.args = std::move(args);
  return c;
}

Command trajectory() {
  return subcommand(
      "trajectory", "Calculate a single trajectory",
      {
          path("profile").value_name_is("FILE").help_text("Load parameters from CSV profile file (gun_profiles.csv format)"),
          text("profile_row").value_name_is("NAME").help_text(
              "Row name to load from profile CSV (matches first column, e.g., \"R700_65CM\")"),
          text("saved_profile").value_name_is("NAME").help_text("Load a saved profile by name (from ~/.marvane/profiles/)"),
          path("location").value_name_is("FILE").help_text("Load location/environmental data from CSV file"),
          text("site").value_name_is("NAME").help_text(
              "Site name to load from location CSV (matches first column, e.g., \"ZV_LR\")"),
          velocity_arg("Initial velocity (fps or m/s based on --units)"),
          number("velocity_adjustment").default_is("0.0").hyphen_values().help_text(
              "Velocity adjustment (added to base velocity for truing from chronograph data)"),
          number("angle").shrt('a').default_is("0.0").help_text("Launch angle (degrees)"),
          bc_arg(),
          number("bc_adjustment").default_is("1.0").help_text(
              "BC adjustment factor (multiplier for truing, e.g., 0.85 = 85% of stated BC)"),
          mass_arg(),
          diameter_arg(),
          drag_model_arg(),
          number("max_range").default_is("1000.0").help_text("Maximum range (yards or meters based on --units)"),
          bounded("time_step", 0.00001, 0.1).default_is("0.001").help_text(
              "Integration time step in seconds — RK4/Euler only (the adaptive RK45 default ignores it and steps "
              "adaptively)"),
          number("wind_speed").default_is("0.0").help_text("Wind speed (mph or m/s based on --units)"),
          number("wind_direction").default_is("0.0").help_text(
              "Wind direction (degrees; wind-FROM: 0=headwind, 90=from right, 180=tailwind, 270=from left)"),
          text("wind_segment").value_name_is("SPEED:ANGLE:DIST").repeatable_is().help_text(
              "Downrange wind segment \"SPEED:ANGLE:UNTIL_DISTANCE\" (repeatable). SPEED/UNTIL_DISTANCE follow --units "
              "(mph & yd imperial, m/s & m metric); ANGLE is degrees, same convention as --wind-direction. Each "
              "segment applies from the previous boundary out to UNTIL_DISTANCE; wind is zero beyond the last "
              "segment. Overrides --wind-speed/-direction. Not compatible with --enable-wind-shear"),
          text("bc_segment").value_name_is("VMIN:VMAX:BC").repeatable_is().help_text(
              "Manual velocity-dependent BC segment(s): \"VMIN:VMAX:BC\" (repeatable). VMIN/VMAX are velocities in "
              "--units (fps imperial, m/s metric); the given BC applies while the bullet's speed is in [VMIN, VMAX). "
              "Segments are keyed to VELOCITY (independent of distance/wind). Overrides --bc-table-dir and implies "
              "--use-bc-segments"),
          temperature_arg(),
          pressure_arg(),
          humidity_arg(),
          altitude_arg(),
          output_arg(),
          flag("full").help_text("Show all trajectory points"),
          number("auto_zero").help_text("Automatically zero to target distance (overrides --angle)"),
          sight_height_arg(),
          number("bore_height").help_text(
              "Bore height above ground (feet for imperial, meters for metric). Default: 5ft/1.5m"),
          flag("ignore_ground_impact").help_text("Ignore ground impact detection (trajectory continues to max range)"),
          flag("use_bc_segments").help_text("Enable velocity-based BC segmentation"),
          flag("print_bc_segments").help_text(
              "Print the BC5D-generated segment ladder as ready-to-paste --bc-segment arguments (requires "
              "--bc-table-dir; velocities in the active --units)"),
          flag("enable_magnus").help_text("Enable Magnus effect (requires twist-rate)"),
          flag("enable_coriolis").help_text("Enable Coriolis effect (requires latitude)"),
          flag("use_euler").help_text("Use Euler integration instead of RK45 (RK45 adaptive is default for best accuracy)"),
          flag("use_rk4_fixed").help_text("Use fixed-step RK4 instead of adaptive RK45 (faster but less accurate)"),
          flag("enable_spin_drift").help_text("Enable enhanced spin drift calculations"),
          flag("enable_aerodynamic_jump").help_text(
              "Apply aerodynamic jump as a muzzle launch-angle perturbation (EXPERIMENTAL — heuristic model, QXT-959)"),
          flag("enable_wind_shear").help_text("Enable wind shear (altitude-dependent wind)"),
          flag("sample_trajectory").help_text("Enable trajectory sampling at regular intervals"),
          number("sample_interval").default_is("10.0").help_text(
              "Sampling interval in meters (default: 10) Trajectory sampling interval in meters (used with "
              "--sample-trajectory; always metric, not unit-system dependent)"),
          flag("enable_pitch_damping").help_text("Enable pitch damping for transonic stability analysis"),
          flag("enable_precession").help_text("Enable precession/nutation physics for angular motion modeling"),
          flag("use_cluster_bc").help_text("Use cluster-based BC degradation for improved accuracy"),
          // Correction tables.
          path("bc_table").value_name_is("FILE").help_text("Use precomputed BC correction table instead of online API"),
          bc_table_dir_arg(),
          bc_table_auto_arg(),
          bc_table_url_arg(),
          flag("bc_table_refresh").help_text("Force re-download even if cached"),
          // Bullet and barrel. A metric run reads the length in millimetres.
          number("bullet_length").help_text(
              "Bullet length (inches for imperial, mm for metric; for BC table lookup; estimated from diameter if not "
              "provided)"),
          number("twist_rate").help_text(
              "Barrel twist rate (inches/turn for imperial, mm/turn for metric; e.g. imperial 10 = 1:10\")"),
          Arg::option("twist_right")
              .kind_is(ValueKind::Bool)
              .default_is(twist_right_default_text())
              .default_missing_is("true")
              .help_text("Twist hand: `--twist-right` or `--twist-right true` = right-hand (default); "
                         "`--twist-right false` = left-hand"),
          // Site.
          bounded("latitude", -90, 90).hyphen_values().help_text(
              "Latitude for Coriolis effect and weather zones (degrees, -90 to 90)"),
          bounded("longitude", -180, 180).hyphen_values().help_text("Longitude for weather zones (degrees, -180 to 180)"),
          number("shot_direction").help_text(
              "Shot direction/azimuth for Coriolis and weather zones (degrees, 0=North, 90=East)"),
          number("shooting_angle").default_is("0.0").hyphen_values().help_text(
              "Shooting angle (degrees, positive = uphill, negative = downhill)"),
          // Powder temperature.
          flag("use_powder_sensitivity").help_text("Enable powder temperature sensitivity"),
          number("powder_temp_sensitivity").default_is("1.0").help_text("Powder temperature sensitivity (fps per degree)"),
          number("powder_temp").help_text(
              "Powder temperature (°F/°C). With --powder-temp-curve, this is the powder temperature the curve is "
              "interpolated at to resolve muzzle velocity (defaults to --temperature when omitted, i.e. powder assumed "
              "at air temperature). With --powder-temp-sensitivity (linear model), it is the reference temperature "
              "the stated velocity was measured at (defaults to 70°F / 21°C)"),
          text("powder_temp_curve").value_name_is("TEMP:VEL,...").help_text(
              "Measured powder-temperature -> muzzle-velocity curve as comma-separated TEMP:VELOCITY points, e.g. "
              "\"40:2620,70:2700,100:2760\" (temps in F/C, velocities in fps / m·s⁻¹ per --units). The muzzle "
              "velocity is interpolated from this table at the powder temperature (--powder-temp, or --temperature "
              "if unset; clamped at the endpoints, no extrapolation). Data-driven, non-linear alternative that "
              "OVERRIDES --powder-temp-sensitivity when supplied"),
          // Zero-day conditions.
          bounded("zero_velocity", 0, 6000).help_text(
              "Zero-day muzzle velocity for --auto-zero (fps imperial / m·s⁻¹ metric). Use when the rifle was zeroed "
              "at a different velocity than this shot (e.g. a powder-temp/velocity table)"),
          number("zero_temperature").hyphen_values().help_text(
              "Zero-day air temperature for --auto-zero (°F imperial / °C metric)"),
          number("zero_pressure").help_text("Zero-day barometric pressure for --auto-zero (inHg imperial / hPa metric)"),
          bounded("zero_humidity", 0, 100).help_text("Zero-day relative humidity for --auto-zero (percent, 0-100)"),
          number("zero_altitude").hyphen_values().help_text(
              "Zero-day altitude for --auto-zero (feet imperial / meters metric)"),
          number("zero_powder_temp").hyphen_values().help_text(
              "Zero-day powder temperature for --auto-zero (°F/°C). With --powder-temp-curve, the curve is "
              "interpolated at this temperature to resolve the zero-day muzzle velocity (defaults to "
              "--zero-temperature when omitted). An explicit --zero-velocity still takes precedence"),
          // Online service.
          flag("online").help_text("Route calculations through Flask API for ML enhancements"),
          api_url_arg(),
          offline_fallback_arg(),
          flag("compare").help_text("Show comparison between local and API results"),
          Arg::option("api_timeout").kind_is(ValueKind::U64).default_is("10").help_text("API timeout in seconds"),
          // Weather.
          flag("enable_weather_zones").help_text("Enable automatic weather zone generation"),
          flag("enable_3d_weather").help_text("Enable 3D weather with altitude corrections"),
          word_option<WindShearModelArg>("wind_shear_model").default_is("power_law").help_text(
              "Wind shear model: none, logarithmic, power_law, ekman_spiral, custom_layers"),
          text("weather_zone_interpolation").default_is("linear").help_text("Weather zone interpolation: linear, cubic, step"),
          // Dope card.
          number("target_speed").default_is("0.0").help_text("Target speed in mph (for lead calculation in PDF output)"),
          text("powder").help_text("Powder type/name (for PDF metadata)"),
          text("bullet_name").help_text("Bullet name (for PDF metadata)"),
          text("location_name").help_text("Location name for PDF header (overrides --site for display)"),
          path("output_file").value_name_is("FILE").help_text("Output file path (required for PDF format)"),
          Arg::option("font_scale").kind_is(ValueKind::F32).default_is("1.0").help_text(
              "Font scale factor for PDF output (1.0 = default, 1.5 = 50% larger)"),
          text("font_preset").value_name_is("SIZE").help_text(
              "Font size preset (small, medium, large) — overridden by --font-scale if both given"),
          flag("bold_data").help_text("Use bold font for data cells in PDF output"),
          word_option<AdjustmentUnit>("adjustment_unit").default_is("mil").help_text(
              "Angular unit for the PDF dope card's Drop/Wind/Lead columns (mil or moa)"),
      });
}

Command monte_carlo() {
  return subcommand(
      "monte-carlo", "Run Monte Carlo simulation",
      {
          velocity_arg("Base velocity (fps for imperial, m/s for metric)").required_is(),
          number("angle").shrt('a').default_is("0.0").help_text("Launch angle (degrees)"),
          bc_arg().required_is(),
          mass_arg().required_is(),
          diameter_arg().required_is(),
          Arg::option("num_sims").shrt('n').kind_is(ValueKind::U64).default_is("1000").help_text("Number of simulations"),
          number("velocity_std").default_is("1.0").help_text(
              "Velocity standard deviation (fps for imperial, m/s for metric)"),
          number("angle_std").default_is("0.1").help_text("Angle standard deviation (degrees)"),
          number("bc_std").default_is("0.01").help_text("BC standard deviation"),
          number("wind_std").default_is("1.0").help_text(
              "Wind speed standard deviation (mph for imperial, m/s for metric)"),
          number("wind_speed").default_is("0.0").help_text("Base wind speed (mph for imperial, m/s for metric)"),
          number("wind_direction").default_is("0.0").help_text(
              "Base wind direction (degrees; wind-FROM: 0=headwind, 90=from right, 180=tailwind)"),
          number("target_distance").help_text("Target distance (yards for imperial, meters for metric)"),
          number("target_radius").help_text(
              "Hit-zone radius around the point of aim at the target plane (yards for imperial, meters for metric). "
              "A \"hit\" is a simulation landing within this radius. Default 0.3 m"),
          word_option<MonteCarloOutput>("output").shrt('o').default_is("summary").help_text("Output format"),
      });
}

Command zero() {
  return subcommand(
      "zero", "Calculate zero angle for a target",
      {
          velocity_arg("Initial velocity (fps for imperial, m/s for metric)").required_is(),
          bc_arg().required_is(),
          mass_arg().required_is(),
          diameter_arg().required_is(),
          number("target_distance").required_is().help_text("Target distance (yards for imperial, meters for metric)"),
          number("target_height").default_is("0.0").hyphen_values().help_text(
              "Target height (yards for imperial, meters for metric)"),
          sight_height_arg(),
          temperature_arg(),
          pressure_arg(),
          humidity_arg(),
          altitude_arg(),
          output_arg(),
      });
}

Command estimate_bc() {
  return subcommand(
      "estimate-bc", "Estimate BC from trajectory data (drop and/or velocity), for G1, G7, or both",
      {
          velocity_arg("Initial velocity (fps for imperial, m/s for metric)").required_is(),
          mass_arg().required_is(),
          diameter_arg().required_is(),
          text("data").help_text(
              "Drop data: \"dist,drop;dist,drop;...\" (distance in yd/m, drop in in/m). n-point alternative to "
              "--distance1/--drop1/--distance2/--drop2"),
          text("velocity_data").help_text(
              "Velocity data: \"dist,vel;dist,vel;...\" (distance in yd/m, velocity in fps/mps). Enables the "
              "velocity-retention fit variants"),
          text("drag_model").default_is("both").help_text("Drag model to estimate: g1, g7, or both"),
          number("zero_range").help_text(
              "Zero range of the drop data, in yd/m (dope cards are zeroed). Given → drop is fit as "
              "drop-below-line-of-sight from a rifle zeroed here. Omitted → drop is treated as bore-referenced "
              "(flat-fire drop below the extended bore axis)"),
          number("sight_height").help_text(
              "Sight height above bore (inches/mm) for the zeroed drop fit [default 2 in / 50 mm]"),
          number("temperature").help_text(
              "Air temperature the data was measured at (°F imperial / °C metric) [default 59 F / 15 C]"),
          number("pressure").help_text(
              "Barometric pressure the data was measured at (inHg imperial / hPa metric) [default 29.92 / 1013.25]"),
          humidity_arg("Relative humidity the data was measured at (percent, 0–100)"),
          altitude_arg("Altitude the data was measured at (feet imperial / meters metric)"),
          number("distance1").help_text("Distance 1 (yd/m) — legacy 2-point drop input"),
          number("drop1").hyphen_values().help_text(
              "Drop at distance 1 (inches for imperial, meters for metric) — legacy"),
          number("distance2").help_text("Distance 2 (yd/m) — legacy 2-point drop input"),
          number("drop2").hyphen_values().help_text(
              "Drop at distance 2 (inches for imperial, meters for metric) — legacy"),
          output_arg(),
      });
}

Command generate_bc_segments() {
  return subcommand("generate-bc-segments", "Generate BC segments for velocity-dependent BC",
                    {
                        bc_arg("Base ballistic coefficient").required_is(),
                        mass_arg().required_is(),
                        diameter_arg().required_is(),
                        text("model").default_is("").help_text("Bullet model/name (e.g., \"SMK\", \"ELD-M\", \"VLD\")"),
                        text("drag_model").default_is("G1").help_text("Drag model (G1 or G7)"),
                        output_arg(),
                    });
}

Command true_velocity() {
  return subcommand(
      "true-velocity", "Calculate effective muzzle velocity from observed drop",
      {
          number("measured_drop").required_is().help_text("Measured drop in MILs at the target range"),
          number("range").required_is().help_text(
              "Range at which drop was measured (yards for imperial, meters for metric)"),
          bc_arg().required_is(),
          drag_model_arg(),
          mass_arg("Bullet weight (grains for imperial, grams for metric)").required_is(),
          diameter_arg("Bullet diameter/caliber (inches for imperial, mm for metric)").required_is(),
          number("chrono_velocity").help_text("Chronograph velocity for comparison (fps for imperial, m/s for metric)"),
          number("zero_distance").default_is("100.0").help_text("Zero distance (yards for imperial, meters for metric)"),
          number("sight_height").default_is("2.0").help_text("Sight height above bore (inches for imperial, mm for metric)"),
          number("temperature").help_text(
              "Temperature (Fahrenheit for imperial, Celsius for metric; default 59 F / 15 C)"),
          number("pressure").help_text("Pressure (inHg for imperial, hPa for metric; default 29.92 inHg / 1013.25 hPa)"),
          humidity_arg(),
          altitude_arg("Altitude (feet for imperial, meters for metric)"),
          word_option<UnitSystem>("units").default_is("imperial").help_text("Unit system"),
          bc_table_dir_arg(),
          bc_table_auto_arg(),
          bc_table_url_arg(),
          flag("offline").help_text("Force offline mode using local calculation"),
          offline_fallback_arg(),
          api_url_arg(),
          Arg::option("api_timeout").kind_is(ValueKind::U64).default_is("10").help_text("API request timeout in seconds"),
          number("bullet_length").help_text(
              "Bullet length in inches (for BC table lookup; estimated from diameter if not provided)"),
          output_arg(),
      });
}

// The first six options shared by mpbr, come-ups and wind-card.
std::vector<Arg> checked_bullet_args() {
  return {
      saved_profile_arg(),
      velocity_arg("Initial velocity (fps or m/s based on --units)"),
      bc_arg(),
      mass_arg(),
      diameter_arg(),
      drag_model_arg(),
  };
}

std::vector<Arg> concat(std::vector<Arg> a, std::vector<Arg> b) {
  for (auto& x : b) a.push_back(std::move(x));
  return a;
}

Command mpbr() {
  return subcommand("mpbr", "Calculate Maximum Point-Blank Range (MPBR)",
                    concat(checked_bullet_args(),
                           {
                               number("vital_zone").default_is("8.0").help_text(
                                   "Vital zone diameter (inches for imperial, cm for metric)"),
                               sight_height_arg(),
                               temperature_arg(),
                               pressure_arg(),
                               humidity_arg(),
                               altitude_arg(),
                               output_arg(),
                           }));
}

Command come_ups() {
  return subcommand(
      "come-ups", "Generate come-up (elevation adjustment) table",
      concat(checked_bullet_args(),
             {
                 zero_distance_arg(),
                 number("start").default_is("100.0").help_text("Start range (yards or meters)"),
                 number("end").default_is("1200.0").help_text("End range (yards or meters)"),
                 number("step").default_is("50.0").help_text("Range step (yards or meters)"),
                 word_option<AdjustmentUnit>("adjustment_unit").default_is("mil").help_text("Adjustment unit (mil or moa)"),
                 sight_height_arg(),
                 temperature_arg(),
                 pressure_arg(),
                 humidity_arg(),
                 altitude_arg(),
                 number("wind_speed").default_is("0.0").help_text("Wind speed (mph or m/s based on --units)"),
                 number("wind_direction").default_is("0.0").help_text("Wind direction (degrees, 0=headwind, 90=from right)"),
                 output_arg(),
             }));
}

Command wind_card() {
  return subcommand(
      "wind-card", "Generate wind drift card (wind deflection at multiple speeds)",
      concat(checked_bullet_args(),
             {
                 zero_distance_arg(),
                 text("wind_speeds").default_is("5,10,15,20").help_text(
                     "Comma-separated wind speeds to calculate (mph or m/s)"),
                 number("start").default_is("100.0").help_text("Start range (yards or meters)"),
                 number("end").default_is("1000.0").help_text("End range (yards or meters)"),
                 number("step").default_is("100.0").help_text("Range step (yards or meters)"),
                 word_option<AdjustmentUnit>("adjustment_unit").default_is("mil").help_text("Adjustment unit (mil or moa)"),
                 sight_height_arg(),
                 temperature_arg(),
                 pressure_arg(),
                 number("humidity").default_is("50.0").help_text("Humidity (0-100%)"),
                 altitude_arg(),
                 output_arg(),
             }));
}

Command stability() {
  return subcommand(
      "stability", "Analyze gyroscopic stability (Miller stability factor)",
      {
          saved_profile_arg(),
          number("mass").shrt('m').help_text("Bullet mass (grains for imperial, grams for metric)"),
          number("diameter").shrt('d').help_text("Bullet diameter (inches for imperial, mm for metric)"),
          number("length").shrt('l').required_is().help_text("Bullet length (inches for imperial, mm for metric)"),
          number("twist_rate").shrt('t').required_is().help_text(
              "Barrel twist rate (inches/turn for imperial, mm/turn for metric)"),
          number("velocity").shrt('v').help_text(
              "Muzzle velocity (fps for imperial, m/s for metric; default: 2700 fps / 823 m/s)"),
          temperature_arg(),
          pressure_arg(),
          altitude_arg(),
          output_arg(),
      });
}

Command range_table() {
  return subcommand(
      "range-table", "Generate comprehensive range table (drop, wind, velocity, energy, ToF)",
      {
          saved_profile_arg(),
          number("velocity").shrt('v').help_text("Initial velocity (fps or m/s based on --units)"),
          number("bc").shrt('b').help_text("Ballistic coefficient"),
          number("mass").shrt('m').help_text("Mass (grains for imperial, grams for metric)"),
          number("diameter").shrt('d').help_text("Diameter (inches for imperial, mm for metric)"),
          drag_model_arg(),
          zero_distance_arg(),
          number("start").default_is("100.0").help_text("Start range (yards or meters)"),
          number("end").default_is("1200.0").help_text("End range (yards or meters)"),
          number("step").default_is("50.0").help_text("Range step (yards or meters)"),
          number("wind_speed").default_is("10.0").help_text("Wind speed (mph or m/s based on --units)"),
          number("wind_direction").default_is("90.0").help_text("Wind direction (degrees, 0=headwind, 90=from right)"),
          word_option<AdjustmentUnit>("adjustment_unit").default_is("mil").help_text("Adjustment unit (mil or moa)"),
          sight_height_arg(),
          temperature_arg(),
          pressure_arg(),
          humidity_arg(),
          altitude_arg(),
          output_arg(),
      });
}

Command profile() {
  Command p;
  p.name = "profile";
  p = augment_profile_actions(std::move(p));
  p.subcommand_required = true;
  p.help_when_empty = true;
  p.about = "Manage saved ballistic profiles";
  return p;
}

Command completions() {
  return subcommand("completions", "Generate shell completions",
                    {
                        Arg::positional("shell")
                            .value_name_is("SHELL")
                            .values(possible_values<CompletionShell>())
                            .required_is()
                            .help_text("Shell to generate completions for"),
                    });
}

}  // namespace

Command augment_profile_actions(Command profile_cmd) {
  Arg name = Arg::positional("name").value_name_is("NAME").kind_is(ValueKind::Text).required_is();
  profile_cmd.subcommands.push_back(subcommand(
      "save", "Save a new profile",
      {
          Arg(name).help_text("Profile name (used for recall)"),
          velocity_arg("Initial velocity (fps or m/s based on --units)").required_is(),
          bc_arg().required_is(),
          mass_arg().required_is(),
          diameter_arg().required_is(),
          drag_model_arg(),
          // A metric run stores the twist in millimetres per turn.
          number("twist_rate").help_text("Barrel twist rate (inches/turn for imperial, mm/turn for metric)"),
          sight_height_arg(),
          number("zero_distance").help_text("Default zero distance (yards for imperial, meters for metric)"),
          number("temperature").help_text(
              "Default temperature (Fahrenheit for imperial, Celsius for metric; default 59 F / 15 C)"),
          number("pressure").help_text(
              "Default pressure (inHg for imperial, hPa for metric; default 29.92 inHg / 1013.25 hPa)"),
          humidity_arg("Default humidity"),
          altitude_arg("Default altitude"),
          text("bullet_name").help_text("Bullet name/description"),
          number("wind_speed").help_text("Wind speed (mph or m/s based on --units)"),
          number("wind_direction").help_text("Wind direction (degrees, 0=headwind, 90=from right)"),
          number("shooting_angle").hyphen_values().help_text(
              "Shooting angle (degrees, positive = uphill, negative = downhill)"),
          number("auto_zero").help_text("Auto-zero / zero distance for trajectory"),
          Arg::option("twist_right").kind_is(ValueKind::Bool).help_text("Right-hand twist (default: true)"),
          Arg::option("use_bc_segments").kind_is(ValueKind::Bool).help_text("Enable velocity-based BC segmentation"),
          number("bullet_length").help_text("Bullet length in inches (for BC table lookup)"),
      }));
  profile_cmd.subcommands.push_back(subcommand("list", "List all saved profiles", {}));
  profile_cmd.subcommands.push_back(subcommand("show", "Show details of a saved profile", {Arg(name).help_text("Profile name")}));
  profile_cmd.subcommands.push_back(subcommand("delete", "Delete a saved profile", {Arg(name).help_text("Profile name")}));
  return profile_cmd;
}

Command augment_subcommands(Command root) {
  root.subcommands.push_back(trajectory());
  root.subcommands.push_back(monte_carlo());
  root.subcommands.push_back(zero());
  root.subcommands.push_back(estimate_bc());
  root.subcommands.push_back(generate_bc_segments());
  root.subcommands.push_back(true_velocity());
  root.subcommands.push_back(mpbr());
  root.subcommands.push_back(come_ups());
  root.subcommands.push_back(wind_card());
  root.subcommands.push_back(stability());
  root.subcommands.push_back(range_table());
  root.subcommands.push_back(profile());
  root.subcommands.push_back(completions());
  return root;
}

Command Cli::build_command() {
  Command root;
  root.name = "marvane";
  root.args.push_back(word_option<UnitSystem>("units")
                          .shrt('u')
                          .default_is("imperial")
                          .global_is()
                          .help_text("Unit system for input/output (metric or imperial)"));
  root = augment_subcommands(std::move(root));
  root.subcommand_required = true;
  root.help_when_empty = true;
  root.version = "0.22.17";
  root.about = "High-performance marvane trajectory calculator";
  return root;
}

// ---------------------------------------------------------------- decoding

namespace {

const char* value_type_name(const cli::Value& v) {
  switch (v.index()) {
    case 0:
      return "bool";
    case 1:
      return "f64";
    case 2:
      return "f32";
    case 3:
      return "u64";
    case 4:
      return "String";
    case 5:
      return "PathBuf";
    default:
      return "enum";
  }
}

template <typename T>
struct TypeName;
template <>
struct TypeName<bool> {
  static constexpr const char* name = "bool";
};
template <>
struct TypeName<double> {
  static constexpr const char* name = "f64";
};
template <>
struct TypeName<float> {
  static constexpr const char* name = "f32";
};
template <>
struct TypeName<std::uint64_t> {
  static constexpr const char* name = "u64";
};
template <>
struct TypeName<std::string> {
  static constexpr const char* name = "String";
};
template <>
struct TypeName<std::filesystem::path> {
  static constexpr const char* name = "PathBuf";
};

// Reads fields out of one level's match result; the first failure sticks
// and every later read returns a default value.
class Reader {
 public:
  explicit Reader(cli::Matches& m) : m_(m) {}

  template <typename T>
  T required(const char* id) {
    auto v = take<T>(id);
    if (v) return std::move(*v);
    if (!error_) fail(DecodeError::Kind::MissingRequiredArgument,
                      std::string("the following required argument was not provided: ") + id);
    return T{};
  }

  template <typename T>
  std::optional<T> optional(const char* id) {
    return take<T>(id);
  }

  std::vector<std::string> list(const char* id) {
    std::vector<std::string> out;
    if (error_) return out;
    auto it = m_.args.find(id);
    if (it == m_.args.end()) return out;
    for (auto& value : it->second.values) {
      auto* s = std::get_if<std::string>(&value);
      if (s == nullptr) {
        mismatch(id, value, "String");
        return {};
      }
      out.push_back(std::move(*s));
    }
    m_.args.erase(it);
    return out;
  }

  const std::optional<DecodeError>& error() const { return error_; }

 private:
  template <typename T>
  std::optional<T> take(const char* id) {
    if (error_) return std::nullopt;
    auto it = m_.args.find(id);
    if (it == m_.args.end() || it->second.values.empty()) return std::nullopt;
    cli::Value value = std::move(it->second.values.front());
    m_.args.erase(it);
    return convert<T>(id, value);
  }

  template <typename T>
  std::optional<T> convert(const char* id, cli::Value& value) {
    if constexpr (std::is_enum_v<T>) {
      auto* e = std::get_if<cli::EnumValue>(&value);
      if (e == nullptr || e->index >= EnumWords<T>::all.size()) {
        mismatch(id, value, EnumWords<T>::type);
        return std::nullopt;
      }
      return EnumWords<T>::all[e->index];
    } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
      auto* p = std::get_if<cli::PathValue>(&value);
      if (p == nullptr) {
        mismatch(id, value, TypeName<T>::name);
        return std::nullopt;
      }
      return std::filesystem::path(std::move(p->bytes));
    } else {
      auto* x = std::get_if<T>(&value);
      if (x == nullptr) {
        mismatch(id, value, TypeName<T>::name);
        return std::nullopt;
      }
      return std::move(*x);
    }
  }

  void mismatch(const char* id, const cli::Value& value, const char* wanted) {
    fail(DecodeError::Kind::Mismatch, std::string("Mismatch between definition and access of `") + id +
                                          "`. Could not downcast to " + wanted + ", need to downcast to " +
                                          value_type_name(value));
  }

  void fail(DecodeError::Kind kind, std::string message) {
    if (!error_) error_ = DecodeError{kind, std::move(message)};
  }

  cli::Matches& m_;
  std::optional<DecodeError> error_;
};

template <typename T>
Result<T, DecodeError> finish(Reader& r, T value) {
  if (r.error()) return make_err(*r.error());
  return value;
}

using Path = std::filesystem::path;
using std::string;

commands::Trajectory read_trajectory(Reader& r) {
  commands::Trajectory t;
  t.profile = r.optional<Path>("profile");
  t.profile_row = r.optional<string>("profile_row");
  t.saved_profile = r.optional<string>("saved_profile");
  t.location = r.optional<Path>("location");
  t.site = r.optional<string>("site");
  t.velocity = r.optional<double>("velocity");
  t.velocity_adjustment = r.required<double>("velocity_adjustment");
  t.angle = r.required<double>("angle");
  t.bc = r.optional<double>("bc");
  t.bc_adjustment = r.required<double>("bc_adjustment");
  t.mass = r.optional<double>("mass");
  t.diameter = r.optional<double>("diameter");
  t.drag_model = r.required<DragModelArg>("drag_model");
  t.max_range = r.required<double>("max_range");
  t.time_step = r.required<double>("time_step");
  t.wind_speed = r.required<double>("wind_speed");
  t.wind_direction = r.required<double>("wind_direction");
  t.wind_segment = r.list("wind_segment");
  t.bc_segment = r.list("bc_segment");
  t.temperature = r.optional<double>("temperature");
  t.pressure = r.optional<double>("pressure");
  t.humidity = r.required<double>("humidity");
  t.altitude = r.required<double>("altitude");
  t.output = r.required<OutputFormat>("output");
  t.full = r.required<bool>("full");
  t.auto_zero = r.optional<double>("auto_zero");
  t.sight_height = r.optional<double>("sight_height");
  t.bore_height = r.optional<double>("bore_height");
  t.ignore_ground_impact = r.required<bool>("ignore_ground_impact");
  t.use_bc_segments = r.required<bool>("use_bc_segments");
  t.print_bc_segments = r.required<bool>("print_bc_segments");
  t.enable_magnus = r.required<bool>("enable_magnus");
  t.enable_coriolis = r.required<bool>("enable_coriolis");
  t.use_euler = r.required<bool>("use_euler");
  t.use_rk4_fixed = r.required<bool>("use_rk4_fixed");
  t.enable_spin_drift = r.required<bool>("enable_spin_drift");
  t.enable_aerodynamic_jump = r.required<bool>("enable_aerodynamic_jump");
  t.enable_wind_shear = r.required<bool>("enable_wind_shear");
  t.sample_trajectory = r.required<bool>("sample_trajectory");
  t.sample_interval = r.required<double>("sample_interval");
  t.enable_pitch_damping = r.required<bool>("enable_pitch_damping");
  t.enable_precession = r.required<bool>("enable_precession");
  t.use_cluster_bc = r.required<bool>("use_cluster_bc");
  t.bc_table = r.optional<Path>("bc_table");
  t.bc_table_dir = r.optional<Path>("bc_table_dir");
  t.bc_table_auto = r.required<bool>("bc_table_auto");
  t.bc_table_url = r.required<string>("bc_table_url");
  t.bc_table_refresh = r.required<bool>("bc_table_refresh");
  t.bullet_length = r.optional<double>("bullet_length");
  t.twist_rate = r.optional<double>("twist_rate");
  t.twist_right = r.required<bool>("twist_right");
  t.latitude = r.optional<double>("latitude");
  t.longitude = r.optional<double>("longitude");
  t.shot_direction = r.optional<double>("shot_direction");
  t.shooting_angle = r.required<double>("shooting_angle");
  t.use_powder_sensitivity = r.required<bool>("use_powder_sensitivity");
  t.powder_temp_sensitivity = r.required<double>("powder_temp_sensitivity");
  t.powder_temp = r.optional<double>("powder_temp");
  t.powder_temp_curve = r.optional<string>("powder_temp_curve");
  t.zero_velocity = r.optional<double>("zero_velocity");
  t.zero_temperature = r.optional<double>("zero_temperature");
  t.zero_pressure = r.optional<double>("zero_pressure");
  t.zero_humidity = r.optional<double>("zero_humidity");
  t.zero_altitude = r.optional<double>("zero_altitude");
  t.zero_powder_temp = r.optional<double>("zero_powder_temp");
  t.online = r.required<bool>("online");
  t.api_url = r.required<string>("api_url");
  t.offline_fallback = r.required<bool>("offline_fallback");
  t.compare = r.required<bool>("compare");
  t.api_timeout = r.required<std::uint64_t>("api_timeout");
  t.enable_weather_zones = r.required<bool>("enable_weather_zones");
  t.enable_3d_weather = r.required<bool>("enable_3d_weather");
  t.wind_shear_model = r.required<WindShearModelArg>("wind_shear_model");
  t.weather_zone_interpolation = r.required<string>("weather_zone_interpolation");
  t.target_speed = r.required<double>("target_speed");
  t.powder = r.optional<string>("powder");
  t.bullet_name = r.optional<string>("bullet_name");
  t.location_name = r.optional<string>("location_name");
  t.output_file = r.optional<Path>("output_file");
  t.font_scale = r.required<float>("font_scale");
  t.font_preset = r.optional<string>("font_preset");
  t.bold_data = r.required<bool>("bold_data");
  t.adjustment_unit = r.required<AdjustmentUnit>("adjustment_unit");
  return t;
}

commands::MonteCarlo read_monte_carlo(Reader& r) {
  commands::MonteCarlo c;
  c.velocity = r.required<double>("velocity");
  c.angle = r.required<double>("angle");
  c.bc = r.required<double>("bc");
  c.mass = r.required<double>("mass");
  c.diameter = r.required<double>("diameter");
  c.num_sims = r.required<std::uint64_t>("num_sims");
  c.velocity_std = r.required<double>("velocity_std");
  c.angle_std = r.required<double>("angle_std");
  c.bc_std = r.required<double>("bc_std");
  c.wind_std = r.required<double>("wind_std");
  c.wind_speed = r.required<double>("wind_speed");
  c.wind_direction = r.required<double>("wind_direction");
  c.target_distance = r.optional<double>("target_distance");
  c.target_radius = r.optional<double>("target_radius");
  c.output = r.required<MonteCarloOutput>("output");
  return c;
}

commands::Zero read_zero(Reader& r) {
  commands::Zero c;
  c.velocity = r.required<double>("velocity");
  c.bc = r.required<double>("bc");
  c.mass = r.required<double>("mass");
  c.diameter = r.required<double>("diameter");
  c.target_distance = r.required<double>("target_distance");
  c.target_height = r.required<double>("target_height");
  c.sight_height = r.optional<double>("sight_height");
  c.temperature = r.optional<double>("temperature");
  c.pressure = r.optional<double>("pressure");
  c.humidity = r.required<double>("humidity");
  c.altitude = r.required<double>("altitude");
  c.output = r.required<OutputFormat>("output");
  return c;
}

commands::EstimateBC read_estimate_bc(Reader& r) {
  commands::EstimateBC c;
  c.velocity = r.required<double>("velocity");
  c.mass = r.required<double>("mass");
  c.diameter = r.required<double>("diameter");
  c.data = r.optional<string>("data");
  c.velocity_data = r.optional<string>("velocity_data");
  c.drag_model = r.required<string>("drag_model");
  c.zero_range = r.optional<double>("zero_range");
  c.sight_height = r.optional<double>("sight_height");
  c.temperature = r.optional<double>("temperature");
  c.pressure = r.optional<double>("pressure");
  c.humidity = r.required<double>("humidity");
  c.altitude = r.required<double>("altitude");
  c.distance1 = r.optional<double>("distance1");
  c.drop1 = r.optional<double>("drop1");
  c.distance2 = r.optional<double>("distance2");
  c.drop2 = r.optional<double>("drop2");
  c.output = r.required<OutputFormat>("output");
  return c;
}

commands::GenerateBCSegments read_generate_bc_segments(Reader& r) {
  commands::GenerateBCSegments c;
  c.bc = r.required<double>("bc");
  c.mass = r.required<double>("mass");
  c.diameter = r.required<double>("diameter");
  c.model = r.required<string>("model");
  c.drag_model = r.required<string>("drag_model");
  c.output = r.required<OutputFormat>("output");
  return c;
}

commands::TrueVelocity read_true_velocity(Reader& r) {
  commands::TrueVelocity c;
  c.measured_drop = r.required<double>("measured_drop");
  c.range = r.required<double>("range");
  c.bc = r.required<double>("bc");
  c.drag_model = r.required<DragModelArg>("drag_model");
  c.mass = r.required<double>("mass");
  c.diameter = r.required<double>("diameter");
  c.chrono_velocity = r.optional<double>("chrono_velocity");
  c.zero_distance = r.required<double>("zero_distance");
  c.sight_height = r.required<double>("sight_height");
  c.temperature = r.optional<double>("temperature");
  c.pressure = r.optional<double>("pressure");
  c.humidity = r.required<double>("humidity");
  c.altitude = r.required<double>("altitude");
  c.units = r.required<UnitSystem>("units");
  c.bc_table_dir = r.optional<Path>("bc_table_dir");
  c.bc_table_auto = r.required<bool>("bc_table_auto");
  c.bc_table_url = r.required<string>("bc_table_url");
  c.offline = r.required<bool>("offline");
  c.offline_fallback = r.required<bool>("offline_fallback");
  c.api_url = r.required<string>("api_url");
  c.api_timeout = r.required<std::uint64_t>("api_timeout");
  c.bullet_length = r.optional<double>("bullet_length");
  c.output = r.required<OutputFormat>("output");
  return c;
}

commands::Mpbr read_mpbr(Reader& r) {
  commands::Mpbr c;
  c.profile = r.optional<string>("profile");
  c.velocity = r.optional<double>("velocity");
  c.bc = r.optional<double>("bc");
  c.mass = r.optional<double>("mass");
  c.diameter = r.optional<double>("diameter");
  c.drag_model = r.required<DragModelArg>("drag_model");
  c.vital_zone = r.required<double>("vital_zone");
  c.sight_height = r.optional<double>("sight_height");
  c.temperature = r.optional<double>("temperature");
  c.pressure = r.optional<double>("pressure");
  c.humidity = r.required<double>("humidity");
  c.altitude = r.required<double>("altitude");
  c.output = r.required<OutputFormat>("output");
  return c;
}

commands::ComeUps read_come_ups(Reader& r) {
  commands::ComeUps c;
  c.profile = r.optional<string>("profile");
  c.velocity = r.optional<double>("velocity");
  c.bc = r.optional<double>("bc");
  c.mass = r.optional<double>("mass");
  c.diameter = r.optional<double>("diameter");
  c.drag_model = r.required<DragModelArg>("drag_model");
  c.zero_distance = r.required<double>("zero_distance");
  c.start = r.required<double>("start");
  c.end = r.required<double>("end");
  c.step = r.required<double>("step");
  c.adjustment_unit = r.required<AdjustmentUnit>("adjustment_unit");
  c.sight_height = r.optional<double>("sight_height");
  c.temperature = r.optional<double>("temperature");
  c.pressure = r.optional<double>("pressure");
  c.humidity = r.required<double>("humidity");
  c.altitude = r.required<double>("altitude");
  c.wind_speed = r.required<double>("wind_speed");
  c.wind_direction = r.required<double>("wind_direction");
  c.output = r.required<OutputFormat>("output");
  return c;
}

commands::WindCard read_wind_card(Reader& r) {
  commands::WindCard c;
  c.profile = r.optional<string>("profile");
  c.velocity = r.optional<double>("velocity");
  c.bc = r.optional<double>("bc");
  c.mass = r.optional<double>("mass");
  c.diameter = r.optional<double>("diameter");
  c.drag_model = r.required<DragModelArg>("drag_model");
  c.zero_distance = r.required<double>("zero_distance");
  c.wind_speeds = r.required<string>("wind_speeds");
  c.start = r.required<double>("start");
  c.end = r.required<double>("end");
  c.step = r.required<double>("step");
  c.adjustment_unit = r.required<AdjustmentUnit>("adjustment_unit");
  c.sight_height = r.optional<double>("sight_height");
  c.temperature = r.optional<double>("temperature");
  c.pressure = r.optional<double>("pressure");
  c.humidity = r.required<double>("humidity");
  c.altitude = r.required<double>("altitude");
  c.output = r.required<OutputFormat>("output");
  return c;
}

commands::Stability read_stability(Reader& r) {
  commands::Stability c;
  c.profile = r.optional<string>("profile");
  c.mass = r.optional<double>("mass");
  c.diameter = r.optional<double>("diameter");
  c.length = r.required<double>("length");
  c.twist_rate = r.required<double>("twist_rate");
  c.velocity = r.optional<double>("velocity");
  c.temperature = r.optional<double>("temperature");
  c.pressure = r.optional<double>("pressure");
  c.altitude = r.required<double>("altitude");
  c.output = r.required<OutputFormat>("output");
  return c;
}

commands::RangeTable read_range_table(Reader& r) {
  commands::RangeTable c;
  c.profile = r.optional<string>("profile");
  c.velocity = r.optional<double>("velocity");
  c.bc = r.optional<double>("bc");
  c.mass = r.optional<double>("mass");
  c.diameter = r.optional<double>("diameter");
  c.drag_model = r.required<DragModelArg>("drag_model");
  c.zero_distance = r.required<double>("zero_distance");
  c.start = r.required<double>("start");
  c.end = r.required<double>("end");
  c.step = r.required<double>("step");
  c.wind_speed = r.required<double>("wind_speed");
  c.wind_direction = r.required<double>("wind_direction");
  c.adjustment_unit = r.required<AdjustmentUnit>("adjustment_unit");
  c.sight_height = r.optional<double>("sight_height");
  c.temperature = r.optional<double>("temperature");
  c.pressure = r.optional<double>("pressure");
  c.humidity = r.required<double>("humidity");
  c.altitude = r.required<double>("altitude");
  c.output = r.required<OutputFormat>("output");
  return c;
}

profile_action::Save read_save(Reader& r) {
  profile_action::Save s;
  s.name = r.required<string>("name");
  s.velocity = r.required<double>("velocity");
  s.bc = r.required<double>("bc");
  s.mass = r.required<double>("mass");
  s.diameter = r.required<double>("diameter");
  s.drag_model = r.required<DragModelArg>("drag_model");
  s.twist_rate = r.optional<double>("twist_rate");
  s.sight_height = r.optional<double>("sight_height");
  s.zero_distance = r.optional<double>("zero_distance");
  s.temperature = r.optional<double>("temperature");
  s.pressure = r.optional<double>("pressure");
  s.humidity = r.required<double>("humidity");
  s.altitude = r.required<double>("altitude");
  s.bullet_name = r.optional<string>("bullet_name");
  s.wind_speed = r.optional<double>("wind_speed");
  s.wind_direction = r.optional<double>("wind_direction");
  s.shooting_angle = r.optional<double>("shooting_angle");
  s.auto_zero = r.optional<double>("auto_zero");
  s.twist_right = r.optional<bool>("twist_right");
  s.use_bc_segments = r.optional<bool>("use_bc_segments");
  s.bullet_length = r.optional<double>("bullet_length");
  return s;
}

DecodeError missing_subcommand() {
  return {DecodeError::Kind::MissingSubcommand, "a subcommand is required but one was not provided"};
}

DecodeError unrecognized(const std::string& name) {
  return {DecodeError::Kind::UnrecognizedSubcommand, "the subcommand '" + name + "' wasn't recognized"};
}

}  // namespace

Result<ProfileAction, DecodeError> profile_action_from_matches(cli::Matches& matches) {
  if (!matches.subcommand) return make_err(missing_subcommand());
  auto chosen = std::move(matches.subcommand);
  Reader r(chosen->matches);
  const std::string& name = chosen->name;
  if (name == "save") return finish<ProfileAction>(r, read_save(r));
  if (name == "list") return ProfileAction{profile_action::List{}};
  if (name == "show") return finish<ProfileAction>(r, profile_action::Show{r.required<string>("name")});
  if (name == "delete") return finish<ProfileAction>(r, profile_action::Delete{r.required<string>("name")});
  return make_err(unrecognized(name));
}

Result<Commands, DecodeError> commands_from_matches(cli::Matches& matches) {
  if (!matches.subcommand) return make_err(missing_subcommand());
  auto chosen = std::move(matches.subcommand);
  Reader r(chosen->matches);
  const std::string& name = chosen->name;
  if (name == "trajectory") return finish<Commands>(r, read_trajectory(r));
  if (name == "monte-carlo") return finish<Commands>(r, read_monte_carlo(r));
  if (name == "zero") return finish<Commands>(r, read_zero(r));
  if (name == "estimate-bc") return finish<Commands>(r, read_estimate_bc(r));
  if (name == "generate-bc-segments") return finish<Commands>(r, read_generate_bc_segments(r));
  if (name == "true-velocity") return finish<Commands>(r, read_true_velocity(r));
  if (name == "mpbr") return finish<Commands>(r, read_mpbr(r));
  if (name == "come-ups") return finish<Commands>(r, read_come_ups(r));
  if (name == "wind-card") return finish<Commands>(r, read_wind_card(r));
  if (name == "stability") return finish<Commands>(r, read_stability(r));
  if (name == "range-table") return finish<Commands>(r, read_range_table(r));
  if (name == "profile") {
    auto action = profile_action_from_matches(chosen->matches);
    if (!action.ok()) return make_err(std::move(action.error()));
    return Commands{commands::Profile{std::move(action.value())}};
  }
  if (name == "completions") return finish<Commands>(r, commands::Completions{r.required<CompletionShell>("shell")});
  return make_err(unrecognized(name));
}

Result<Cli, DecodeError> decode_cli(cli::Matches& matches) {
  Reader r(matches);
  const UnitSystem units = r.required<UnitSystem>("units");
  if (r.error()) return make_err(*r.error());
  auto command = commands_from_matches(matches);
  if (!command.ok()) return make_err(std::move(command.error()));
  return Cli{units, std::move(command.value())};
}

Result<Cli, cli::Outcome> parse_cli(const std::vector<std::string>& argv) {
  auto parsed = cli::parse(Cli::build_command(), argv);
  if (!parsed.ok()) return make_err(std::move(parsed.error()));
  auto decoded = decode_cli(parsed.value());
  if (decoded.ok()) return std::move(decoded.value());
  // Every decoding failure, a type mismatch included, is reported like a
  // usage error (status 2) against a fresh definition.
  const DecodeError& e = decoded.error();
  const std::string bin =
      cli::program_name(argv.empty() ? std::string_view() : std::string_view(argv.front()), "marvane");
  return make_err(cli::usage_error(Cli::build_command(), bin, e.message));
}

std::string completion_script(CompletionShell shell) {
  cli::Shell s = cli::Shell::Bash;
  switch (shell) {
    case CompletionShell::Bash:
      s = cli::Shell::Bash;
      break;
    case CompletionShell::Elvish:
      s = cli::Shell::Elvish;
      break;
    case CompletionShell::Fish:
      s = cli::Shell::Fish;
      break;
    case CompletionShell::PowerShell:
      s = cli::Shell::PowerShell;
      break;
    case CompletionShell::Zsh:
      s = cli::Shell::Zsh;
      break;
  }
  return cli::generate_completion(s, Cli::build_command(), "marvane");
}

}  // namespace marvane
