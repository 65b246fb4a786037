#pragma once

// The grid of the come-up, range and wind tables: the rows' ranges, the
// sample each row reads, and its angular adjustments.

#include <cstddef>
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

/// The range limit (m) of a table's sampled runs: 1.1 × the grid's end (m),
/// so that the last row still finds a sample around it.
double table_range_limit(double end_m);

/// The sample whose distance lies closest to `distance` (m). Gaps that
/// differ by no more than 1e-9 of `distance` count as equal, so that a range
/// midway between two samples is a tie whichever way the metre conversion
/// rounded; a tie goes to the sample nearer the muzzle. Samples whose
/// distance is not a number take no part. Null when none is left.
const TrajectorySample* nearest_sample(const std::vector<TrajectorySample>& samples, double distance);

/// True when the run reaches the range (m): it is not beyond the last
/// sample (within the same 1e-9 of the range). False for a run without
/// samples.
bool run_reaches(const std::vector<TrajectorySample>& samples, double range_m);

/// True when the sample lies less than 1.5 steps (m) from the row's range (m).
bool within_row_tolerance(const TrajectorySample& sample, double range_m, double step_m);

/// The sample a table row at `range_m` reads: the nearest one, when the run
/// reaches the range and that sample lies within 1.5 steps (m) of it. Null
/// otherwise: the row has nothing to show.
const TrajectorySample* row_sample(const std::vector<TrajectorySample>& samples, double range_m, double step_m);

/// A drop or drift seen over a range (both in the run's distance unit) as an
/// angle: value ÷ range × 3438 (MOA) or × 1000 (MIL); 0 below a range of 1.
double angular_adjustment(double value, double range, AdjustmentUnit unit);

}  // namespace marvane
