#pragma once

// The remote trajectory request: one shot in metric values (metres, m/s,
// grams for the bullet, °C, hPa, degrees), built through a builder that
// insists on the five values the service cannot do without, and sent as
// query parameters in the service's imperial units.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace marvane {

class TrajectoryRequestBuilder;

/// One remote trajectory calculation. Fields are listed in the order they
/// are sent; an unset optional field is not sent.
struct TrajectoryRequest {
  double bc_value = 0.0;
  std::string bc_type;            // "G1" or "G7"
  double bullet_mass = 0.0;       // grams
  double muzzle_velocity = 0.0;   // m/s
  double target_distance = 0.0;   // m
  std::optional<double> zero_distance;   // m
  std::optional<double> wind_speed;      // m/s
  std::optional<double> wind_angle;      // degrees, the direction the wind comes from
  std::optional<double> temperature;     // °C
  std::optional<double> pressure;        // hPa
  std::optional<double> humidity;        // percent
  std::optional<double> altitude;        // m
  std::optional<double> shooting_angle;  // degrees, positive uphill
  std::optional<double> latitude;        // degrees
  std::optional<double> longitude;       // degrees
  std::optional<double> shot_direction;  // degrees, azimuth of fire
  std::optional<double> twist_rate;      // inches per turn
  std::optional<double> bullet_diameter;   // m
  std::optional<double> ground_threshold;  // m; -inf: fly on below the ground
  std::optional<bool> enable_weather_zones;
  std::optional<bool> enable_3d_weather;
  std::optional<std::string> wind_shear_model;
  std::optional<std::string> weather_zone_interpolation;
  std::optional<double> trajectory_step;  // m, spacing of the returned points

 private:
  friend class TrajectoryRequestBuilder;
  TrajectoryRequest() = default;
};

/// Collects the request's values, every one optional until `build`. Each
/// setter replaces an earlier value and returns the builder for chaining.
class TrajectoryRequestBuilder {
 public:
  TrajectoryRequestBuilder& bc_value(double value);
  TrajectoryRequestBuilder& bc_type(std::string value);
  TrajectoryRequestBuilder& bullet_mass(double grams);
  TrajectoryRequestBuilder& muzzle_velocity(double metres_per_second);
  TrajectoryRequestBuilder& target_distance(double metres);
  TrajectoryRequestBuilder& zero_distance(double metres);
  TrajectoryRequestBuilder& wind_speed(double metres_per_second);
  TrajectoryRequestBuilder& wind_angle(double degrees);
  TrajectoryRequestBuilder& temperature(double celsius);
  TrajectoryRequestBuilder& pressure(double hectopascals);
  TrajectoryRequestBuilder& humidity(double percent);
  TrajectoryRequestBuilder& altitude(double metres);
  TrajectoryRequestBuilder& shooting_angle(double degrees);
  TrajectoryRequestBuilder& latitude(double degrees);
  TrajectoryRequestBuilder& longitude(double degrees);
  TrajectoryRequestBuilder& shot_direction(double degrees);
  TrajectoryRequestBuilder& twist_rate(double inches_per_turn);
  TrajectoryRequestBuilder& bullet_diameter(double metres);
  TrajectoryRequestBuilder& ground_threshold(double metres);
  TrajectoryRequestBuilder& enable_weather_zones(bool value);
  TrajectoryRequestBuilder& enable_3d_weather(bool value);
  TrajectoryRequestBuilder& wind_shear_model(std::string value);
  TrajectoryRequestBuilder& weather_zone_interpolation(std::string value);
  TrajectoryRequestBuilder& trajectory_step(double metres);

  /// The request, or "<field> is required" for the first of bc_value,
  /// bc_type, bullet_mass, muzzle_velocity and target_distance left unset.
  Result<TrajectoryRequest, std::string> build() const;

 private:
  std::optional<double> bc_value_;
  std::optional<std::string> bc_type_;
  std::optional<double> bullet_mass_;
  std::optional<double> muzzle_velocity_;
  std::optional<double> target_distance_;
  TrajectoryRequest optional_;  // the optional fields, moved over by build
};

/// The request as query parameters in sending order, each value in the
/// service's unit and format: bc_value in its shortest form, the others with
/// fixed decimals; a ground threshold of -inf as -1000000000.0, and +inf or
/// NaN left out. The transport escapes every key and value.
std::vector<std::pair<std::string, std::string>> trajectory_query(const TrajectoryRequest& request);

}  // namespace marvane
