/*
 * Collects a trajectory request through chained builder setters, checks in build that the five
 * required values were set, and turns the finished request into ordered query pairs in the
 * service's units. The required values sit in their own optionals, while each optional setter
 * writes straight into the request held in optional_, which build copies before laying the
 * required values over it. trajectory_query adds each set field in a fixed order, converting and
 * formatting it as it goes. calculate_trajectory sends those pairs to /v1/calculate and reads the
 * reply body as a trajectory answer.
 */
#include "online/trajectory_request.hpp"

#include <cmath>

#include "common/number_text.hpp"
#include "common/terminal_text.hpp"
#include "common/units.hpp"
#include "online/api_client.hpp"

namespace marvane {

namespace {

// What the service reads as "never stop at the ground".
constexpr const char* kNoGroundThreshold = "-1000000000.0";

}  // namespace

// Required values are kept apart from optional_, because the request's own fields default to zero
// and could not tell an unset value from a real zero.
TrajectoryRequestBuilder& TrajectoryRequestBuilder::bc_value(double value) {
  bc_value_ = value;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::bc_type(std::string value) {
  bc_type_ = std::move(value);
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::bullet_mass(double grams) {
  bullet_mass_ = grams;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::muzzle_velocity(double metres_per_second) {
  muzzle_velocity_ = metres_per_second;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::target_distance(double metres) {
  target_distance_ = metres;
  return *this;
}
// Optional values go straight into optional_; calling a setter again overwrites the value, and
// nothing here unsets one.
TrajectoryRequestBuilder& TrajectoryRequestBuilder::zero_distance(double metres) {
  optional_.zero_distance = metres;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::wind_speed(double metres_per_second) {
  optional_.wind_speed = metres_per_second;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::wind_angle(double degrees) {
  optional_.wind_angle = degrees;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::temperature(double celsius) {
  optional_.temperature = celsius;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::pressure(double hectopascals) {
  optional_.pressure = hectopascals;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::humidity(double percent) {
  optional_.humidity = percent;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::altitude(double metres) {
  optional_.altitude = metres;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::shooting_angle(double degrees) {
  optional_.shooting_angle = degrees;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::latitude(double degrees) {
  optional_.latitude = degrees;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::longitude(double degrees) {
  optional_.longitude = degrees;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::shot_direction(double degrees) {
  optional_.shot_direction = degrees;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::twist_rate(double inches_per_turn) {
  optional_.twist_rate = inches_per_turn;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::bullet_diameter(double metres) {
  optional_.bullet_diameter = metres;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::ground_threshold(double metres) {
  optional_.ground_threshold = metres;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::enable_weather_zones(bool value) {
  optional_.enable_weather_zones = value;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::enable_3d_weather(bool value) {
  optional_.enable_3d_weather = value;
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::wind_shear_model(std::string value) {
  optional_.wind_shear_model = std::move(value);
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::weather_zone_interpolation(std::string value) {
  optional_.weather_zone_interpolation = std::move(value);
  return *this;
}
TrajectoryRequestBuilder& TrajectoryRequestBuilder::trajectory_step(double metres) {
  optional_.trajectory_step = metres;
  return *this;
}

Result<TrajectoryRequest, std::string> TrajectoryRequestBuilder::build() const {
  // The checks run in field order, so when both bc_value and bc_type are unset, only bc_value is
  // named.
  if (!bc_value_) return make_err(std::string("bc_value is required"));
  if (!bc_type_) return make_err(std::string("bc_type is required"));
  if (!bullet_mass_) return make_err(std::string("bullet_mass is required"));
  if (!muzzle_velocity_) return make_err(std::string("muzzle_velocity is required"));
  if (!target_distance_) return make_err(std::string("target_distance is required"));
  // The optional fields are copied from optional_ first and the required ones written over them;
  // build is const, so the builder can build again.
  TrajectoryRequest request = optional_;
  request.bc_value = *bc_value_;
  request.bc_type = *bc_type_;
  request.bullet_mass = *bullet_mass_;
  request.muzzle_velocity = *muzzle_velocity_;
  request.target_distance = *target_distance_;
  return request;
}

std::vector<std::pair<std::string, std::string>> trajectory_query(const TrajectoryRequest& r) {
  using namespace units;
  std::vector<std::pair<std::string, std::string>> query;
  auto add = [&query](const char* key, std::string value) { query.emplace_back(key, std::move(value)); };
  // A set number converted to the service's unit, with fixed decimals
  // (correctly rounded, ties to even).
  auto number = [&add](const char* key, const std::optional<double>& value, double (*convert)(double),
                       int decimals) {
    // An unset value adds no pair. With one of the "same" conversions, a latitude of 45.125 sent
    // with two decimals is a tie and, rounded to even, becomes "45.12".
    if (value) add(key, format_fixed(convert(*value), decimals));
  };
  auto same = [](double v) { return v; };
  auto yards = [](double m) { return m / kMetresPerYard; };
  auto feet = [](double m) { return m / kMetresPerFoot; };
  auto inches = [](double m) { return m / kMetresPerInch; };
  auto flag = [&add](const char* key, const std::optional<bool>& value) {
    if (value) add(key, *value ? "true" : "false");
  };
  auto text = [&add](const char* key, const std::optional<std::string>& value) {
    if (value) add(key, *value);
  };

  // The required values are always added: bc_type as it stands, and each required double turns
  // into a set optional when passed to number.
  add("bc_value", format_number(r.bc_value));
  add("bc_type", r.bc_type);
  number("bullet_mass", r.bullet_mass, [](double g) { return g / kGramsPerGrainRounded; }, 1);
  number("muzzle_velocity", r.muzzle_velocity, feet, 1);
  number("target_distance", r.target_distance, yards, 1);
  number("zero_distance", r.zero_distance, yards, 1);
  number("wind_speed", r.wind_speed, [](double ms) { return ms * kMphPerMetrePerSecondRemote; }, 1);
  number("wind_angle", r.wind_angle, same, 1);
  number("temperature", r.temperature, fahrenheit_from_celsius, 1);
  number("pressure", r.pressure, [](double hpa) { return hpa / kHpaPerInHg; }, 2);
  number("humidity", r.humidity, same, 1);
  number("altitude", r.altitude, feet, 1);
  number("shooting_angle", r.shooting_angle, same, 1);
  // The pressure and both coordinates get two decimals, bullet_diameter three, trajectory_step
  // four, and the rest one.
  number("latitude", r.latitude, same, 2);
  number("longitude", r.longitude, same, 2);
  number("shot_direction", r.shot_direction, same, 1);
  number("twist_rate", r.twist_rate, same, 1);
  number("bullet_diameter", r.bullet_diameter, inches, 3);
  if (r.ground_threshold) {
    const double g = *r.ground_threshold;
    // A finite threshold is sent as given, without conversion to yards or feet; for example, -2.25
    // rounds to even as "-2.2".
    if (std::isfinite(g)) {
      add("ground_threshold", format_fixed(g, 1));
    } else if (g < 0.0) {
      add("ground_threshold", kNoGroundThreshold);
    }
    // +inf and NaN: the service's own ground is used.
  }
  // Flags go out as the words "true" or "false".
  flag("enable_weather_zones", r.enable_weather_zones);
  flag("enable_3d_weather", r.enable_3d_weather);
  text("wind_shear_model", r.wind_shear_model);
  text("weather_zone_interpolation", r.weather_zone_interpolation);
  // trajectory_step comes last, after the text fields, following the order of the request's
  // fields.
  number("trajectory_step", r.trajectory_step, yards, 4);
  return query;
}

Result<TrajectoryResponse, ApiError> ApiClient::calculate_trajectory(const TrajectoryRequest& request) const {
  // The whole request travels in the query string built by trajectory_query.
  auto answer = send(HttpMethod::Get, "/v1/calculate",
                     {{"Accept", "application/json"}, {"User-Agent", std::string(USER_AGENT)}}, {},
                     trajectory_query(request));
  if (!answer) return make_err(std::move(answer.error()));
  // A reply with no body becomes an invalid-response error that carries the read failure.
  if (!answer->body) return make_err(ApiError::invalid_response(answer->read_failure));
  auto response = read_trajectory_response(*answer->body);
  // The reader's error text may carry bytes from the reply, so terminal_safe strips its control
  // characters before the error can be shown.
  if (!response) return make_err(ApiError::invalid_response(terminal_safe(response.error())));
  return std::move(*response);
}

}  // namespace marvane
