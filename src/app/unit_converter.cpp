/*
 * Checks and converts command-line inputs, returning message strings through Result on failure.
 * Temperature and pressure get a standard default when absent and an inclusive range check in the
 * caller's unit system. A drag-model flag is recognised case-insensitively, and a powder
 * temperature curve is parsed into metric points sorted by temperature with no duplicate
 * temperatures.
 */
#include "app/unit_converter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/number_text.hpp"
#include "common/text.hpp"
#include "common/unicode_case.hpp"

namespace marvane {

namespace UnitConverter {

namespace {

bool within(double value, double low, double high) {
  // A NaN fails both comparisons and so is refused.
  return value >= low && value <= high;
}

}  // namespace

Result<double, std::string> resolve_temperature(std::optional<double> value, bool imperial) {
  // Defaults are returned in the caller's units: 59 °F or 15 °C, 29.92 inHg or 1013.25 hPa.
  // Accepted values are returned unconverted.
  if (!value) return imperial ? 59.0 : 15.0;
  const double t = *value;
  if (imperial) {
    // The bounds are inclusive and the two systems agree: -148 °F is -100 °C and 392 °F is 200 °C.
    // So -148 passes and -149 is refused.
    if (within(t, -148.0, 392.0)) return t;
    return make_err("--temperature " + format_number(t) +
                    " F is out of range (expected ~-148..392 F for imperial units)");
  }
  if (within(t, -100.0, 200.0)) return t;
  return make_err("--temperature " + format_number(t) +
                  " C is out of range (expected ~-100..200 C for metric units)");
}

Result<double, std::string> resolve_pressure(std::optional<double> value, bool imperial) {
  if (!value) return imperial ? 29.92 : 1013.25;
  const double p = *value;
  if (imperial) {
    if (within(p, 8.0, 33.0)) return p;
    return make_err("--pressure " + format_number(p) +
                    " inHg is out of range (expected ~8..33 inHg for imperial units)");
  }
  if (within(p, 250.0, 1100.0)) return p;
  return make_err("--pressure " + format_number(p) +
                  " hPa is out of range (expected ~250..1100 hPa for metric units)");
}

}  // namespace UnitConverter

bool parse_drag_model_arg(std::string_view text) {
  // Returns true only for "G7" in any letter case, such as "g7". All other text gives false.
  return unicode_upper(text) == "G7";
}

Result<std::vector<PowderTempPoint>, std::string> parse_powder_temp_curve(std::string_view text,
                                                                          bool imperial) {
  std::vector<PowderTempPoint> points;
  // Every comma-separated piece is counted, empty ones included, so error numbers match positions
  // in the text. For "0:2700,,x", the bad piece is point 3.
  std::size_t number = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view raw =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    ++number;

    const std::string_view piece = trim_unicode(raw);
    if (!piece.empty()) {
      // The piece is split at its first colon.
      const std::size_t colon = piece.find(':');
      if (colon == std::string_view::npos) {
        return make_err("--powder-temp-curve point " + std::to_string(number) + " '" +
                        std::string(piece) + "' must be TEMP:VELOCITY");
      }
      const std::string_view temp_text = trim_unicode(piece.substr(0, colon));
      const std::string_view vel_text = trim_unicode(piece.substr(colon + 1));
      // Infinite or NaN points would make the interpolated muzzle velocity
      // meaningless, so they are refused like unreadable text.
      const auto temp = parse_number_strict(temp_text);
      if (!temp || !std::isfinite(*temp)) {
        return make_err("invalid temperature '" + std::string(temp_text) +
                        "' in --powder-temp-curve");
      }
      const auto vel = parse_number_strict(vel_text);
      // The checks run in order. Because a NaN fails the "> 0" test, it gets the "must be
      // positive" message, leaving only +infinity for the finiteness check.
      if (!vel) {
        return make_err("invalid velocity '" + std::string(vel_text) + "' in --powder-temp-curve");
      }
      if (!(*vel > 0.0)) {
        return make_err("--powder-temp-curve velocity must be positive (got " +
                        format_number(*vel) + ")");
      }
      if (!std::isfinite(*vel)) {
        return make_err("invalid velocity '" + std::string(vel_text) + "' in --powder-temp-curve");
      }
      if (imperial) {
        // Imperial points are stored in °C and m/s. For example, 32:2800 becomes 0 °C and 853.44
        // m/s.
        points.emplace_back(((*temp - 32.0) * 5.0) / 9.0, *vel * 0.3048);
      } else {
        points.emplace_back(*temp, *vel);
      }
    }

    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }

  // Counts only the points actually parsed, so empty pieces such as a trailing comma do not count
  // toward the minimum of two.
  if (points.size() < 2) {
    return make_err("--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got " +
                    std::to_string(points.size()) + ")");
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const PowderTempPoint& a, const PowderTempPoint& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < points.size(); ++i) {
    // After sorting, equal temperatures are adjacent, so only neighbours need comparing. Two
    // points closer than machine epsilon are refused as duplicates.
    if (std::fabs(points[i].first - points[i - 1].first) < std::numeric_limits<double>::epsilon()) {
      return make_err(std::string("--powder-temp-curve has duplicate temperatures"));
    }
  }
  return points;
}

}  // namespace marvane
