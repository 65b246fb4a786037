/*
 * Builds descending velocity ladders from the fixed BC5D and BCCR grids and turns each adjacent
 * pair into a BC band through a factor lookup supplied by the caller. generate_bc5d_segments
 * chains these steps for BC5D: ladder, bands, range text and optional --bc-segment lines, all
 * written to the diagnostics as one block.
 */
#include "app/inputs/bc5d_ladder.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/inputs/bullet_length.hpp"
#include "common/number_text.hpp"
#include "common/units.hpp"

namespace marvane {
namespace {

// Descending order, exact repeats removed.
void sort_descending_unique(std::vector<double>& values) {
  // Sorting first puts equal values next to each other, which std::unique needs; a muzzle velocity
  // of exactly 2700 and the grid's 2700 end up as one entry.
  std::sort(values.begin(), values.end(), std::greater<double>());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

std::vector<double> bc5d_velocity_ladder(bool include_muzzle_velocity, double muzzle_velocity_fps) {
  std::vector<double> ladder;
  const auto keep = [&](double v) {
    // Example with the muzzle velocity included at 2650: grid values from 2500 down to 500 survive
    // and 2650 is added, giving 2650, 2500, ..., 500. Without it, the whole grid from 4000 is
    // kept.
    return v >= 500.0 && (!include_muzzle_velocity || v <= muzzle_velocity_fps);
  };
  for (double v : kBc5dVelocityGrid) {
    if (keep(v)) ladder.push_back(v);
  }
  if (include_muzzle_velocity && keep(muzzle_velocity_fps)) ladder.push_back(muzzle_velocity_fps);
  sort_descending_unique(ladder);
  return ladder;
}

std::vector<double> bccr_velocity_ladder(double muzzle_velocity_fps) {
  std::vector<double> ladder;
  // Example: 2800 gives 2800, 2700, 2500, ..., 500. A muzzle velocity under 500 keeps nothing, so
  // no bands follow.
  const auto keep = [&](double v) { return v >= 500.0 && v <= muzzle_velocity_fps; };
  if (keep(muzzle_velocity_fps)) ladder.push_back(muzzle_velocity_fps);
  for (double v : kBccrVelocityGrid) {
    if (keep(v)) ladder.push_back(v);
  }
  sort_descending_unique(ladder);
  return ladder;
}

std::vector<BcSegment> ladder_bands(const std::vector<double>& ladder, double bc,
                                    const std::function<std::optional<double>(double)>& factor_at) {
  std::vector<BcSegment> bands;
  // A ladder of n velocities gives at most n-1 bands, and none for zero or one entries. For
  // example, 2800 and 2700 give the band 2700-2800, with its factor taken at 2750.
  for (std::size_t i = 1; i < ladder.size(); ++i) {
    const double upper = ladder[i - 1];
    const double lower = ladder[i];
    if (const auto factor = factor_at((upper + lower) * 0.5)) bands.push_back(BcSegment{lower, upper, *factor * bc});
  }
  return bands;
}

std::string bc_range_text(const std::vector<BcSegment>& bands) {
  // Starts from the first band, so the caller must not pass an empty vector.
  double smallest = bands.front().bc;
  double largest = bands.front().bc;
  for (const BcSegment& band : bands) {
    smallest = std::min(smallest, band.bc);
    largest = std::max(largest, band.bc);
  }
  return "BC range " + format_fixed(smallest, 5) + " - " + format_fixed(largest, 5) + " across velocity envelope";
}

std::optional<std::vector<BcSegment>> generate_bc5d_segments(Bc5dTableManager& manager,
                                                             const Bc5dLadderRequest& r,
                                                             Diagnostics& diagnostics) {
  const std::vector<double> ladder = bc5d_velocity_ladder(r.include_muzzle_velocity, r.muzzle_velocity_fps);
  // The ladder's top serves as the muzzle velocity for every lookup. 3000 is used only for an
  // empty ladder, which yields no band anyway.
  const double reference_mv = ladder.empty() ? 3000.0 : ladder.front();

  std::vector<BcSegment> bands = ladder_bands(ladder, r.bc, [&](double velocity) -> std::optional<double> {
    auto factor = manager.lookup(r.drag_model, r.caliber_in, r.weight_grains, r.bc, reference_mv, velocity);
    // A failed lookup drops that one band instead of failing the whole ladder.
    if (!factor.ok()) return std::nullopt;
    return factor.value();
  });

  if (bands.empty()) {
    diagnostics.line("Warning: No BC5D table data found for caliber " + format_fixed(r.caliber_in, 3) + "\"");
    return std::nullopt;
  }

  // The length only appears in the report text; the lookups above do not take it.
  const double length =
      r.length_given ? r.bullet_length_in : bc5d_estimated_length_in(r.caliber_in, r.weight_grains);

  std::string text;
  text += "BC5D Table: Generated " + std::to_string(bands.size()) + " velocity-dependent BC segments\n";
  text += "BC5D Table: " + format_fixed(r.caliber_in, 3) + "\" caliber, " + format_fixed(r.weight_grains, 1) +
          "gr, " + format_fixed(length, 3) + "\" length (" + (r.length_from_user ? "user" : "est") +
          "; not a lookup axis)\n";
  text += "BC5D Table: " + bc_range_text(bands) + "\n";
  if (r.ladder_units) {
    const bool metric = *r.ladder_units == UnitSystem::Metric;
    // Band edges are stored in ft/s. Metric output scales them to m/s and rounds to whole numbers,
    // while the BC keeps five decimals.
    const double k = metric ? units::kMetresPerSecondPerFpsBands : 1.0;
    text += std::string("BC5D Table: segment ladder (velocities in ") + (metric ? "m/s" : "fps") +
            "; paste as arguments):\n";
    for (const BcSegment& band : bands) {
      text += "  --bc-segment " + format_fixed(band.velocity_min_fps * k, 0) + ":" +
              format_fixed(band.velocity_max_fps * k, 0) + ":" + format_fixed(band.bc, 5) + "\n";
    }
  }
  diagnostics.write(text);
  return bands;
}

}  // namespace marvane
