#pragma once

// The wind card: the windage hold for a full-value crosswind at several
// wind speeds over a grid of ranges.

#include <optional>
#include <vector>

#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// One speed's column of the card: for each grid range (run's distance
/// unit, step too) the drift of the nearest sample seen over the grid
/// range, or 0 when no sample lies within 1.5 steps or the range is below 1;
/// nothing for a range beyond the run's last sample, which the card leaves
/// out.
std::vector<std::optional<double>> wind_card_column(const std::vector<TrajectorySample>& samples,
                                                    const std::vector<double>& grid, double step, UnitSystem units,
                                                    AdjustmentUnit adjustment_unit);

}  // namespace marvane
