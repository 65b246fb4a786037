#pragma once

// The zero command: the launch angle that puts the path on the sight line at
// a target distance, checked by one solve of the zeroed path.

#include <vector>

#include "app/app_error.hpp"
#include "app/report/zero_report.hpp"
#include "app/stop.hpp"
#include "cli/marvane_cli.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The shot of a zero run in engine units.
struct ZeroShot {
  BallisticInputs inputs;
  StationConditions station;
  double target_distance = 0.0;  ///< m
  double target_height = 0.0;    ///< m, rise of the sight line over the target distance
  double sight_height = 0.0;     ///< m above the bore
};

/// The sight line: it starts sight height above the bore and rises by the
/// target height over the target distance.
struct ZeroSightLine {
  double sight_height = 0.0;     ///< m
  double target_distance = 0.0;  ///< m
  double target_height = 0.0;    ///< m

  double height_at(double x) const { return x / target_distance * target_height + sight_height; }
};

/// Checks the atmosphere (temperature, then pressure) and the shot's values
/// (shot_check.hpp; the target distance must be above 0) and converts the
/// options to engine units: the shot that reaches the engine.
Result<ZeroShot, Stop> zero_shot(const commands::Zero& command, UnitSystem units);

/// The zero angle, the verification solve and the figures of the report.
Result<ZeroReport, AppError> solve_zero(const ZeroShot& shot);

/// How far a zeroed path stays within 0.05 m below the sight line (m). The
/// scan begins where the path has first risen to within 0.05 m of the line
/// (a sight mounted higher than that starts the path further below it);
/// from there, the downrange position of the first point more than 0.05 m
/// below the line, or `max_range` when no point falls that far. 0 when the
/// path never comes within 0.05 m of the line.
double point_blank_distance(const std::vector<TrajectoryPoint>& points, double max_range, const ZeroSightLine& line);

}  // namespace marvane
