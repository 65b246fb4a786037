#pragma once

// Reading of one downrange wind band from its command-line text.

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane::wind {

// Parses "SPEED:ANGLE:UNTIL_DISTANCE". Imperial text is in mph and yards,
// metric in m/s and metres; the band holds km/h, degrees (unchanged) and
// metres. Fails with a message naming the whole text.
Result<WindSegment, std::string> parse_wind_segment_str(std::string_view text, bool imperial);

}  // namespace marvane::wind
