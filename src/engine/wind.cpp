/*
 * Parses one wind band's "SPEED:ANGLE:UNTIL_DISTANCE" text into three checked numbers, then
 * converts them to the band's stored units. read_wind_segment_str splits on colons, strictly
 * parses each trimmed field, and rejects a non-finite value, a negative speed or a non-positive
 * distance; parse_wind_segment_str builds on it and only scales. Every error message begins with
 * the whole input through prefix.
 */
#include "engine/wind.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "common/number_text.hpp"
#include "common/text.hpp"
#include "common/units.hpp"

namespace marvane::wind {

namespace {

std::string prefix(std::string_view text) { return "invalid wind segment '" + std::string(text) + "': "; }

}  // namespace

Result<TypedWindSegment, std::string> read_wind_segment_str(std::string_view text) {
  // Every piece is counted but at most three are stored, so "1:2:3:4" gives a count of 4 and is
  // rejected below without overrunning the array.
  std::array<std::string_view, 3> pieces;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = text.find(':', start);
    // With no colon left, npos as the length takes the rest of the text; an empty text gives one
    // empty piece.
    const std::string_view piece = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
    if (count < pieces.size()) pieces[count] = piece;
    ++count;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (count != 3) {
    return make_err(prefix(text) + "expected SPEED:ANGLE:UNTIL_DISTANCE (three colon-separated numbers)");
  }

  static constexpr std::array<const char*, 3> kFieldNames = {"speed", "angle", "until-distance"};
  std::array<double, 3> values{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<double> v = parse_number_strict(trim_unicode(pieces[i]));
    if (!v) {
      return make_err(prefix(text) + kFieldNames[i] + " '" + std::string(pieces[i]) + "' is not a number");
    }
    values[i] = *v;
  }
  const auto [speed, angle, until_distance] = values;

  // Infinite and NaN values are rejected before the range checks, since a NaN would pass both
  // comparisons below.
  if (!std::isfinite(speed) || !std::isfinite(angle) || !std::isfinite(until_distance)) {
    return make_err(prefix(text) + "speed, angle, and until-distance must be finite numbers");
  }
  if (speed < 0.0) return make_err(prefix(text) + "speed must be >= 0");
  if (until_distance <= 0.0) return make_err(prefix(text) + "until-distance must be > 0");
  return TypedWindSegment{speed, angle, until_distance};
}

Result<WindSegment, std::string> parse_wind_segment_str(std::string_view text, bool imperial) {
  MARVANE_TRY_ASSIGN(const TypedWindSegment typed, read_wind_segment_str(text));
  if (imperial) {
    // The angle passes through unchanged in both systems; only speed and distance are scaled.
    return WindSegment{typed.speed * units::kKmhPerMph, typed.angle, typed.until_distance * units::kMetresPerYard};
  }
  return WindSegment{typed.speed * units::kKmhPerMetrePerSecond, typed.angle, typed.until_distance};
}

}  // namespace marvane::wind
