#pragma once

// The local trajectory run: a TrajectoryConfig turned into one solve, the
// stability and spin-drift figures beside it, and the report as a console
// box, JSON or CSV.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_error.hpp"
#include "app/trajectory_config.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

// One element of the JSON report's "trajectory" list, in display units. The
// axes are named as in the report: x is the engine's lateral z (positive to
// the right), y the height and z the engine's downrange x.
struct TrajectoryResultPoint {
  double time = 0.0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double velocity = 0.0;
  double energy = 0.0;
};

// The JSON report of one local run (named apart from the engine's
// TrajectoryResult), in display units.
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

// Figures computed beside the solve.
struct TrajectoryFigures {
  double twist = 12.0;         // inches per turn, given or assumed
  bool twist_given = false;
  double stability = 0.0;      // gyroscopic stability factor Sg; 0 when unknown
  double spin_drift = 0.0;     // m, positive to the right
  bool time_cap = false;       // the integration ran into its 100 s cap
  bool ground_strike = false;  // report the ground-strike line
};

// The downrange wind prepared for the solver, with the note and warning the
// segments call for (in the order they are printed).
struct WindSegmentPlan {
  std::optional<WindSegmentState> state;  // absent when there are no segments
  std::vector<std::string> messages;      // lines for standard error
};

// The twist of the run: the given one, else the engine's default-twist rule.
double trajectory_twist(const TrajectoryConfig& config);

// The engine's input record of the run.
BallisticInputs build_ballistic_inputs(const TrajectoryConfig& config, double twist);

// Sorted segments, their wind vectors and messages; refuses segments
// together with altitude wind shear.
Result<WindSegmentPlan, AppError> plan_wind_segments(const TrajectoryConfig& config);

// Miller stability factor at the station air (0 when twist, length or
// diameter leave it undefined).
double trajectory_stability(const TrajectoryConfig& config, const BallisticInputs& inputs, double twist);

// Stability, spin-drift estimate, time cap and ground strike of a solved run.
TrajectoryFigures trajectory_figures(const TrajectoryConfig& config, const BallisticInputs& inputs,
                                     const TrajectoryResult& result, double twist, bool twist_given);

// The three report forms, as the text written to standard output.
std::string format_trajectory_table(const TrajectoryConfig& config, const TrajectoryResult& result,
                                    const TrajectoryFigures& figures);
TrajectoryReport make_trajectory_report(const TrajectoryConfig& config, const TrajectoryResult& result,
                                        const TrajectoryFigures& figures);
std::string format_trajectory_csv(const TrajectoryConfig& config, const TrajectoryResult& result,
                                  const TrajectoryFigures& figures);

// Runs the configured shot and writes its report to standard output (wind
// notes to standard error). Errors: a plain message, the engine's error or
// the JSON writer's error.
Result<Unit, AppError> run_trajectory(const TrajectoryConfig& config);

}  // namespace marvane
