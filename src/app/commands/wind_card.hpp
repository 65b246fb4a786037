#pragma once

// The wind card: the windage hold for a full-value crosswind at several
// wind speeds over a grid of ranges.

#include <optional>
#include <vector>

#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// One speed's column of the card: for each grid range (run's distance
/// unit) the drift of the run at exactly that range seen over it, 0 below a
/// range of 1; nothing where the flight does not reach the range.
std::vector<std::optional<double>> wind_card_column(const TrajectoryResult& path, const std::vector<double>& grid,
                                                    UnitSystem units, AdjustmentUnit adjustment_unit);

}  // namespace marvane
