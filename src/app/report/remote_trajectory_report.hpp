#pragma once

// The remote service's trajectory shown to the user: the "TRAJECTORY RESULTS
// (API/ML)" box with its optional point table, JSON (always metric), CSV,
// and the side-by-side comparison with a local solve. Every text that came
// from the service is stripped of control characters before it is written.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/app_error.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"
#include "online/trajectory_response.hpp"

namespace marvane {

/// The console box, and with `full` the point table (every point up to 20,
/// else every (n / 20)-th and the last).
std::string format_remote_trajectory_table(const TrajectoryResponse& response, UnitSystem units, bool full);

/// The JSON report: sorted keys, metric values, bc_confidence as sent,
/// points only with `full`.
nlohmann::json remote_trajectory_json(const TrajectoryResponse& response, bool full);

/// The CSV: the summary block, or with `full` the point table alone.
std::string format_remote_trajectory_csv(const TrajectoryResponse& response, UnitSystem units, bool full);

/// The "COMPARISON: LOCAL vs API" box over the first 10 remote points.
/// `local` is the local solve, or null when it failed.
std::string format_trajectory_comparison(const TrajectoryResponse& response, const TrajectoryResult* local,
                                         UnitSystem units);

/// Writes the response as a table, JSON or CSV to standard output (PDF is
/// the caller's to refuse: no card is drawn from remote points).
Result<Unit, AppError> display_api_trajectory_result(const TrajectoryResponse& response, OutputFormat format,
                                                     UnitSystem units, bool full);

}  // namespace marvane
