#pragma once

// Monte Carlo dispersion: one unperturbed baseline shot, then many shots
// whose muzzle velocity, launch angle, BC, azimuth and wind are drawn from
// normal distributions around the baseline values, each recorded by its
// range, impact speed and offset from the baseline at the evaluation
// distance.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

// The spreads of a dispersion run (SI units, angles in radians).
struct MonteCarloParams {
  std::optional<double> target_distance;  // m; absent: the baseline's range reached
  std::size_t num_simulations = 0;
  double velocity_std = 0.0;    // m/s
  double angle_std = 0.0;       // rad
  double bc_std = 0.0;
  double wind_speed_std = 0.0;  // m/s; the wind direction's spread is 0.1 × this, in rad
  double wind_speed = 0.0;      // m/s, carried for the caller
  double wind_direction = 0.0;  // rad wind-from, carried for the caller
  double azimuth_std = 0.0;     // rad
};

// One entry per recorded run, in run order.
struct MonteCarloResults {
  std::vector<double> ranges;             // m
  std::vector<double> impact_velocities;  // m/s
  // (0, Δy, Δz) from the baseline at the evaluation distance, m;
  // (0, -1e9, 0) for a miss: a run that did not reach a given target
  // distance. Without a target distance a run that ends at most 5 % of the
  // baseline's range short of it is carried on to it along its last
  // segment; one that ends further short (or has no segment to carry on)
  // is a miss.
  std::vector<Vec3> impact_positions;

  // Share of offsets whose length is strictly below radius (m); 0 when empty.
  double hit_probability(double radius) const;
};

// The offset recorded for a run that missed.
inline constexpr Vec3 kMonteCarloMiss{0.0, -1e9, 0.0};

namespace cli_api {

// One solve of a shot with the given scalar wind, station conditions and
// range limit (m), the solver built as the constructor does with a time
// step of 0.001 s.
using ShotSolver = std::function<Result<TrajectoryResult, MarvaneError>(
    BallisticInputs inputs, double wind_speed, double wind_direction,
    const StationConditions& station, double max_range)>;

/// The dispersion run over any shot solver (the real one below; tests hand
/// in their own). A negative wind speed is flown as its magnitude from the
/// opposite direction (direction + π), by the baseline and the runs alike. The runs are shared out among `threads` worker threads,
/// the calling thread one of them (0: one per hardware thread; never more
/// than there are runs); with more than one, `solve` is called
/// concurrently and must allow it. Each worker draws from its own
/// generator, seeded from the system's entropy source; the results are
/// listed in run order whichever worker made each run.
Result<MonteCarloResults, MarvaneError> run_monte_carlo_with_solver(
    const ShotSolver& solve, BallisticInputs inputs, const MonteCarloParams& params,
    double wind_speed, double wind_direction, std::size_t threads = 0);

/// The dispersion run with the trajectory solver, on `threads` worker
/// threads as above (0: all cores). Wind speed in m/s, wind direction in rad
/// (wind-from). Results differ from call to call: there is no seed.
Result<MonteCarloResults, MarvaneError> run_monte_carlo_with_wind(BallisticInputs inputs,
                                                                  const MonteCarloParams& params,
                                                                  double wind_speed,
                                                                  double wind_direction,
                                                                  std::size_t threads = 0);

}  // namespace cli_api
}  // namespace marvane
