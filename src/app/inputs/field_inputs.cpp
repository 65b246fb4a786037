#include "app/inputs/field_inputs.hpp"

#include "app/inputs/model_choice.hpp"
#include "app/inputs/profile_data.hpp"
#include "app/inputs/shot_inputs.hpp"
#include "app/inputs/unit_converter.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane {

namespace {

// Sight height when neither the flag nor the profile gives one.
constexpr double kDefaultSightHeightIn = 2.0;
constexpr double kDefaultSightHeightMm = 50.0;

// The flag's value, else the profile's field; the stop names the flag.
Result<FieldValue, Stop> required_value(std::optional<double> flag, const std::optional<ProfileData>& profile,
                                        double ProfileData::*field, const char* flag_name) {
  if (flag) return FieldValue{*flag, FieldSource::Flag};
  if (profile) return FieldValue{(*profile).*field, FieldSource::Profile};
  return make_err(Stop::with_line(std::string("Error: ") + flag_name + " is required (or use --profile)"));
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
  v.humidity = options.humidity;
  v.altitude = options.altitude;

  std::optional<ProfileData> profile;
  if (options.profile) {
    MARVANE_TRY_ASSIGN(profile, require_saved_profile(*options.profile, context));
  }

  MARVANE_TRY_ASSIGN(v.velocity, required_value(options.velocity, profile, &ProfileData::velocity, "--velocity"));
  MARVANE_TRY_ASSIGN(v.bc, required_value(options.bc, profile, &ProfileData::bc, "--bc"));
  MARVANE_TRY_ASSIGN(v.mass, required_value(options.mass, profile, &ProfileData::mass, "--mass"));
  MARVANE_TRY_ASSIGN(v.diameter, required_value(options.diameter, profile, &ProfileData::diameter, "--diameter"));

  if (options.sight_height) {
    v.sight_height = {*options.sight_height, FieldSource::Flag};
  } else if (const auto stored = from_profile(profile, &ProfileData::sight_height)) {
    v.sight_height = {*stored, FieldSource::Profile};
  } else {
    v.sight_height = {convert.imperial() ? kDefaultSightHeightIn : kDefaultSightHeightMm, FieldSource::Default};
  }

  // A typed velocity means the shot is described on the command line, so the
  // drag-model flag counts; otherwise the profile's model does.
  v.drag_model = (profile && !options.velocity) ? drag_model_from_text(profile->drag_model) : options.drag_model;
  return v;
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
  shot.station = StationConditions{convert.temperature_c(values.temperature), convert.pressure_hpa(values.pressure),
                                   values.humidity, convert.height_m(values.altitude)};
  return shot;
}

Result<FieldShot, Stop> gather_field_shot(const FieldShotOptions& options, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const FieldShotValues values, gather_field_shot_values(options, context));
  return field_shot_in_engine_units(values);
}

std::vector<double> parse_wind_speeds(std::string_view text) {
  std::vector<double> speeds;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = text.find(',', begin);
    const std::string_view piece =
        text.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
    if (const auto speed = parse_number_strict(trim_unicode(piece))) speeds.push_back(*speed);
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  return speeds;
}

}  // namespace marvane
