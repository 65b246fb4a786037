/*
 * Gathers the values of a field shot from flags and an optional saved profile, checks them, and
 * converts them to engine units. gather_field_shot_values resolves the atmosphere first, then
 * loads the profile. It then takes each shot value from its flag or else from the profile, keeping
 * its source. checked_field_shot runs the shared shot rules on those values plus any the command
 * adds, then calls field_shot_in_engine_units. parse_wind_speeds is a separate helper for comma
 * lists of speeds.
 */
#include "app/inputs/field_inputs.hpp"

#include "app/inputs/model_choice.hpp"
#include "app/inputs/profile_data.hpp"
#include "app/inputs/unit_converter.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane {

namespace {

// Sight height when neither the flag nor the profile gives one.
constexpr double kDefaultSightHeightIn = 2.0;
// The defaults are in the run's units (inches for imperial, millimetres otherwise) because
// length_m converts sight_height later.
constexpr double kDefaultSightHeightMm = 50.0;

// The flag's value, else the profile's field; the stop names the flag.
Result<Sourced<double>, Stop> required_value(std::optional<double> flag, const std::optional<ProfileData>& profile,
                                             double ProfileData::*field, std::string_view flag_name,
                                             std::string_view field_name) {
  // The flag is listed first so it wins over the profile's field; with neither, the stop names the
  // flag to pass.
  if (auto value = first_given({from_flag(flag_name, flag), from_profile(profile, field, field_name)})) {
    return std::move(*value);
  }
  return make_err(Stop::with_line("Error: " + std::string(flag_name) + " is required (or use --profile)"));
}

}  // namespace

Result<FieldShotValues, Stop> gather_field_shot_values(const FieldShotOptions& options,
                                                       const CommandContext& context) {
  const UnitConverter convert(context.units);
  FieldShotValues v;
  v.units = context.units;

  // The atmosphere is checked before anything is read.
  MARVANE_TRY_ASSIGN(v.temperature, convert.resolve_temperature(options.temperature).map_error(AppError::message));
  MARVANE_TRY_ASSIGN(v.pressure, convert.resolve_pressure(options.pressure).map_error(AppError::message));
  // Whether the user gave temperature and pressure is kept apart from the resolved values and
  // carried into StationConditions.
  v.temperature_given = options.temperature.has_value();
  v.pressure_given = options.pressure.has_value();
  v.humidity = options.humidity;
  v.altitude = options.altitude;

  std::optional<ProfileData> profile;
  if (options.profile) {
    // A named profile that cannot be loaded stops the run before any shot value is read.
    MARVANE_TRY_ASSIGN(profile, require_saved_profile(*options.profile, context));
  }

  MARVANE_TRY_ASSIGN(v.velocity,
                     required_value(options.velocity, profile, &ProfileData::velocity, "--velocity", "velocity"));
  MARVANE_TRY_ASSIGN(v.bc, required_value(options.bc, profile, &ProfileData::bc, "--bc", "bc"));
  MARVANE_TRY_ASSIGN(v.mass, required_value(options.mass, profile, &ProfileData::mass, "--mass", "mass"));
  MARVANE_TRY_ASSIGN(v.diameter,
                     required_value(options.diameter, profile, &ProfileData::diameter, "--diameter", "diameter"));
  v.sight_height = first_given({from_flag("--sight-height", options.sight_height),
                                from_profile(profile, &ProfileData::sight_height, "sight_height")},
                               by_default(convert.imperial() ? kDefaultSightHeightIn : kDefaultSightHeightMm));

  // A typed velocity means the shot is described on the command line, so the
  // drag-model flag counts; otherwise the profile's model does.
  v.drag_model = (profile && !options.velocity) ? drag_model_from_text(profile->drag_model) : options.drag_model;
  return v;
}

Result<FieldShot, Stop> checked_field_shot(const FieldShotValues& values, const std::vector<ShotValue>& own_values) {
  // Temperature and pressure were range-checked when they were resolved.
  std::vector<ShotValue> checked = {
      {"velocity", values.velocity, ShotRule::MuzzleVelocity},
      {"BC", values.bc, ShotRule::Positive},
      {"mass", values.mass, ShotRule::Positive},
      {"diameter", values.diameter, ShotRule::Positive},
      {"sight height", values.sight_height, ShotRule::Finite},
      {"--humidity", values.humidity, ShotRule::Finite},
      {"--altitude", values.altitude, ShotRule::Finite},
  };
  // The command's own values are appended after the common ones, so check_shot checks them last.
  checked.insert(checked.end(), own_values.begin(), own_values.end());
  // Conversion to engine units happens only after every value has passed its rule.
  MARVANE_TRY(check_shot(checked));
  return field_shot_in_engine_units(values);
}

FieldShot field_shot_in_engine_units(const FieldShotValues& values) {
  const UnitConverter convert(values.units);
  FieldShot shot;
  shot.units = values.units;
  shot.drag_model = values.drag_model;
  shot.velocity = convert.velocity_ms(values.velocity.value);
  shot.bc = values.bc.value;
  shot.mass = convert.mass_kg(values.mass.value);
  shot.diameter = convert.length_m(values.diameter.value);
  shot.sight_height = convert.length_m(values.sight_height.value);
  // Humidity passes through unconverted, while altitude is converted by height_m.
  shot.station = StationConditions{convert.temperature_c(values.temperature), convert.pressure_hpa(values.pressure),
                                   values.humidity, convert.height_m(values.altitude)};
  shot.station.temperature_given = values.temperature_given;
  shot.station.pressure_given = values.pressure_given;
  return shot;
}

std::vector<double> parse_wind_speeds(std::string_view text) {
  std::vector<double> speeds;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = text.find(',', begin);
    const std::string_view piece =
        text.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
    // Pieces that are not numbers are dropped without an error; e.g. "5, x,10" gives 5 and 10, and
    // an empty text gives no speeds.
    if (const auto speed = parse_number_strict(trim_unicode(piece))) speeds.push_back(*speed);
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  return speeds;
}

}  // namespace marvane
