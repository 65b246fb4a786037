#pragma once

// Engine operations called directly by the command layer.

#include <span>
#include <utility>

namespace marvane::cli_api {

// Muzzle velocity (m/s) at a powder temperature (°C) from measured
// (°C, m/s) points given in any order: linear between neighbouring points,
// the nearest end point's velocity outside them (and for a NaN
// temperature, the last point's). The curve must not be empty.
double interpolate_powder_temp_curve(std::span<const std::pair<double, double>> curve, double temperature);

}  // namespace marvane::cli_api
