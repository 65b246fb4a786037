#pragma once

// The remote velocity truing: the request sent to the service and the answer
// read back, both in the service's own units (yards, grains, inches, feet,
// °F, inHg, ft/s, milliradians), as their field names say.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace marvane {

/// What the service needs to true a muzzle velocity. Fields are sent in this
/// order; an unset optional field is left out of the body.
struct TrueVelocityRequest {
  double measured_drop_mil = 0.0;
  double range_yd = 0.0;
  double bc = 0.0;
  std::string drag_model;  // "G1" or "G7"
  double weight_gr = 0.0;
  double caliber = 0.0;  // inches
  std::optional<double> zero_range_yd;
  std::optional<double> chrono_velocity_fps;
  std::optional<double> altitude_ft;
  std::optional<double> temperature_f;
  std::optional<double> pressure_inhg;
  std::optional<double> humidity;  // percent
  std::optional<double> sight_height_in;
  std::optional<bool> use_bc_enhancement;
};

/// The service's answer.
struct TrueVelocityResponse {
  double effective_velocity_fps = 0.0;
  std::optional<double> velocity_adjustment_fps;
  std::optional<double> adjustment_percent;
  std::string confidence;
  std::int32_t iterations = 0;
  double final_error_mil = 0.0;
  double calculated_drop_mil = 0.0;
};

/// The request as one compact JSON object, keys in field order, numbers in
/// their shortest round-trip form with ".0" kept on whole numbers, a number
/// that is not finite as null. Fails with the JSON writer's message (a text
/// that is not UTF-8).
Result<std::string, std::string> true_velocity_body(const TrueVelocityRequest& request);

/// Reads an answer strictly: every required key once with a value of its
/// exact type (`iterations` a JSON integer within 32 bits), optional numbers
/// absent or null, unknown keys ignored, nothing but white space after the
/// object. Fails with the reader's message and its place in the text.
Result<TrueVelocityResponse, std::string> read_true_velocity_response(std::string_view text);

}  // namespace marvane
