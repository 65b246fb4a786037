#include "engine/zero_search.hpp"

#include <cmath>
#include <utility>

#include "engine/trajectory_solver.hpp"

namespace marvane::cli_api {

namespace {

constexpr double kFirstProbe = 0.0;
constexpr double kSecondProbe = 0.2;
// Wider probes tried when both first heights lie below the target. The
// middle one is the double just above 0.6 (0.2 + 0.4 rounded up).
constexpr double kWideProbes[] = {0.4, 0.6000000000000001, 0.785};
constexpr double kHeightTolerance = 1e-4;     // m
constexpr double kAngleTolerance = 1e-7;      // rad
constexpr double kLooseHeightTolerance = 0.01;  // m, accepted once the bracket is spent

MarvaneError zero_error(const char* message) { return MarvaneError(message); }

}  // namespace

Result<double, MarvaneError> search_zero_angle(const ZeroTrial& trial, double target_height,
                                               int max_bisection_steps) {
  auto low_probe = trial(kFirstProbe);
  if (!low_probe.ok()) return make_err(std::move(low_probe).error());
  auto high_probe = trial(kSecondProbe);
  if (!high_probe.ok()) return make_err(std::move(high_probe).error());

  const std::optional<double> h_low = *low_probe;
  const std::optional<double> h_high = *high_probe;

  double hi = kSecondProbe;
  if (!h_low && !h_high) {
    return make_err(zero_error(
        "Cannot find zero angle: trajectory cannot reach target distance at any angle"));
  }
  if (h_low && !h_high) {
    return make_err(
        zero_error("Cannot find zero angle: high angle trajectory doesn't reach target distance"));
  }
  if (h_low && h_high && *h_low < target_height && *h_high < target_height) {
    bool bracketed = false;
    for (double probe : kWideProbes) {
      auto r = trial(probe);
      if (r.ok() && r->has_value() && **r > target_height) {
        hi = probe;
        bracketed = true;
        break;
      }
    }
    if (!bracketed) {
      return make_err(zero_error(
          "Cannot find zero angle: target beyond effective range even at maximum angle"));
    }
  }

  double lo = 0.0;
  for (int step = 0; step < max_bisection_steps; ++step) {
    const double mid = (hi + lo) * 0.5;
    auto r = trial(mid);
    if (!r.ok()) return make_err(std::move(r).error());
    if (r->has_value()) {
      const double e = **r - target_height;
      if (std::abs(e) < kHeightTolerance) return mid;
      if (std::abs(hi - lo) < kAngleTolerance) {
        if (std::abs(e) < kLooseHeightTolerance) return mid;
        return make_err(zero_error(
            "Zero angle did not converge: residual height error too large (target not reachable "
            "/ not bracketed)"));
      }
      if (e > 0.0) {
        hi = mid;
      } else {
        lo = mid;
      }
    } else {
      lo = mid;
      if (std::abs(hi - mid) < kAngleTolerance) {
        return make_err(zero_error(
            "Trajectory cannot reach target distance - angle converged without valid solution"));
      }
    }
  }
  return make_err(zero_error("Failed to find zero angle"));
}

std::optional<double> height_at_distance(const std::vector<TrajectoryPoint>& points, double d) {
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vec3& p = points[k].position;
    if (p.x >= d) {
      if (k == 0) return p.y;
      const Vec3& q = points[k - 1].position;
      // q.x < d <= p.x here, so the divisor is positive.
      return q.y + (d - q.x) / (p.x - q.x) * (p.y - q.y);
    }
  }
  return std::nullopt;
}

Result<std::optional<double>, MarvaneError> zero_height_at_angle(
    const BallisticInputs& inputs, const StationConditions& conditions, double target_distance,
    double wind_speed, double wind_direction, double angle) {
  BallisticInputs shot = inputs.clone();
  shot.muzzle_angle = angle;
  // The jump would move the launch away from the angle under trial.
  shot.enable_aerodynamic_jump = false;
  // The trial reads only the path's height: the figures recorded beside it
  // cost time and never feed back into the flight.
  shot.sample_trajectory = false;
  shot.enable_pitch_damping = false;
  shot.enable_precession = false;
  TrajectorySolver solver(std::move(shot), wind_speed, wind_direction, conditions);
  solver.max_range = 2.0 * target_distance;
  solver.time_step = 0.001;
  // The height is read between the first point at or beyond the target and
  // the one before it: the flight after that point changes nothing.
  solver.stop_distance = target_distance;
  auto solved = solver.solve();
  if (!solved.ok()) return make_err(std::move(solved).error());
  return height_at_distance(solved->points, target_distance);
}

Result<double, MarvaneError> calculate_zero_angle_with_conditions(
    BallisticInputs inputs, StationConditions conditions, double target_distance,
    double target_height, double wind_speed, double wind_direction) {
  const ZeroTrial trial = [&](double angle) {
    return zero_height_at_angle(inputs, conditions, target_distance, wind_speed, wind_direction,
                                angle);
  };
  return search_zero_angle(trial, target_height);
}

}  // namespace marvane::cli_api
