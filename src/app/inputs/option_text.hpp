#pragma once

// Readers of the option values that are small texts of their own: the
// powder-temperature curve, the manual BC bands and the downrange wind
// bands. Each error is the message the user sees.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/value_enums.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// One measured point of the powder-temperature curve: (°C, m/s).
using PowderTempPoint = std::pair<double, double>;

/// Reads "TEMP:VELOCITY,TEMP:VELOCITY,..." (°F and fps when imperial, °C
/// and m/s when metric) into at least two points in °C and m/s, sorted by
/// temperature with no temperature twice.
Result<std::vector<PowderTempPoint>, std::string> parse_powder_temp_curve(std::string_view text,
                                                                          UnitSystem units);

/// "VMIN:VMAX:BC" with velocities in fps (imperial) or m/s (metric) → a
/// band in fps.
Result<BcSegment, std::string> parse_bc_segment_arg(std::string_view text, UnitSystem units);

/// Every `--bc-segment` text in order; the first error ends the reading.
Result<std::vector<BcSegment>, std::string> parse_bc_segment_args(const std::vector<std::string>& texts,
                                                                  UnitSystem units);

/// Every `--wind-segment` text in order; the first error ends the reading.
Result<std::vector<WindSegment>, std::string> parse_wind_segment_args(const std::vector<std::string>& texts,
                                                                      UnitSystem units);

}  // namespace marvane
