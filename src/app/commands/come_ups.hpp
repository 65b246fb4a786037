#pragma once

// The come-up table: elevation adjustments over a grid of ranges for a load
// zeroed at a given distance.

#include <vector>

#include "app/report/field_table_report.hpp"
#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The rows of the grid (run's distance unit, step too) read from the
/// samples of one run. A range beyond the run's last sample, or without a
/// sample within 1.5 steps, gives no row; each come-up counts from the last
/// row kept.
std::vector<ComeUpRow> come_up_rows(const std::vector<TrajectorySample>& samples, const std::vector<double>& grid,
                                    double step, UnitSystem units, AdjustmentUnit adjustment_unit);

}  // namespace marvane
