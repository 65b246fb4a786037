#pragma once

// The come-up table: elevation adjustments over a grid of ranges for a load
// zeroed at a given distance.

#include <vector>

#include "app/report/field_table_report.hpp"
#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The rows of the grid (run's distance unit) read from the path of one
/// run at each row's own range, the sight line `sight_height_m` above the
/// bore. A range the flight does not reach gives no row; each come-up
/// counts from the last row kept.
std::vector<ComeUpRow> come_up_rows(const TrajectoryResult& path, double sight_height_m,
                                    const std::vector<double>& grid, UnitSystem units,
                                    AdjustmentUnit adjustment_unit);

}  // namespace marvane
