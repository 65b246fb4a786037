/*
 * Turns banded wind input into one solver vector per band, and formats the engine error for
 * debugging.
 */
#include "engine/records.hpp"

#include <cmath>

#include "common/text.hpp"
#include "common/units.hpp"

namespace marvane {

WindSegmentState WindSegmentState::from_segments(std::vector<WindSegment> segments) {
  WindSegmentState state;
  state.vectors.reserve(segments.size());
  for (const auto& s : segments) {
    const double a = s.angle * units::kRadiansPerDegree;
    const double speed_ms = s.speed / units::kKmhPerMetrePerSecond;
    // A 36 km/h wind at 90° becomes about (0, 0, -10) m/s: it comes from the right, so it pushes
    // the bullet left.
    state.vectors.push_back(Vec3{-speed_ms * std::cos(a), 0.0, -speed_ms * std::sin(a)});
  }
  state.segments = std::move(segments);
  return state;
}

std::string MarvaneError::debug() const {
  return "MarvaneError { message: " + debug_quote(message) + " }";
}

}  // namespace marvane
