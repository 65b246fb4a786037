#pragma once

// The range table: drop and wind drift, as lengths and angles, with
// velocity, energy and time of flight over a grid of ranges.

#include <vector>

#include "app/report/field_table_report.hpp"
#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The rows of the grid (run's distance unit, step too): drop, velocity,
/// energy and time from the windless run, drift from the run in the wind.
/// A range beyond the last sample of either run, or without a windless
/// sample within 1.5 steps, gives no row; either run without samples gives
/// no rows at all.
std::vector<RangeTableRow> range_table_rows(const std::vector<TrajectorySample>& windless,
                                            const std::vector<TrajectorySample>& windy,
                                            const std::vector<double>& grid, double step, UnitSystem units,
                                            AdjustmentUnit adjustment_unit);

}  // namespace marvane
