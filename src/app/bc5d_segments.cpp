/*
 * Builds descending velocity ladders from the fixed grids, and turns each step of the BC5D ladder
 * into a BC band scaled by a table factor. Both ladder builders filter a grid, may add the muzzle
 * velocity, then sort and drop repeats. generate_bc5d_segments walks adjacent ladder pairs and
 * asks the manager for a factor at each band's middle. It then writes one summary to a stream. The
 * length estimate feeds only that summary, never the lookup.
 */
#include "app/bc5d_segments.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>

#include "common/number_text.hpp"

namespace marvane {
namespace {

// 1 / 3.280839895: ft/s to m/s for the printed ladder.
constexpr double kFpsToMps = 0.3048000000012192;

// Descending order, exact repeats removed.
void sort_descending_unique(std::vector<double>& values) {
  // std::unique drops only adjacent repeats, so sorting first is what removes every exact repeat;
  // a muzzle velocity of 3000 that is also a grid value ends up once.
  std::sort(values.begin(), values.end(), std::greater<double>());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

std::vector<double> bc5d_velocity_ladder(bool include_muzzle_velocity, double muzzle_velocity_fps) {
  std::vector<double> ladder;
  const auto keep = [&](double v) {
    // Without the muzzle velocity the whole grid from 4000 down to 500 is kept; with it, e.g. 2650
    // fps, grid values above 2650 are dropped.
    return v >= 500.0 && (!include_muzzle_velocity || v <= muzzle_velocity_fps);
  };
  for (double v : kBc5dVelocityGrid) {
    if (keep(v)) ladder.push_back(v);
  }
  // The muzzle velocity is appended after the grid and sorted into place; one below 500 is not
  // added.
  if (include_muzzle_velocity && keep(muzzle_velocity_fps)) ladder.push_back(muzzle_velocity_fps);
  sort_descending_unique(ladder);
  return ladder;
}

std::vector<double> bccr_velocity_ladder(double muzzle_velocity_fps) {
  std::vector<double> ladder;
  const auto keep = [&](double v) { return v >= 500.0 && v <= muzzle_velocity_fps; };
  // The muzzle velocity heads this ladder whenever it is at least 500, e.g. 2800 gives 2800, 2700,
  // 2500 … 500.
  if (keep(muzzle_velocity_fps)) ladder.push_back(muzzle_velocity_fps);
  for (double v : kBccrVelocityGrid) {
    if (keep(v)) ladder.push_back(v);
  }
  sort_descending_unique(ladder);
  return ladder;
}

double bc5d_estimated_length_in(double caliber_in, double weight_grains) {
  const double fallback = caliber_in * 3.5;
  const double d = caliber_in * 0.0254;
  const double m = weight_grains * 6.479891e-5;
  // Non-positive or non-finite inputs fall back to 3.5 calibers. Example: 0.308 in and 168 gr give
  // d = 0.0078232 m and m = 0.0108862 kg, which makes about 3.81 calibers, or 1.173 in.
  if (!std::isfinite(d) || !std::isfinite(m) || d <= 0.0 || m <= 0.0) return fallback;
  // Calibers of a cylinder of density 7600 kg/m³ with this diameter and mass.
  double calibers = m / (d * d * 0.7853981633974483 * 7600.0) / d;
  // Very light or very heavy bullets are held to 2.5–6.5 calibers.
  calibers = std::clamp(calibers, 2.5, 6.5);
  const double length = d * calibers / 0.0254;
  return length > 0.0 ? length : fallback;
}

std::optional<std::vector<BcSegment>> generate_bc5d_segments(
    Bc5dTableManager& manager, std::string_view drag_model, bool include_muzzle_velocity,
    bool length_given, bool length_from_user, std::optional<UnitSystem> ladder_units,
    double caliber_in, double bc, double weight_grains, double muzzle_velocity_fps,
    double bullet_length_in, std::ostream& log) {
  const std::vector<double> ladder = bc5d_velocity_ladder(include_muzzle_velocity, muzzle_velocity_fps);
  // Every lookup uses the ladder's top as muzzle velocity; the 3000 fallback never reaches a
  // lookup, since an empty ladder makes no band.
  const double reference_mv = ladder.empty() ? 3000.0 : ladder.front();

  std::vector<BcSegment> bands;
  // Each adjacent pair is one band. Ladder 3000, 2700, 2500 gives the bands 2700–3000 and
  // 2500–2700, looked up at 2850 and 2600. A ladder of a single velocity gives no band.
  for (std::size_t i = 1; i < ladder.size(); ++i) {
    const double upper = ladder[i - 1];
    const double lower = ladder[i];
    auto factor = manager.lookup(drag_model, caliber_in, weight_grains, bc, reference_mv,
                                 (upper + lower) * 0.5);
    // A failed lookup drops only that band, which leaves a gap in the velocity coverage rather
    // than failing the whole ladder.
    if (!factor.ok()) continue;
    bands.push_back(BcSegment{lower, upper, factor.value() * bc});
  }

  if (bands.empty()) {
    log << "Warning: No BC5D table data found for caliber " << format_fixed(caliber_in, 3) << "\"\n";
    return std::nullopt;
  }

  // The smallest and largest band BCs are used only for the report's BC range line.
  double smallest = bands.front().bc;
  double largest = bands.front().bc;
  for (const BcSegment& band : bands) {
    smallest = std::min(smallest, band.bc);
    largest = std::max(largest, band.bc);
  }
  // length_given chooses the supplied length over the estimate; length_from_user separately
  // chooses only the "user" or "est" label.
  const double length = length_given ? bullet_length_in : bc5d_estimated_length_in(caliber_in, weight_grains);

  // The report is built whole and then written with one insertion, so its lines reach `log`
  // together.
  std::string text;
  text += "BC5D Table: Generated " + std::to_string(bands.size()) + " velocity-dependent BC segments\n";
  text += "BC5D Table: " + format_fixed(caliber_in, 3) + "\" caliber, " + format_fixed(weight_grains, 1) +
          "gr, " + format_fixed(length, 3) + "\" length (" + (length_from_user ? "user" : "est") +
          "; not a lookup axis)\n";
  text += "BC5D Table: BC range " + format_fixed(smallest, 5) + " - " + format_fixed(largest, 5) +
          " across velocity envelope\n";
  if (ladder_units) {
    const bool metric = *ladder_units == UnitSystem::Metric;
    // Bands stay in fps; k rescales only the printed ladder, so a 2700 fps bound prints as 823
    // m/s.
    const double k = metric ? kFpsToMps : 1.0;
    text += std::string("BC5D Table: segment ladder (velocities in ") + (metric ? "m/s" : "fps") +
            "; paste as arguments):\n";
    for (const BcSegment& band : bands) {
      text += "  --bc-segment " + format_fixed(band.velocity_min_fps * k, 0) + ":" +
              format_fixed(band.velocity_max_fps * k, 0) + ":" + format_fixed(band.bc, 5) + "\n";
    }
  }
  log << text;
  return bands;
}

std::optional<std::vector<BcSegment>> generate_bc5d_segments(
    Bc5dTableManager& manager, std::string_view drag_model, bool include_muzzle_velocity,
    bool length_given, bool length_from_user, std::optional<UnitSystem> ladder_units,
    double caliber_in, double bc, double weight_grains, double muzzle_velocity_fps,
    double bullet_length_in) {
  // Same ladder and report, with standard error as the log.
  return generate_bc5d_segments(manager, drag_model, include_muzzle_velocity, length_given,
                                length_from_user, ladder_units, caliber_in, bc, weight_grains,
                                muzzle_velocity_fps, bullet_length_in, std::cerr);
}

}  // namespace marvane
