#pragma once

// The shared sampled run of the table commands (wind card, come-ups, range
// table, point-blank range) and the bullet-length estimate used when no
// length is known.

#include <vector>

#include "cli/value_enums.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

// Length (m) of a cylinder of density 7600 kg/m³ with this diameter (m) and
// mass (kg), held between 2.5 and 6.5 calibers; 4.5 calibers when diameter
// or mass is not a positive finite number.
double fallback_bullet_length_m(double diameter, double mass);

// Samples of one trajectory under plain engine defaults (twist 12 in right,
// bore height 0, ground threshold -100 m, adaptive integrator, no optional
// models), every `sample_interval` metres out to `range_limit` metres.
// Units: m/s, kg, m, °C, hPa, percent, degrees (wind-from) and radians
// (launch angle). Returns the solver's error unchanged.
Result<std::vector<TrajectorySample>, MarvaneError> run_sampled_trajectory(
    DragModelArg drag_model, double muzzle_velocity, double bc, double mass, double diameter,
    double sight_height, double temperature, double pressure, double humidity, double altitude,
    double wind_speed, double wind_direction, double range_limit, double sample_interval,
    double launch_angle);

}  // namespace marvane
