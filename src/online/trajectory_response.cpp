#include "online/trajectory_response.hpp"

#include <nlohmann/json.hpp>

#include "common/units.hpp"

namespace marvane {

namespace {

using json = nlohmann::json;

// A JSON number of any kind as a double.
std::optional<double> plain_number(const json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

// A number, or an object whose "value" is one.
std::optional<double> number_or_wrapped(const json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_object()) {
    const auto inner = value->find("value");
    return inner == value->end() ? std::nullopt : plain_number(&*inner);
  }
  return plain_number(value);
}

// The member of an object, or null when the value is no object or lacks it.
const json* member(const json* object, const char* key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  const auto found = object->find(key);
  return found == object->end() ? nullptr : &*found;
}

// The reader's message without its exception tag ("[json.exception…] ").
std::string reader_words(const std::string& what) {
  const std::size_t tag_end = what.find("] ");
  return tag_end == std::string::npos ? what : what.substr(tag_end + 2);
}

std::optional<ApiTrajectoryPoint> read_point(const json& element) {
  if (!element.is_object()) return std::nullopt;
  const auto distance = number_or_wrapped(member(&element, "distance"));
  const auto velocity = number_or_wrapped(member(&element, "velocity"));
  if (!distance || !velocity) return std::nullopt;
  auto or_zero = [&element](const char* key) { return number_or_wrapped(member(&element, key)).value_or(0.0); };
  ApiTrajectoryPoint point;
  point.distance = *distance * units::kMetresPerYard;
  point.drop = or_zero("drop") * units::kMetresPerInch;
  point.wind_drift = or_zero("wind_drift") * units::kMetresPerInch;
  point.velocity = *velocity * units::kMetresPerFoot;
  point.energy = or_zero("energy") * units::kJoulesPerFootPound;
  point.time = or_zero("time");
  return point;
}

std::optional<std::vector<std::string>> read_corrections(const json& doc) {
  // A present "ml_corrections_applied" decides, even when it is no array.
  const json* value = member(&doc, "ml_corrections_applied");
  if (value == nullptr) value = member(&doc, "corrections_applied");
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<std::string> corrections;
  for (const json& entry : *value) {
    if (entry.is_string()) corrections.push_back(entry.get<std::string>());
  }
  return corrections;
}

}  // namespace

Result<TrajectoryResponse, std::string> read_trajectory_response(std::string_view text) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    return make_err("JSON parse error: " + reader_words(e.what()));
  }
  const json* points = member(&doc, "trajectory");
  if (points == nullptr || !points->is_array()) return make_err(std::string("Missing trajectory array"));

  TrajectoryResponse response;
  for (const json& element : *points) {
    if (auto point = read_point(element)) response.trajectory.push_back(*point);
  }

  const json* results = member(&doc, "results");  // members of a non-object count as missing
  response.barrel_angle =
      number_or_wrapped(member(results, "barrel_angle")).value_or(0.0) * units::kRadiansPerDegree;
  if (const auto tof = number_or_wrapped(member(results, "time_of_flight"))) {
    response.time_of_flight = *tof;
  } else if (!response.trajectory.empty()) {
    response.time_of_flight = response.trajectory.back().time;
  }
  if (const auto h = plain_number(member(results, "max_height"))) response.max_height = *h * units::kMetresPerInch;
  if (const auto v = number_or_wrapped(member(results, "final_velocity"))) {
    response.final_velocity = *v * units::kMetresPerFoot;
  }
  if (const auto e = number_or_wrapped(member(results, "final_energy"))) {
    response.final_energy = *e * units::kJoulesPerFootPound;
  }

  response.bc_confidence = plain_number(member(&doc, "bc_confidence"));
  response.ml_corrections_applied = read_corrections(doc);
  return response;
}

}  // namespace marvane
