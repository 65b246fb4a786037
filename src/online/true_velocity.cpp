/*
 * Builds the JSON body for the remote velocity-truing request, reads the service's answer back
 * strictly, and joins the two around one HTTP POST in ApiClient::true_velocity. The body is
 * written with insertion-ordered keys, and optional fields are added only when they are set. The
 * answer is checked by strict_record::read against a seven-entry field table, and the result is
 * then unpacked by position. Each failing step maps to its own ApiError: a body that cannot be
 * serialized becomes a request error, while an unreadable or mismatched answer becomes an invalid
 * response.
 */
#include "online/true_velocity.hpp"

#include <array>
#include <nlohmann/json.hpp>

#include "online/api_client.hpp"
#include "common/strict_record.hpp"
#include "common/terminal_text.hpp"

namespace marvane {

namespace {

using strict_record::Field;
using strict_record::FieldType;
using strict_record::Presence;

// Entry order is the index order that read_true_velocity_response unpacks by (0 is
// effective_velocity_fps, 6 is calculated_drop_mil), so any reordering or insertion must be
// matched there. Entries marked Required are dereferenced there without a check.
constexpr std::array<Field, 7> kResponseFields{{
    {"effective_velocity_fps", FieldType::F64, Presence::Required},
    {"velocity_adjustment_fps", FieldType::F64, Presence::Optional},
    {"adjustment_percent", FieldType::F64, Presence::Optional},
    {"confidence", FieldType::Text, Presence::Required},
    {"iterations", FieldType::I32, Presence::Required},
    {"final_error_mil", FieldType::F64, Presence::Required},
    {"calculated_drop_mil", FieldType::F64, Presence::Required},
}};

// The writer's words without its exception tag.
std::string writer_words(const std::string& what) {
  // Cuts after the first "] ", so "[json.exception.type_error.316] invalid UTF-8 byte" becomes
  // "invalid UTF-8 byte". Text with no such tag comes back whole.
  const std::size_t tag_end = what.find("] ");
  return tag_end == std::string::npos ? what : what.substr(tag_end + 2);
}

}  // namespace

Result<std::string, std::string> true_velocity_body(const TrueVelocityRequest& request) {
  // ordered_json keeps insertion order, which makes the keys come out in the same order as the
  // request struct's fields.
  nlohmann::ordered_json body;
  body["measured_drop_mil"] = request.measured_drop_mil;
  body["range_yd"] = request.range_yd;
  body["bc"] = request.bc;
  body["drag_model"] = request.drag_model;
  body["weight_gr"] = request.weight_gr;
  body["caliber"] = request.caliber;
  // This is a generic lambda, so it serves both std::optional<double> and std::optional<bool>. An
  // unset value leaves the key out entirely instead of writing null.
  auto optional = [&body](const char* key, const auto& value) {
    if (value) body[key] = *value;
  };
  optional("zero_range_yd", request.zero_range_yd);
  optional("chrono_velocity_fps", request.chrono_velocity_fps);
  optional("altitude_ft", request.altitude_ft);
  optional("temperature_f", request.temperature_f);
  optional("pressure_inhg", request.pressure_inhg);
  optional("humidity", request.humidity);
  optional("sight_height_in", request.sight_height_in);
  optional("use_bc_enhancement", request.use_bc_enhancement);
  try {
    // Compact; non-finite numbers come out as null; a text that is not
    // UTF-8 throws.
    return body.dump();
  } catch (const nlohmann::json::exception& e) {
    return make_err(writer_words(e.what()));
  }
}

Result<TrueVelocityResponse, std::string> read_true_velocity_response(std::string_view text) {
  // On failure, the reader's message is returned unchanged.
  auto values = strict_record::read(text, "TrueVelocityResponse", kResponseFields);
  if (!values) return make_err(std::move(values.error()));
  auto& v = *values;
  // Gives nullopt for an absent or null slot. The dereferences at indices 0, 5 and 6 rely on those
  // fields being Required, so the reader has already refused any text that lacks them. An F64
  // field holds a double.
  auto number = [&v](std::size_t i) { return v[i] ? std::optional<double>(std::get<double>(*v[i])) : std::nullopt; };
  TrueVelocityResponse response;
  response.effective_velocity_fps = *number(0);
  response.velocity_adjustment_fps = number(1);
  response.adjustment_percent = number(2);
  // The Text and I32 field types arrive as the std::string and std::int32_t alternatives.
  response.confidence = std::get<std::string>(*v[3]);
  response.iterations = std::get<std::int32_t>(*v[4]);
  response.final_error_mil = *number(5);
  response.calculated_drop_mil = *number(6);
  return response;
}

Result<TrueVelocityResponse, ApiError> ApiClient::true_velocity(const TrueVelocityRequest& request) const {
  auto body = true_velocity_body(request);
  if (!body) return make_err(ApiError::request_error("Failed to serialize request: " + body.error()));
  auto answer = send(HttpMethod::Post, "/v1/true-velocity",
                     {{"Content-Type", "application/json"},
                      {"Accept", "application/json"},
                      {"User-Agent", std::string(USER_AGENT)}},
                     std::move(*body));
  if (!answer) return make_err(std::move(answer.error()));
  // A missing body means the reply could not be read; read_failure carries the reason.
  if (!answer->body) return make_err(ApiError::invalid_response("Failed to read response: " + answer->read_failure));
  auto response = read_true_velocity_response(*answer->body);
  if (!response) return make_err(ApiError::invalid_response("JSON parse error: " + terminal_safe(response.error())));
  return std::move(*response);
}

}  // namespace marvane
