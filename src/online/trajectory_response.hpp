#pragma once

// The remote trajectory answer, read leniently from the service's JSON (in
// yards, inches, ft/s, ft·lbf and degrees) and held in metric values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace marvane {

/// One point of the remote path.
struct ApiTrajectoryPoint {
  double distance = 0.0;    // m downrange
  double drop = 0.0;        // m
  double wind_drift = 0.0;  // m
  double velocity = 0.0;    // m/s
  double energy = 0.0;      // J
  double time = 0.0;        // s
};

/// The service's result of one trajectory calculation.
struct TrajectoryResponse {
  std::vector<ApiTrajectoryPoint> trajectory;  // in the order of the answer
  double barrel_angle = 0.0;                   // rad
  double time_of_flight = 0.0;                 // s
  std::optional<double> bc_confidence;         // as sent (a fraction)
  std::optional<std::vector<std::string>> ml_corrections_applied;
  std::optional<double> max_height;      // m
  std::optional<double> final_velocity;  // m/s
  std::optional<double> final_energy;    // J
};

/// Reads the answer's text. A number may also come wrapped as {"value": n}
/// (except max_height and bc_confidence); points without a numeric distance
/// or velocity are skipped, other missing point values are 0; the time of
/// flight falls back to the last kept point's time; a corrections value that
/// is not an array (null included) gives none. Fails with "JSON parse
/// error: …" for text that is not one JSON value, or with "Missing trajectory
/// array" when the top level is no object holding a "trajectory" array.
Result<TrajectoryResponse, std::string> read_trajectory_response(std::string_view text);

}  // namespace marvane
