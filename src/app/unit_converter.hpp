#pragma once

// Defaults and plausibility ranges of the air temperature and pressure in the
// run's unit system, the drag-model choice of a stored text, and the reader
// of the powder-temperature curve.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace marvane {

// Holds no data: the defaults and ranges are fixed per unit system. The
// values come back in the unit system they were given in.
namespace UnitConverter {

// Air temperature in °F (imperial) or °C (metric): the default 59 / 15 when
// absent, else the value itself when it lies in -148..392 °F / -100..200 °C.
Result<double, std::string> resolve_temperature(std::optional<double> value, bool imperial);

// Air pressure in inHg (imperial) or hPa (metric): the default 29.92 /
// 1013.25 when absent, else the value itself when it lies in 8..33 inHg /
// 250..1100 hPa.
Result<double, std::string> resolve_pressure(std::optional<double> value, bool imperial);

}  // namespace UnitConverter

// True when the text names the G7 drag function ("g7" or "G7", nothing
// around it); every other text means G1.
bool parse_drag_model_arg(std::string_view text);

// One measured point of the powder-temperature curve: (°C, m/s).
using PowderTempPoint = std::pair<double, double>;

// Reads "TEMP:VELOCITY,TEMP:VELOCITY,..." (°F and fps when imperial, °C and
// m/s when metric) into at least two points in °C and m/s, sorted by
// temperature with no temperature twice.
Result<std::vector<PowderTempPoint>, std::string> parse_powder_temp_curve(std::string_view text,
                                                                          bool imperial);

}  // namespace marvane
