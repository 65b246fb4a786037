// Feeds arbitrary bytes to the readers of the small option texts: the wind
// and BC segments and the powder-temperature curve, in both unit systems,
// the wind card's speed list, the BC fit's drag-model word and the bullet
// model name the BC bands are estimated from. What they accept must be
// usable as it stands.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/inputs/bc_estimation_inputs.hpp"
#include "app/inputs/field_inputs.hpp"
#include "app/inputs/option_text.hpp"
#include "engine/bc_estimation.hpp"
#include "engine/wind.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvane;
  using fuzz::broken;
  const std::string_view text = fuzz::text_of(data, size);

  // One speed at most per comma-separated piece.
  const std::vector<double> speeds = parse_wind_speeds(text);
  if (speeds.size() > static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1) {
    broken("more wind speeds than pieces");
  }
  const auto models = parse_bc_fit_models(text);
  if (models.ok() ? models->empty() || models->size() > 2 : models.error().empty()) {
    broken("a drag-model word read as no model, or refused without a message");
  }
  // Bands fastest first, the last from 0 fps, each with a BC.
  const std::vector<BcSegment> bands = BCSegmentEstimator::estimate_bc_segments(text, 0.5, 0.308, 168);
  if (bands.empty() || bands.back().velocity_min_fps != 0.0) broken("bands that do not reach 0 fps");
  for (std::size_t i = 0; i < bands.size(); ++i) {
    if (!(bands[i].bc > 0) || (i > 0 && !(bands[i].velocity_max_fps <= bands[i - 1].velocity_min_fps + 1e-9))) {
      broken("a band without a BC or out of order");
    }
  }

  for (const bool imperial : {true, false}) {
    const UnitSystem units = imperial ? UnitSystem::Imperial : UnitSystem::Metric;

    const auto wind = wind::parse_wind_segment_str(text, imperial);
    if (wind.ok() && !(std::isfinite(wind->speed) && std::isfinite(wind->angle) &&
                       std::isfinite(wind->until_distance))) {
      broken("a wind segment that is not finite");
    }
    if (!wind.ok() && wind.error().empty()) broken("a wind refusal without a message");

    const auto band = parse_bc_segment_arg(text, units);
    if (band.ok() && !(band->velocity_min_fps < band->velocity_max_fps && band->bc > 0)) {
      broken("a BC band out of order or without a BC");
    }

    const auto curve = parse_powder_temp_curve(text, units);
    if (curve.ok()) {
      if (curve->size() < 2) broken("a curve of fewer than two points");
      for (std::size_t i = 0; i < curve->size(); ++i) {
        const auto [temperature, velocity] = (*curve)[i];
        if (!std::isfinite(temperature) || !(velocity > 0)) broken("a curve point out of range");
        if (i > 0 && !((*curve)[i - 1].first < temperature)) broken("a curve not sorted by temperature");
      }
    }

    // The lists: the text split at ';' as repeated options.
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find(';', start), text.size());
      texts.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
    (void)parse_bc_segment_args(texts, units);
    (void)parse_wind_segment_args(texts, units);
  }
  return 0;
}
