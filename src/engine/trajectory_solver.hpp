#pragma once

// The point-mass trajectory solver: construction with the powder model,
// three integrators (adaptive Dormand-Prince 5(4), fixed-step Runge-Kutta 4,
// semi-implicit Euler), the launch and flight corrections, and sampling.

#include <optional>
#include <vector>

#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The muzzle velocity (m/s) the solver flies: a measured powder curve's
/// velocity at the powder temperature (the station temperature when none is
/// given); else, with the linear model on, the shot's velocity moved by the
/// sensitivity times the station temperature's distance from the powder's
/// reference temperature; else the shot's velocity.
double powder_model_velocity(const BallisticInputs& inputs);

struct TrajectorySolver {
  BallisticInputs inputs;
  std::optional<WindSegmentState> wind_segments;  // per-range wind, set by the caller
  std::optional<std::vector<WeatherZone>> weather_zones;
  double wind_speed = 0.0;      // m/s
  double wind_direction = 0.0;  // rad, direction the wind comes from (0 head, π/2 from the right)
  double temperature = 15.0;    // °C, station
  double pressure = 1013.25;    // hPa, station
  double humidity = 50.0;       // percent, station
  double altitude = 0.0;        // m, station
  bool temperature_given = false;  // a measured station temperature, never filled in
  bool pressure_given = false;     // a measured station pressure, never filled in
  double max_range = 1000.0;    // m, integration stops once x reaches it
  double time_step = 0.001;     // s, step of the fixed-step integrators
  bool use_cluster_bc = false;
  /// When set, integration also ends at the first stored point whose x
  /// reaches this distance (m). The points up to that one are those of the
  /// run without it, bit for bit; callers that read the path only as far as
  /// a distance (the zero search, the BC fit) skip the rest of the flight.
  std::optional<double> stop_distance;

  // Takes the shot, refreshes its inch and grain caches and applies the
  // powder-temperature model to the muzzle velocity.
  TrajectorySolver(BallisticInputs inputs, double wind_speed, double wind_direction,
                   const StationConditions& station);

  // The same as the constructor, for callers that prefer a factory.
  static TrajectorySolver create(BallisticInputs inputs, double wind_speed, double wind_direction,
                                 const StationConditions& station) {
    return TrajectorySolver(std::move(inputs), wind_speed, wind_direction, station);
  }

  // Integrates the shot. Reads the solver only: repeated calls give
  // identical results.
  Result<TrajectoryResult, MarvaneError> solve() const;

  // Acceleration (m/s²) at one state: drag against the air flowing past the
  // bullet, gravity turned by the slope, and optionally Coriolis and Magnus.
  // `wind` is the plain scalar wind vector; `air` the station air.
  Vec3 calculate_acceleration(const Vec3& position, const Vec3& velocity, const Vec3& wind,
                              const AirState& air) const;

  // The launch correction the crosswind at the muzzle gives a spinning
  // bullet (with wind bands, the band that covers range 0), when the jump
  // model is on and the bullet allows it.
  std::optional<AerodynamicJump> aerodynamic_jump_components() const;

  // Station air of this solver: resolved temperature and pressure and the
  // density ratio, plus the station density and speed of sound.
  struct StationAir {
    AirState air;
    double density = 0.0;         // kg/m³
    double speed_of_sound = 0.0;  // m/s
  };
  StationAir station_air() const;

  // Adds the empirical spin drift to the points (and samples) of a result.
  void apply_spin_drift(TrajectoryResult& result) const;
};

}  // namespace marvane
