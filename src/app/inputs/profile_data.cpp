/*
 * Reads and writes a saved profile's JSON and converts a profile between unit systems. from_json
 * runs the strict reader over a fixed field table and copies each read value into a ProfileData by
 * its index in that table. to_json writes the same keys in the same order. timestamp_string
 * supplies the text kept in "created". convert_profile_units rescales every unit-bearing field
 * when the profile's system differs from the run's.
 */
#include "app/inputs/profile_data.hpp"

#include <array>
#include <chrono>

#include <nlohmann/json.hpp>

#include "app/report/json.hpp"
#include "common/strict_record.hpp"
#include "common/text.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

using strict_record::Field;
using strict_record::FieldType;
using strict_record::Presence;
using strict_record::Value;

// The fields of a profile file in declaration order: the first six are
// required, the Optional ones may be null, the Defaulted ones (units and the
// air) take their defaults when absent but may not be null.
constexpr std::array<Field, 23> kProfileFields = {{
    {"name", FieldType::Text, Presence::Required},
    {"velocity", FieldType::F64, Presence::Required},
    {"bc", FieldType::F64, Presence::Required},
    {"mass", FieldType::F64, Presence::Required},
    {"diameter", FieldType::F64, Presence::Required},
    {"drag_model", FieldType::Text, Presence::Required},
    {"twist_rate", FieldType::F64, Presence::Optional},
    {"sight_height", FieldType::F64, Presence::Optional},
    {"zero_distance", FieldType::F64, Presence::Optional},
    {"units", FieldType::Text, Presence::Defaulted},
    {"temperature", FieldType::F64, Presence::Defaulted},
    {"pressure", FieldType::F64, Presence::Defaulted},
    {"humidity", FieldType::F64, Presence::Defaulted},
    {"altitude", FieldType::F64, Presence::Defaulted},
    {"bullet_name", FieldType::Text, Presence::Optional},
    {"created", FieldType::Text, Presence::Optional},
    {"wind_speed", FieldType::F64, Presence::Optional},
    {"wind_direction", FieldType::F64, Presence::Optional},
    {"shooting_angle", FieldType::F64, Presence::Optional},
    {"auto_zero", FieldType::F64, Presence::Optional},
    {"twist_right", FieldType::Boolean, Presence::Optional},
    {"use_bc_segments", FieldType::Boolean, Presence::Optional},
    {"bullet_length", FieldType::F64, Presence::Optional},
}};

// Copies a read field of the expected type into the record.
template <typename T>
void take(const std::optional<Value>& v, T& out) {
  // A missing value, or one of another variant type, leaves out untouched, so the struct's default
  // is kept (for example temperature 59 for a file without "temperature").
  if (v && std::holds_alternative<T>(*v)) out = std::get<T>(*v);
}
template <typename T>
void take(const std::optional<Value>& v, std::optional<T>& out) {
  // A missing value leaves the optional empty.
  if (v && std::holds_alternative<T>(*v)) out = std::get<T>(*v);
}

// Any system other than Metric is written as "imperial".
const char* unit_system_word(UnitSystem units) { return units == UnitSystem::Metric ? "metric" : "imperial"; }

}  // namespace

Result<ProfileData, AppError> ProfileData::from_json(std::string_view text) {
  // The indices into v below follow kProfileFields. Reordering that table means renumbering every
  // take call, or fields will be read into the wrong members.
  auto read = strict_record::read(text, "ProfileData", kProfileFields);
  if (!read) {
    const std::string& shown = read.error();
    // The reader's message is what the user sees; the second text is the debug form, with the same
    // message quoted.
    return make_err(AppError::with_debug(shown, "JsonError { message: " + debug_quote(shown) + " }"));
  }
  const auto& v = read.value();
  ProfileData p;
  take(v[0], p.name);
  take(v[1], p.velocity);
  take(v[2], p.bc);
  take(v[3], p.mass);
  take(v[4], p.diameter);
  take(v[5], p.drag_model);
  take(v[6], p.twist_rate);
  take(v[7], p.sight_height);
  take(v[8], p.zero_distance);
  std::optional<std::string> units;
  take(v[9], units);
  // Only the exact text "metric" selects Metric. A missing field, "Metric" or any other word reads
  // as imperial.
  p.units = units == "metric" ? UnitSystem::Metric : UnitSystem::Imperial;
  take(v[10], p.temperature);
  take(v[11], p.pressure);
  take(v[12], p.humidity);
  take(v[13], p.altitude);
  take(v[14], p.bullet_name);
  take(v[15], p.created);
  take(v[16], p.wind_speed);
  take(v[17], p.wind_direction);
  take(v[18], p.shooting_angle);
  take(v[19], p.auto_zero);
  take(v[20], p.twist_right);
  take(v[21], p.use_bc_segments);
  take(v[22], p.bullet_length);
  return p;
}

Result<std::string, AppError> ProfileData::to_json(const ProfileData& p) {
  // ordered_json keeps insertion order, so the file lists keys in the order of these assignments,
  // which matches kProfileFields.
  nlohmann::ordered_json j;
  j["name"] = p.name;
  j["velocity"] = p.velocity;
  j["bc"] = p.bc;
  j["mass"] = p.mass;
  j["diameter"] = p.diameter;
  j["drag_model"] = p.drag_model;
  // Assigning always creates the key, so these optional fields appear in every file. The wind and
  // later fields go through set_if_present instead.
  j["twist_rate"] = json_or_null(p.twist_rate);
  j["sight_height"] = json_or_null(p.sight_height);
  j["zero_distance"] = json_or_null(p.zero_distance);
  j["units"] = unit_system_word(p.units);
  j["temperature"] = p.temperature;
  j["pressure"] = p.pressure;
  j["humidity"] = p.humidity;
  j["altitude"] = p.altitude;
  j["bullet_name"] = json_or_null(p.bullet_name);
  j["created"] = json_or_null(p.created);
  set_if_present(j, "wind_speed", p.wind_speed);
  set_if_present(j, "wind_direction", p.wind_direction);
  set_if_present(j, "shooting_angle", p.shooting_angle);
  set_if_present(j, "auto_zero", p.auto_zero);
  set_if_present(j, "twist_right", p.twist_right);
  set_if_present(j, "use_bc_segments", p.use_bc_segments);
  set_if_present(j, "bullet_length", p.bullet_length);
  return json_text(j);
}

std::string timestamp_string() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  // A clock set before the epoch gives a negative count, which is stored as "0".
  return seconds < 0 ? "0" : std::to_string(seconds);
}

ProfileData convert_profile_units(const ProfileData& profile, UnitSystem run_units) {
  const bool to_metric = run_units == UnitSystem::Metric;
  ProfileData p = profile;
  // The result always carries the run's system, even when no number changes.
  p.units = run_units;
  // Same system: the copy is returned with its numbers untouched.
  if (profile.units == run_units) return p;

  // Each conversion multiplies imperial → metric and divides back.
  auto scale = [to_metric](double v, double factor) { return to_metric ? v * factor : v / factor; };
  auto scale_opt = [&](std::optional<double>& v, double factor) {
    // An absent optional stays absent rather than becoming 0.
    if (v) v = scale(*v, factor);
  };
  p.velocity = scale(p.velocity, units::kMetresPerFoot);     // fps ↔ m/s
  p.mass = scale(p.mass, units::kGramsPerGrain);             // grains ↔ grams
  p.diameter = scale(p.diameter, units::kMillimetresPerInch);  // in ↔ mm
  // Twist rate is a length per turn, so it scales like the other inch and millimetre lengths.
  scale_opt(p.twist_rate, units::kMillimetresPerInch);
  scale_opt(p.sight_height, units::kMillimetresPerInch);
  scale_opt(p.bullet_length, units::kMillimetresPerInch);
  scale_opt(p.zero_distance, units::kMetresPerYard);           // yd ↔ m
  scale_opt(p.auto_zero, units::kMetresPerYard);
  // BC, humidity, wind direction and shooting angle have no unit to convert and are left as they
  // were.
  scale_opt(p.wind_speed, units::kMetresPerSecondPerMph);      // mph ↔ m/s
  p.pressure = scale(p.pressure, units::kHpaPerInHg);         // inHg ↔ hPa
  p.altitude = scale(p.altitude, units::kMetresPerFoot);       // ft ↔ m
  // Temperature has an offset as well as a scale, so it cannot go through scale and uses the
  // dedicated conversions.
  p.temperature = to_metric ? units::celsius_from_fahrenheit(p.temperature)
                            : units::fahrenheit_from_celsius(p.temperature);
  return p;
}

}  // namespace marvane
