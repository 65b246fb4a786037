#pragma once

// The grid of the come-up, range and wind tables: the rows' ranges, the
// path read at each of them, and its angular adjustments.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/stop.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// Most rows a table grid may have.
inline constexpr std::size_t kMaxGridRows = 100000;

/// The ranges of the rows, in the run's distance unit: start, start + step,
/// … (repeated addition) while not beyond end + 0.1; none when end lies
/// below start. A non-finite start, end or step, a step of zero or below
/// (shot_check.hpp), or a grid of more than kMaxGridRows rows is refused
/// ("Error: …", status 1).
Result<std::vector<double>, Stop> range_grid(double start, double end, double step);

/// Refuses a wind card whose cells, `rows` grid rows times `speeds` wind
/// speeds, are more than kMaxGridRows ("Error: …", status 1).
Result<Unit, Stop> check_card_cells(double start, double end, double step, std::size_t rows, std::size_t speeds);

/// The range limit (m) of a table's runs: 1.1 × the grid's end (m), so that
/// the flight passes the last row.
double table_range_limit(double end_m);

/// A run's path read at exactly a row's range (m): the drop below the level
/// sight line `sight_height_m` above the bore, the drift, velocity, energy
/// and time there, interpolated between the points on either side. Empty
/// when the flight does not reach the range: the row has nothing to show.
std::optional<TrajectorySample> path_at_range(const TrajectoryResult& path, double range_m, double sight_height_m);

/// A drop or drift seen over a range (both in the run's distance unit) as an
/// angle: value ÷ range × 3438 (MOA) or × 1000 (MIL); 0 below a range of 1.
double angular_adjustment(double value, double range, AdjustmentUnit unit);

}  // namespace marvane
