#pragma once

// The range table: drop and wind drift, as lengths and angles, with
// velocity, energy and time of flight over a grid of ranges.

#include <vector>

#include "app/report/field_table_report.hpp"
#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The rows of the grid (run's distance unit), each read at its own range
/// with the sight line `sight_height_m` above the bore: drop, velocity,
/// energy and time from the windless run, drift from the run in the wind.
/// A range that either flight does not reach gives no row.
std::vector<RangeTableRow> range_table_rows(const TrajectoryResult& windless, const TrajectoryResult& windy,
                                            double sight_height_m, const std::vector<double>& grid,
                                            UnitSystem units, AdjustmentUnit adjustment_unit);

}  // namespace marvane
