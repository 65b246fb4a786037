#pragma once

// Reading of one downrange wind band from its command-line text.

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane::wind {

// The three numbers of a band's text as typed: speed in mph or m/s, angle
// in degrees, until-distance in yards or metres.
struct TypedWindSegment {
  double speed = 0.0;
  double angle = 0.0;
  double until_distance = 0.0;
};

// Reads "SPEED:ANGLE:UNTIL_DISTANCE": three finite numbers, the speed not
// negative and the distance above 0. Fails with a message naming the whole
// text.
Result<TypedWindSegment, std::string> read_wind_segment_str(std::string_view text);

// Parses "SPEED:ANGLE:UNTIL_DISTANCE" as `read_wind_segment_str` reads it.
// Imperial text is in mph and yards, metric in m/s and metres; the band
// holds km/h, degrees (unchanged) and metres.
Result<WindSegment, std::string> parse_wind_segment_str(std::string_view text, bool imperial);

}  // namespace marvane::wind
