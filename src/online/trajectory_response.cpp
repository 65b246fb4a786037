#include "online/trajectory_response.hpp"

#include <array>
#include <nlohmann/json.hpp>

#include "common/strict_record.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

// Nesting deeper than this is refused rather than walked; the answer itself
// needs four levels (answer, path, point, wrapped number).
constexpr std::size_t kMaxDepth = 128;

// The members of a point, in service units, and those of "results".
enum PointKey : std::size_t { kDistance, kVelocity, kDrop, kWindDrift, kEnergy, kTime, kPointKeys };
constexpr std::array<const char*, kPointKeys> kPointNames{"distance", "velocity", "drop", "wind_drift", "energy",
                                                          "time"};
enum ResultKey : std::size_t { kBarrelAngle, kTimeOfFlight, kMaxHeight, kFinalVelocity, kFinalEnergy, kResultKeys };
constexpr std::array<const char*, kResultKeys> kResultNames{"barrel_angle", "time_of_flight", "max_height",
                                                            "final_velocity", "final_energy"};

template <std::size_t N>
std::size_t slot_of(const std::array<const char*, N>& names, const std::string& key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (key == names[i]) return i;
  }
  return N;
}

// An event reader that keeps only the values the answer is made of and
// walks past the rest, so that an answer costs little more memory than its
// text whatever its shape. A key given twice counts as its last occurrence.
class ResponseReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  using Corrections = std::optional<std::vector<std::string>>;

  bool is_object = false;                                    // the answer is an object
  std::optional<std::vector<ApiTrajectoryPoint>> path;       // a "trajectory" array
  std::array<std::optional<double>, kResultKeys> results{};  // service units
  std::optional<double> bc_confidence;
  std::optional<Corrections> ml_corrections;  // present: the key was given
  std::optional<Corrections> corrections;
  std::string error;

  bool null() override { return value(Met{}); }
  bool boolean(bool) override { return value(Met{}); }
  bool number_integer(number_integer_t n) override { return number(static_cast<double>(n)); }
  bool number_unsigned(number_unsigned_t n) override { return number(static_cast<double>(n)); }
  bool number_float(number_float_t n, const string_t&) override { return number(n); }
  bool string(string_t& s) override {
    Met met;
    met.text = &s;
    return value(met);
  }
  bool binary(binary_t&) override { return value(Met{}); }

  bool start_object(std::size_t) override { return open(Shape::Object); }
  bool start_array(std::size_t) override { return open(Shape::Array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    key_ = k;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = strict_record::reader_words(e.what());
    return false;
  }

 private:
  enum class Frame { Top, Path, Point, PointWrap, Results, ResultsWrap, Corrections, Skip };
  enum class Shape { Scalar, Object, Array };

  // One value met: a number, a text, or anything else.
  struct Met {
    Shape shape = Shape::Scalar;
    std::optional<double> number;
    std::string* text = nullptr;
  };

  bool number(double n) {
    Met met;
    met.number = n;
    return value(met);
  }

  // A number, or an object that may wrap one under "value": the object's
  // frame, after which its "value" is stored in `slot`.
  Frame number_or_wrapped(const Met& met, std::optional<double>& slot, Frame wrap) {
    slot = met.number;
    if (met.shape != Shape::Object) return Frame::Skip;
    wrapped_ = std::nullopt;
    wrap_target_ = &slot;
    return wrap;
  }

  // Stores a value met at the current place; a container that opens there
  // gets the frame returned.
  Frame land(const Met& met) {
    if (frames_.empty()) {
      is_object = met.shape == Shape::Object;
      return is_object ? Frame::Top : Frame::Skip;
    }
    switch (frames_.back()) {
      case Frame::Top:
        if (key_ == "trajectory") {
          path.reset();
          if (met.shape != Shape::Array) return Frame::Skip;
          path.emplace();
          return Frame::Path;
        }
        if (key_ == "results") {
          results = {};  // a value that is no object has no members
          return met.shape == Shape::Object ? Frame::Results : Frame::Skip;
        }
        if (key_ == "bc_confidence") {
          bc_confidence = met.number;
        } else if (key_ == "ml_corrections_applied" || key_ == "corrections_applied") {
          std::optional<Corrections>& list = key_ == "ml_corrections_applied" ? ml_corrections : corrections;
          list.emplace();
          if (met.shape == Shape::Array) {
            list->emplace();
            list_ = &**list;
            return Frame::Corrections;
          }
        }
        return Frame::Skip;
      case Frame::Path:
        if (met.shape != Shape::Object) return Frame::Skip;
        point_ = {};
        return Frame::Point;
      case Frame::Point: {
        const std::size_t slot = slot_of(kPointNames, key_);
        return slot == kPointKeys ? Frame::Skip : number_or_wrapped(met, point_[slot], Frame::PointWrap);
      }
      case Frame::Results: {
        const std::size_t slot = slot_of(kResultNames, key_);
        if (slot == kResultKeys) return Frame::Skip;
        if (slot == kMaxHeight) {  // a plain number only
          results[slot] = met.number;
          return Frame::Skip;
        }
        return number_or_wrapped(met, results[slot], Frame::ResultsWrap);
      }
      case Frame::PointWrap:
      case Frame::ResultsWrap:
        if (key_ == "value") wrapped_ = met.number;
        return Frame::Skip;
      case Frame::Corrections:
        if (met.text != nullptr) list_->push_back(std::move(*met.text));
        return Frame::Skip;
      case Frame::Skip:
        return Frame::Skip;
    }
    return Frame::Skip;
  }

  bool value(const Met& met) {
    land(met);
    return true;
  }

  bool open(Shape shape) {
    if (frames_.size() >= kMaxDepth) {
      error = "recursion limit exceeded";
      return false;
    }
    Met met;
    met.shape = shape;
    frames_.push_back(land(met));
    return true;
  }

  bool close() {
    const Frame closed = frames_.back();
    frames_.pop_back();
    if (closed == Frame::PointWrap || closed == Frame::ResultsWrap) {
      *wrap_target_ = wrapped_;
    } else if (closed == Frame::Point && point_[kDistance] && point_[kVelocity]) {
      path->push_back(converted_point());
    }
    return true;
  }

  ApiTrajectoryPoint converted_point() const {
    auto or_zero = [this](std::size_t slot) { return point_[slot].value_or(0.0); };
    ApiTrajectoryPoint point;
    point.distance = *point_[kDistance] * units::kMetresPerYard;
    point.drop = or_zero(kDrop) * units::kMetresPerInch;
    point.wind_drift = or_zero(kWindDrift) * units::kMetresPerInch;
    point.velocity = *point_[kVelocity] * units::kMetresPerFoot;
    point.energy = or_zero(kEnergy) * units::kJoulesPerFootPound;
    point.time = or_zero(kTime);
    return point;
  }

  std::vector<Frame> frames_;
  std::string key_;
  std::array<std::optional<double>, kPointKeys> point_{};  // the open point, service units
  std::optional<double> wrapped_;                          // the open wrapper's "value"
  std::optional<double>* wrap_target_ = nullptr;
  std::vector<std::string>* list_ = nullptr;  // the open corrections list
};

}  // namespace

Result<TrajectoryResponse, std::string> read_trajectory_response(std::string_view text) {
  ResponseReader reader;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json,
                                 /*strict=*/true)) {
    return make_err("JSON parse error: " + reader.error);
  }
  if (!reader.is_object || !reader.path) return make_err(std::string("Missing trajectory array"));

  TrajectoryResponse response;
  response.trajectory = std::move(*reader.path);
  const auto& results = reader.results;
  response.barrel_angle = results[kBarrelAngle].value_or(0.0) * units::kRadiansPerDegree;
  if (results[kTimeOfFlight]) {
    response.time_of_flight = *results[kTimeOfFlight];
  } else if (!response.trajectory.empty()) {
    response.time_of_flight = response.trajectory.back().time;
  }
  if (results[kMaxHeight]) response.max_height = *results[kMaxHeight] * units::kMetresPerInch;
  if (results[kFinalVelocity]) response.final_velocity = *results[kFinalVelocity] * units::kMetresPerFoot;
  if (results[kFinalEnergy]) response.final_energy = *results[kFinalEnergy] * units::kJoulesPerFootPound;

  response.bc_confidence = reader.bc_confidence;
  // A present "ml_corrections_applied" decides, even when it is no array.
  if (reader.ml_corrections) {
    response.ml_corrections_applied = std::move(*reader.ml_corrections);
  } else if (reader.corrections) {
    response.ml_corrections_applied = std::move(*reader.corrections);
  }
  return response;
}

}  // namespace marvane
