#pragma once

// The trajectory command's report of one local run, in the run's units: the
// console box with its optional point and sample tables, JSON, and CSV.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/app_error.hpp"
#include "app/inputs/trajectory_config.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// One element of the JSON report's "trajectory" list, in display units.
/// The axes are named as in the report: x is the engine's lateral z
/// (positive to the right), y the height and z the engine's downrange x.
struct TrajectoryResultPoint {
  double time = 0.0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double velocity = 0.0;
  double energy = 0.0;
};

/// The JSON report of one local run (named apart from the engine's
/// TrajectoryResult), in display units.
struct TrajectoryReport {
  std::string units;
  double max_range = 0.0;
  double max_height = 0.0;
  double time_of_flight = 0.0;
  double impact_velocity = 0.0;
  double impact_energy = 0.0;
  std::optional<double> stability_coefficient;  // written as null when absent
  std::optional<double> spin_drift;             // written as null when absent
  std::optional<double> min_pitch_damping;      // key left out when absent
  std::optional<double> transonic_mach;
  std::optional<double> max_yaw_angle;
  std::optional<double> max_precession_angle;
  std::optional<double> final_pitch_angle;
  std::optional<double> final_yaw_angle;
  std::vector<TrajectoryResultPoint> trajectory;
};

nlohmann::ordered_json to_json(const TrajectoryReport& report);

/// The figures shown beside the solve (computed by the trajectory command).
struct TrajectoryFigures {
  double twist = 12.0;         // inches per turn, given or assumed
  bool twist_given = false;
  double stability = 0.0;      // gyroscopic stability factor Sg; 0 when unknown
  double spin_drift = 0.0;     // m, positive to the right
  bool time_cap = false;       // the integration ran into its time cap
  bool ground_strike = false;  // report the ground-strike line
};

/// The integration's time cap (s), named in the no-impact line.
inline constexpr double kTrajectoryTimeCap = 100.0;

/// The three report forms, as the text written to standard output.
std::string format_trajectory_table(const TrajectoryConfig& config, const TrajectoryResult& result,
                                    const TrajectoryFigures& figures);
TrajectoryReport make_trajectory_report(const TrajectoryConfig& config, const TrajectoryResult& result,
                                        const TrajectoryFigures& figures);
std::string format_trajectory_csv(const TrajectoryConfig& config, const TrajectoryResult& result,
                                  const TrajectoryFigures& figures);

/// The JSON report and its final line feed, handed to `write` piece by
/// piece: the same bytes as the pretty-printed to_json(make_trajectory_report)
/// without building the tree of every point, so a long run's report costs
/// little memory beyond the points themselves.
Result<Unit, AppError> write_trajectory_json(const TrajectoryConfig& config, const TrajectoryResult& result,
                                             const TrajectoryFigures& figures,
                                             const std::function<void(std::string_view)>& write);

}  // namespace marvane
