#pragma once

// Small hand-made trajectory runs for the tests of the trajectory command's
// figures and reports (header only: the app's tests include it).

#include <cstddef>

#include "app/inputs/trajectory_config.hpp"
#include "app/report/trajectory_report.hpp"
#include "engine/records.hpp"

namespace marvane::test_support {

// 800 m/s, 10 g, 7.62 mm, 30 mm long, out to 1000 m, metric.
inline TrajectoryConfig metric_config() {
  TrajectoryConfig c;
  c.units = UnitSystem::Metric;
  c.velocity = 800.0;
  c.mass = 0.01;
  c.diameter = 0.00762;
  c.bullet_length = 0.03;
  c.max_range = 1000.0;
  return c;
}

// A straight-line result of n points ending at `end_x`, height falling to
// `end_y`.
inline TrajectoryResult line_result(std::size_t n, double end_x, double end_y) {
  TrajectoryResult r;
  for (std::size_t i = 0; i < n; ++i) {
    double f = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    r.points.push_back(TrajectoryPoint{2.0 * f, Vec3{end_x * f, 1.0 + (end_y - 1.0) * f, 0.1 * f},
                                       800.0 - 400.0 * f, 3200.0 - 2400.0 * f});
  }
  const TrajectoryPoint& last = r.points.back();
  r.max_range = last.position.x;
  r.max_height = 1.0;
  r.time_of_flight = last.time;
  r.impact_velocity = last.velocity;
  r.impact_energy = last.energy;
  return r;
}

inline TrajectoryFigures figures(double sg, bool twist_given, double spin = 0.0) {
  TrajectoryFigures f;
  f.twist = 12.0;
  f.twist_given = twist_given;
  f.stability = sg;
  f.spin_drift = spin;
  return f;
}

}  // namespace marvane::test_support
