/*
 * Reads the small texts given to the powder-curve, BC-band and wind-band options into engine
 * records. The values are converted from the run's unit system before they are returned. Each
 * failure is the user's message, and the first bad piece ends the reading. The curve reader checks
 * each point, then sorts the points by temperature and checks the set. The band readers take the
 * texts in the order given.
 */
#include "app/inputs/option_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/inputs/unit_converter.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"
#include "common/units.hpp"
#include "engine/wind.hpp"

namespace marvane {

Result<std::vector<PowderTempPoint>, std::string> parse_powder_temp_curve(std::string_view text,
                                                                          UnitSystem units) {
  const UnitConverter convert(units);
  std::vector<PowderTempPoint> points;
  // Counts every comma-separated piece, empty ones too, so a message names the piece's place: in
  // "70:2700,,x" the error is for point 3.
  std::size_t number = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // With no comma left, npos takes the rest of the text; a trailing comma gives an empty last
    // piece, which is skipped.
    const std::string_view raw =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    ++number;

    const std::string_view piece = trim_unicode(raw);
    if (!piece.empty()) {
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
      if (!vel) {
        return make_err("invalid velocity '" + std::string(vel_text) + "' in --powder-temp-curve");
      }
      // The negated comparison also refuses NaN, which fails every comparison; positive infinity
      // passes here and is refused by the finite check below.
      if (!(*vel > 0.0)) {
        return make_err("--powder-temp-curve velocity must be positive (got " +
                        format_number(*vel) + ")");
      }
      if (!std::isfinite(*vel)) {
        return make_err("invalid velocity '" + std::string(vel_text) + "' in --powder-temp-curve");
      }
      // Converted before sorting, so the order and the duplicate check are both in °C.
      points.emplace_back(convert.temperature_c(*temp), convert.velocity_ms(*vel));
    }

    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }

  if (points.size() < 2) {
    return make_err("--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got " +
                    std::to_string(points.size()) + ")");
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const PowderTempPoint& a, const PowderTempPoint& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < points.size(); ++i) {
    // Sorting puts equal temperatures next to each other, so comparing neighbours is enough; the
    // tolerance is absolute, so 70 and 70.0 collide but 70 and 70.5 do not.
    if (std::fabs(points[i].first - points[i - 1].first) < std::numeric_limits<double>::epsilon()) {
      return make_err(std::string("--powder-temp-curve has duplicate temperatures"));
    }
  }
  return points;
}

Result<BcSegment, std::string> parse_bc_segment_arg(std::string_view text, UnitSystem units) {
  // Splits at every colon, so "1500:1800" gives two parts and "1:2:3:4" gives four, and both are
  // refused below.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos
                                                                        : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  if (parts.size() != 3) {
    return make_err("--bc-segment expects VMIN:VMAX:BC (e.g. 1500:1800:0.243), got " + quoted);
  }
  const char* names[] = {"VMIN", "VMAX", "BC"};
  double values[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i) {
    const auto v = parse_number_strict(trim_unicode(parts[static_cast<std::size_t>(i)]));
    if (!v) return make_err(std::string("--bc-segment: invalid ") + names[i] + " in " + quoted);
    values[i] = *v;
  }
  // Written negated so that a NaN bound is refused too.
  if (!(values[0] < values[1])) return make_err("--bc-segment: VMIN must be < VMAX in " + quoted);
  if (!(values[2] > 0.0)) return make_err("--bc-segment: BC must be > 0 in " + quoted);
  // Only the two velocity bounds are scaled to fps; the BC value stays as typed.
  if (units == UnitSystem::Metric) {
    values[0] *= units::kFpsPerMetrePerSecondBands;
    values[1] *= units::kFpsPerMetrePerSecondBands;
  }
  return BcSegment{values[0], values[1], values[2]};
}

Result<std::vector<BcSegment>, std::string> parse_bc_segment_args(const std::vector<std::string>& texts,
                                                                  UnitSystem units) {
  std::vector<BcSegment> bands;
  bands.reserve(texts.size());
  for (const auto& text : texts) {
    // Each band is checked on its own; bands are not compared with each other here.
    MARVANE_TRY_ASSIGN(const BcSegment band, parse_bc_segment_arg(text, units));
    bands.push_back(band);
  }
  return bands;
}

Result<std::vector<WindSegment>, std::string> parse_wind_segment_args(const std::vector<std::string>& texts,
                                                                      UnitSystem units) {
  std::vector<WindSegment> segments;
  segments.reserve(texts.size());
  for (const auto& text : texts) {
    // The wind reader gets only an imperial-or-not flag, and its error messages are passed on
    // unchanged.
    MARVANE_TRY_ASSIGN(const WindSegment segment, wind::parse_wind_segment_str(text, units == UnitSystem::Imperial));
    segments.push_back(segment);
  }
  return segments;
}

}  // namespace marvane
