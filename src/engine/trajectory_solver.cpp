#include "engine/trajectory_solver.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "common/units.hpp"
#include "engine/atmosphere.hpp"
#include "engine/cli_api.hpp"
#include "engine/force_model.hpp"
#include "engine/pitch_damping.hpp"
#include "engine/precession_nutation.hpp"
#include "engine/scratch.hpp"
#include "engine/stability.hpp"
#include "engine/trajectory_sampling.hpp"

namespace marvane {

namespace {

using units::kFpsPerMetrePerSecond;
using units::kKgPerGrain;
using units::kMetresPerInch;
using units::kMoaPerRadian;

constexpr double kSeaLevelDensity = 1.225;
constexpr double kTimeCap = 100.0;            // s of flight
constexpr std::size_t kAdaptiveStepCap = 100000;
constexpr double kAdaptiveFirstStep = 0.001;  // s
constexpr double kAdaptiveMinStep = 1e-6;     // s
constexpr double kAdaptiveMaxStep = 0.01;     // s
constexpr double kTolerance = 1e-6;

const char* const kAdaptiveFailure = "No trajectory points calculated";
const char* const kFixedFailure = "No trajectory points generated";

double norm(const Vec3& a) { return std::sqrt((a.x * a.x + a.y * a.y) + a.z * a.z); }

double kinetic_energy(double mass, double speed) { return 0.5 * mass * (speed * speed); }

// Miller's stability factor of the shot with the bullet `length` (m), at the
// muzzle velocity in the station air; absent where the rule has no value.
std::optional<double> muzzle_stability_factor(const BallisticInputs& in, double length,
                                              const atmosphere::StationValues& air) {
  stability::MillerBullet bullet;
  bullet.mass_grains = in.bullet_mass / kKgPerGrain;
  bullet.diameter_inches = in.bullet_diameter / kMetresPerInch;
  bullet.length_inches = length / kMetresPerInch;
  bullet.twist_inches = in.twist_rate;
  return stability::stability_factor(bullet, in.muzzle_velocity * kFpsPerMetrePerSecond,
                                     stability::MillerAir{air.temperature, air.pressure});
}

// Dormand-Prince 5(4) tableau.
constexpr double A21 = 1.0 / 5.0;
constexpr double A31 = 3.0 / 40.0, A32 = 9.0 / 40.0;
constexpr double A41 = 44.0 / 45.0, A42 = -56.0 / 15.0, A43 = 32.0 / 9.0;
constexpr double A51 = 19372.0 / 6561.0, A52 = -25360.0 / 2187.0, A53 = 64448.0 / 6561.0,
                 A54 = -212.0 / 729.0;
constexpr double A61 = 9017.0 / 3168.0, A62 = -355.0 / 33.0, A63 = 46732.0 / 5247.0,
                 A64 = 49.0 / 176.0, A65 = -5103.0 / 18656.0;
constexpr double B1 = 35.0 / 384.0, B3 = 500.0 / 1113.0, B4 = 125.0 / 192.0,
                 B5 = -2187.0 / 6784.0, B6 = 11.0 / 84.0;
constexpr double E1 = 5179.0 / 57600.0, E3 = 7571.0 / 16695.0, E4 = 393.0 / 640.0,
                 E5 = -92097.0 / 339200.0, E6 = 187.0 / 2100.0, E7 = 1.0 / 40.0;

// Step-size control: grow by (tol/err)^(1/5) up to twice, shrink by
// (tol/err)^(1/4) down to a tenth, with a safety factor of 0.9, and keep the
// step within [1e-6, 0.01] s.
double next_step_size(double h, double err) {
  double factor;
  if (err < kTolerance) {
    if (err == 0.0) {
      factor = 2.0;
    } else {
      const double ratio = kTolerance / err;
      // Most steps of a smooth flight end at the largest step. When the
      // growth surely reaches it (with a margin far beyond the rounding of
      // pow), the power itself is not needed: the result is the same.
      const double needed = kAdaptiveMaxStep * (1.0 + 1e-9) / (0.9 * h);
      if (needed <= 2.0 && ratio >= needed * needed * needed * needed * needed * (1.0 + 1e-9)) {
        return kAdaptiveMaxStep;
      }
      // Likewise when the growth surely reaches its cap of two (the fifth
      // root of 32).
      if (ratio >= 32.0 * (1.0 + 1e-9)) {
        factor = 2.0;
      } else {
        factor = std::fmin(std::pow(ratio, 0.2), 2.0);
      }
    }
  } else {
    factor = std::fmax(std::pow(kTolerance / err, 0.25), 0.1);
  }
  return std::fmin(std::fmax((h * factor) * 0.9, kAdaptiveMinStep), kAdaptiveMaxStep);
}

// The lists a solve fills and then copies out or hands to the sampler, kept
// per thread between solves (see scratch.hpp).
struct Workspace {
  std::vector<TrajectoryPoint> points;
  trajectory_sampling::TrajectoryData data;
};

Workspace& workspace() {
  thread_local Workspace w;
  return w;
}

struct State {
  double t = 0.0;
  Vec3 r;
  Vec3 v;
  // The acceleration at (r, v) when already known: the last stage of a
  // Dormand-Prince step is evaluated at exactly the state the next step
  // starts from, so its value is the next first stage.
  std::optional<Vec3> a;
};

// One integration run: the fixed inputs of the force model and the figures
// recorded along the points.
class Run {
 public:
  Run(const TrajectorySolver& solver, const TrajectorySolver::StationAir& station)
      : in_(solver.inputs),
        station_(station),
        force_(force_model::make_force_context(solver, station.air)),
        wind_{-solver.wind_speed * std::cos(solver.wind_direction), 0.0,
              -solver.wind_speed * std::sin(solver.wind_direction)},
        points_(workspace().points),
        max_height_(in_.bore_height) {
    points_.clear();
    if (in_.enable_pitch_damping) {
      coefficients_ = pitch_damping::PitchDampingCoefficients::from_bullet_type(
          in_.bullet_model ? std::string_view(*in_.bullet_model) : std::string_view("default"));
    }
    if (in_.enable_precession) {
      angular_ = AngularMotionState{0.001, 0.001, 0.0, 0.0, 0.0, 0.0};
    }
  }

  [[gnu::always_inline]] Vec3 force(const Vec3& r, const Vec3& v) const {
    return force_model::acceleration(force_, r, v, wind_);
  }

  bool stops(const State& s, std::size_t steps, bool adaptive) const {
    // Written so that a state that is not a number stops too.
    if (!(s.r.y > in_.ground_threshold)) {
      return true;
    }
    if (!(s.t < kTimeCap)) {
      return true;
    }
    return adaptive && steps >= kAdaptiveStepCap;
  }

  // Which rule of `stops` ended a run that it ended, checked in its order.
  TrajectoryEnd stop_reason(const State& s) const {
    if (!(s.r.y > in_.ground_threshold)) {
      return s.r.y <= in_.ground_threshold ? TrajectoryEnd::Ground : TrajectoryEnd::NotFinite;
    }
    if (!(s.t < kTimeCap)) {
      return std::isnan(s.t) ? TrajectoryEnd::NotFinite : TrajectoryEnd::TimeCap;
    }
    return TrajectoryEnd::StepCap;
  }

  // Stores the point and updates the figures taken along the flight; h is
  // the step about to be taken from it.
  void record(const State& s, double h) {
    const double speed = norm(s.v);
    points_.push_back(TrajectoryPoint{s.t, s.r, speed, kinetic_energy(in_.bullet_mass, speed)});

    const double a = station_.speed_of_sound;
    const double mach = a > 0.0 ? speed / a : 0.0;
    if (mach < 1.2 && !supersonic_end_) {
      supersonic_end_ = true;
      mach_transitions_.push_back(s.r.x);
    }
    if (mach < 1.0 && !sonic_) {
      sonic_ = true;
      mach_transitions_.push_back(s.r.x);
    }
    if (s.r.y > max_height_) {
      max_height_ = s.r.y;
    }

    const double plain_mach = speed / a;
    if (in_.enable_pitch_damping) {
      pitch_.update(coefficients_, plain_mach);
    }
    if (angular_) {
      precession_nutation::AngularMotionParams p;
      p.mass = in_.bullet_mass;
      p.diameter = in_.bullet_diameter;
      p.length = in_.bullet_length;
      p.spin_rate = in_.twist_rate > 0.0 ? ((speed * kFpsPerMetrePerSecond) /
                                            (in_.twist_rate / units::kInchesPerFoot)) *
                                               2.0 * std::numbers::pi
                                         : 0.0;
      p.axial_inertia = 6.94e-8;
      p.transverse_inertia = 9.13e-7;
      p.velocity = speed;
      p.air_density = station_.density;
      p.mach = plain_mach;
      p.pitch_damping_coefficient = -0.8;
      p.damping_rate = 0.05;
      angular_ = precession_nutation::calculate_combined_angular_motion(p, *angular_, s.t, h);
      max_yaw_ = std::fmax(max_yaw_, std::fabs(angular_->yaw_angle));
      max_precession_ = std::fmax(max_precession_, std::fabs(angular_->precession_phase));
    }
  }

  // Dormand-Prince 5(4): seven stages, the fifth-order solution is kept and
  // the embedded fourth-order one only sizes the next step. The seventh
  // stage's acceleration is handed on as the next step's first one; the
  // force model is a pure function of its arguments, so this saves one
  // evaluation per step without changing a single bit of the result.
  double dormand_prince_step(State& s, double h) const {
    const Vec3 r = s.r;
    const Vec3 v = s.v;
    const Vec3 u1 = v;
    const Vec3 k1 = s.a ? *s.a : force(r, u1);
    const Vec3 u2 = v + h * (A21 * k1);
    const Vec3 k2 = force(r + h * (A21 * u1), u2);
    const Vec3 u3 = v + h * (A31 * k1 + A32 * k2);
    const Vec3 k3 = force(r + h * (A31 * u1 + A32 * u2), u3);
    const Vec3 u4 = v + h * (A41 * k1 + A42 * k2 + A43 * k3);
    const Vec3 k4 = force(r + h * (A41 * u1 + A42 * u2 + A43 * u3), u4);
    const Vec3 u5 = v + h * (A51 * k1 + A52 * k2 + A53 * k3 + A54 * k4);
    const Vec3 k5 = force(r + h * (A51 * u1 + A52 * u2 + A53 * u3 + A54 * u4), u5);
    const Vec3 u6 = v + h * (A61 * k1 + A62 * k2 + A63 * k3 + A64 * k4 + A65 * k5);
    const Vec3 k6 = force(r + h * (A61 * u1 + A62 * u2 + A63 * u3 + A64 * u4 + A65 * u5), u6);

    const Vec3 r5 = r + h * (B1 * u1 + B3 * u3 + B4 * u4 + B5 * u5 + B6 * u6);
    const Vec3 v5 = v + h * (B1 * k1 + B3 * k3 + B4 * k4 + B5 * k5 + B6 * k6);
    const Vec3 u7 = v5;
    const Vec3 k7 = force(r5, v5);
    const Vec3 r4 = r + h * (E1 * u1 + E3 * u3 + E4 * u4 + E5 * u5 + E6 * u6 + E7 * u7);
    const Vec3 v4 = v + h * (E1 * k1 + E3 * k3 + E4 * k4 + E5 * k5 + E6 * k6 + E7 * k7);

    const double err = (norm(r5 - r4) + norm(v5 - v4)) / (1.0 + norm(r) + norm(v));
    s.r = r5;
    s.v = v5;
    s.a = k7;
    s.t = s.t + h;
    return next_step_size(h, err);
  }

  void runge_kutta_step(State& s, double h) const {
    const Vec3 r = s.r;
    const Vec3 v = s.v;
    const double half = h * 0.5;
    const Vec3 k1 = force(r, v);
    const Vec3 u2 = v + half * k1;
    const Vec3 k2 = force(r + half * v, u2);
    const Vec3 u3 = v + half * k2;
    const Vec3 k3 = force(r + half * u2, u3);
    const Vec3 u4 = v + h * k3;
    const Vec3 k4 = force(r + h * u3, u4);
    s.r = r + (h / 6.0) * (v + 2.0 * u2 + 2.0 * u3 + u4);
    s.v = v + (h / 6.0) * (k1 + 2.0 * k2 + 2.0 * k3 + k4);
    s.t = s.t + h;
  }

  // Semi-implicit Euler: the position moves with the updated velocity.
  void euler_step(State& s, double h) const {
    const Vec3 a = force(s.r, s.v);
    s.v = s.v + h * a;
    s.r = s.r + h * s.v;
    s.t = s.t + h;
  }

  std::vector<TrajectoryPoint>& points() { return points_; }
  std::vector<double>& mach_transitions() { return mach_transitions_; }
  double& max_height() { return max_height_; }
  const pitch_damping::PitchDampingRecord& pitch() const { return pitch_; }
  const std::optional<AngularMotionState>& angular() const { return angular_; }
  double max_yaw() const { return max_yaw_; }
  double max_precession() const { return max_precession_; }

 private:
  const BallisticInputs& in_;
  TrajectorySolver::StationAir station_;
  force_model::ForceContext force_;
  Vec3 wind_;
  pitch_damping::PitchDampingCoefficients coefficients_;  // read only with pitch damping on

  std::vector<TrajectoryPoint>& points_;  // the thread's working list
  std::vector<double> mach_transitions_;
  bool supersonic_end_ = false;  // first Mach below 1.2 recorded
  bool sonic_ = false;           // first Mach below 1.0 recorded
  double max_height_;
  pitch_damping::PitchDampingRecord pitch_;
  std::optional<AngularMotionState> angular_;
  double max_yaw_ = 0.0;
  double max_precession_ = 0.0;
};

// The station's temperature and pressure, a value left at its default
// filled in from the standard atmosphere at the altitude.
atmosphere::StationValues resolved_station(const TrajectorySolver& solver) {
  return atmosphere::resolve_station_conditions(solver.temperature, solver.pressure, solver.altitude,
                                                solver.temperature_given, solver.pressure_given);
}

}  // namespace

double powder_model_velocity(const BallisticInputs& inputs) {
  if (inputs.powder_temp_curve) {
    // A measured curve replaces the linear model whatever its switch says.
    if (inputs.powder_temp_curve->empty()) return inputs.muzzle_velocity;
    const double powder = inputs.powder_temp.value_or(inputs.temperature);
    return cli_api::interpolate_powder_temp_curve(*inputs.powder_temp_curve, powder);
  }
  if (inputs.use_powder_sensitivity) {
    return inputs.muzzle_velocity +
           inputs.powder_temp_sensitivity * (inputs.temperature - inputs.powder_reference_temp);
  }
  return inputs.muzzle_velocity;
}

TrajectorySolver::TrajectorySolver(BallisticInputs in, double wind_speed_ms,
                                   double wind_direction_rad, const StationConditions& station)
    : inputs(std::move(in)),
      wind_speed(wind_speed_ms),
      wind_direction(wind_direction_rad),
      temperature(station.temperature),
      pressure(station.pressure),
      humidity(station.humidity),
      altitude(station.altitude),
      temperature_given(station.temperature_given),
      pressure_given(station.pressure_given) {
  inputs.bullet_diameter_inches = inputs.bullet_diameter / kMetresPerInch;
  inputs.bullet_mass_grains = inputs.bullet_mass / kKgPerGrain;
  inputs.muzzle_velocity = powder_model_velocity(inputs);
  use_cluster_bc = inputs.use_cluster_bc;
}

TrajectorySolver::StationAir TrajectorySolver::station_air() const {
  // Searches and tables solve many shots under one sky: the thread keeps
  // the last station's air, keyed by the exact bits of its four values and
  // by which of them were given.
  struct Remembered {
    std::array<std::uint64_t, 5> key{};
    bool valid = false;
    StationAir air;
  };
  thread_local Remembered last;
  const std::array<std::uint64_t, 5> key{
      std::bit_cast<std::uint64_t>(temperature), std::bit_cast<std::uint64_t>(pressure),
      std::bit_cast<std::uint64_t>(humidity), std::bit_cast<std::uint64_t>(altitude),
      (temperature_given ? 1u : 0u) | (pressure_given ? 2u : 0u)};
  if (last.valid && last.key == key) {
    return last.air;
  }
  const auto [t, p] = resolved_station(*this);
  const auto [density, speed_of_sound] = atmosphere::calculate_atmosphere(t, p, humidity);
  last.air.air = AirState{t, p, density / kSeaLevelDensity};
  last.air.density = density;
  last.air.speed_of_sound = speed_of_sound;
  last.key = key;
  last.valid = true;
  return last.air;
}

std::optional<AerodynamicJump> TrajectorySolver::aerodynamic_jump_components() const {
  const BallisticInputs& in = inputs;
  if (!in.enable_aerodynamic_jump || !std::isfinite(in.twist_rate) || in.twist_rate == 0.0 ||
      !(in.bullet_diameter > 0.0) || !std::isfinite(in.bullet_diameter) ||
      !(in.bullet_length > 0.0) || !std::isfinite(in.bullet_length) ||
      !std::isfinite(in.muzzle_velocity)) {
    return std::nullopt;
  }
  const double sg = muzzle_stability_factor(in, in.bullet_length, resolved_station(*this)).value_or(0.0);
  if (!(sg > 0.0) || !std::isfinite(sg)) {
    return std::nullopt;
  }
  // Crosswind from the right at the muzzle, in mph: the first band's when
  // bands replace the scalar wind. The jump follows the twist direction.
  const double crosswind_ms =
      wind_segments ? -wind_segments->wind_at(0.0).z : wind_speed * std::sin(wind_direction);
  const double crosswind = crosswind_ms * units::kMphPerMetrePerSecond;
  const double l = in.bullet_length / in.bullet_diameter;
  const double sign = in.twist_right ? 1.0 : -1.0;
  const double jump = (0.01 * sg - 0.0024 * l + 0.032) * sign * crosswind;
  if (!std::isfinite(jump)) {
    return std::nullopt;
  }
  AerodynamicJump result;
  result.vertical_moa = jump;
  result.horizontal_moa = 0.0;
  result.magnitude_rad = std::fabs(jump) / kMoaPerRadian;
  result.stability_ratio = std::fmin(sg / 1.5, 1.0);
  return result;
}

void TrajectorySolver::apply_spin_drift(TrajectoryResult& result) const {
  const BallisticInputs& in = inputs;
  if (!in.enable_spin_drift || !(in.twist_rate > 0.0) ||
      !(in.bullet_diameter / kMetresPerInch > 0.0) || !(in.bullet_mass / kKgPerGrain > 0.0)) {
    return;
  }
  const double length =
      stability::length_or_estimate_m(in.bullet_length, in.bullet_diameter, in.bullet_mass);
  const std::optional<double> sg = muzzle_stability_factor(in, length, resolved_station(*this));
  // Without a stability factor the drift takes a fixed coefficient.
  const double k = sg ? 1.25 * (*sg + 1.2) : 1.5;
  const double sign = in.twist_right ? 1.0 : -1.0;
  // Empirical drift in inches: K × t^1.83.
  auto drift = [&](double time) { return sign * k * std::pow(time, 1.83) * kMetresPerInch; };
  for (auto& point : result.points) {
    if (point.time > 0.0) {
      point.position.z = point.position.z + drift(point.time);
    }
  }
  if (result.sampled_points) {
    for (auto& sample : *result.sampled_points) {
      if (sample.time > 0.0) {
        sample.wind_drift = sample.wind_drift + drift(sample.time);
      }
    }
  }
}

Result<TrajectoryResult, MarvaneError> TrajectorySolver::solve() const {
  const bool adaptive = inputs.use_rk4 && inputs.use_adaptive;
  const char* const failure = adaptive ? kAdaptiveFailure : kFixedFailure;

  // Launch direction, perturbed by the aerodynamic jump.
  const std::optional<AerodynamicJump> jump = aerodynamic_jump_components();
  double elevation = inputs.muzzle_angle;
  double azimuth = inputs.azimuth_angle;
  if (jump) {
    elevation = inputs.muzzle_angle + jump->vertical_moa / kMoaPerRadian;
    azimuth = inputs.azimuth_angle + jump->horizontal_moa / kMoaPerRadian;
  }
  State state;
  state.r = Vec3{0.0, inputs.bore_height, 0.0};
  state.v = inputs.muzzle_velocity * Vec3{std::cos(elevation) * std::cos(azimuth),
                                          std::sin(elevation),
                                          std::cos(elevation) * std::sin(azimuth)};

  if (!(max_range > 0.0)) {
    return make_err(MarvaneError(failure));
  }
  // A fixed step that is zero, negative or not finite would never advance
  // the time towards the stop rules.
  if (!adaptive && !(time_step > 0.0 && std::isfinite(time_step))) {
    return make_err(MarvaneError("Time step must be a positive finite number"));
  }

  Run run(*this, station_air());
  // A stored point at or beyond the stop distance ends the run (NaN never does).
  const double stop_x = stop_distance.value_or(std::numeric_limits<double>::quiet_NaN());
  std::size_t steps = 0;
  // Set where a loop breaks; otherwise one of the stop rules ended it.
  std::optional<TrajectoryEnd> broke;
  if (adaptive) {
    double h = kAdaptiveFirstStep;
    while (!run.stops(state, steps, true)) {
      run.record(state, h);
      if (state.r.x >= stop_x) {
        broke = TrajectoryEnd::StopDistance;
        break;
      }
      h = run.dormand_prince_step(state, h);
      ++steps;
      if (!(state.r.x < max_range)) {
        broke = state.r.x >= max_range ? TrajectoryEnd::RangeLimit : TrajectoryEnd::NotFinite;
        break;
      }
    }
  } else {
    const bool rk4 = inputs.use_rk4;
    while (!run.stops(state, steps, false)) {
      run.record(state, time_step);
      if (state.r.x >= stop_x) {
        broke = TrajectoryEnd::StopDistance;
        break;
      }
      if (rk4) {
        run.runge_kutta_step(state, time_step);
      } else {
        run.euler_step(state, time_step);
      }
      ++steps;
      if (!(state.r.x < max_range)) {
        broke = state.r.x >= max_range ? TrajectoryEnd::RangeLimit : TrajectoryEnd::NotFinite;
        break;
      }
    }
  }
  const TrajectoryEnd end = broke ? *broke : run.stop_reason(state);

  std::vector<TrajectoryPoint>& points = run.points();
  if (points.empty()) {
    return make_err(MarvaneError(failure));
  }

  // The adaptive integrator lands its last point on the range limit.
  if (adaptive) {
    const TrajectoryPoint last = points.back();
    if (state.r.x >= max_range && last.position.x < max_range &&
        state.r.x - last.position.x > 1e-9) {
      const double f = (max_range - last.position.x) / (state.r.x - last.position.x);
      TrajectoryPoint end;
      end.time = last.time + (state.t - last.time) * f;
      end.position = last.position + (state.r - last.position) * f;
      end.velocity = last.velocity + (norm(state.v) - last.velocity) * f;
      end.energy = kinetic_energy(inputs.bullet_mass, end.velocity);
      points.push_back(end);
      if (end.position.y > run.max_height()) {
        run.max_height() = end.position.y;
      }
    }
  }

  TrajectoryResult result;
  const TrajectoryPoint& last = points.back();
  result.max_range = last.position.x;
  result.time_of_flight = last.time;
  result.impact_velocity = last.velocity;
  result.impact_energy = last.energy;
  result.max_height = run.max_height();
  result.end = end;

  if (inputs.sample_trajectory) {
    trajectory_sampling::TrajectoryData& data = workspace().data;
    data.times.clear();
    data.positions.clear();
    data.velocities.clear();
    for (const auto& point : points) {
      data.times.push_back(point.time);
      data.positions.push_back(point.position);
      data.velocities.push_back(Vec3{0.0, 0.0, point.velocity});
    }
    data.mach_transitions = std::move(run.mach_transitions());
    trajectory_sampling::SamplingReference reference;
    reference.range = last.position.x;
    reference.sight_line_height_at_range = inputs.bore_height + inputs.sight_height;
    reference.sight_line_height_at_muzzle = inputs.bore_height + inputs.sight_height;
    reference.time_of_flight = result.time_of_flight;
    reference.max_height = result.max_height;
    result.sampled_points = trajectory_sampling::sample_trajectory(
        data, reference, inputs.sample_interval, inputs.bullet_mass);
    scratch::recycle(data.times);
    scratch::recycle(data.positions);
    scratch::recycle(data.velocities);
  }

  if (inputs.enable_pitch_damping) {
    result.min_pitch_damping = run.pitch().min_pitch_damping;
    result.transonic_mach = run.pitch().transonic_mach;
  }
  if (inputs.enable_precession) {
    result.angular_motion = run.angular();
    result.max_yaw_angle = run.max_yaw();
    result.max_precession_angle = run.max_precession();
  }
  result.aerodynamic_jump = jump;
  // The result gets a list of exactly its points; the working list stays.
  result.points.assign(points.begin(), points.end());
  scratch::recycle(points);

  apply_spin_drift(result);
  return result;
}

std::optional<Vec3> TrajectoryResult::position_at_range(double range) const {
  if (points.empty()) {
    return std::nullopt;
  }
  if (const std::optional<TrajectoryPoint> point = point_at_range(range)) {
    return point->position;
  }
  return points.back().position;
}

std::optional<TrajectoryPoint> TrajectoryResult::point_at_range(double range) const {
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const TrajectoryPoint& a = points[i];
    const TrajectoryPoint& b = points[i + 1];
    if (a.position.x <= range && range <= b.position.x) {
      if (std::fabs(b.position.x - a.position.x) < 1e-10) {
        return a;
      }
      const double f = (range - a.position.x) / (b.position.x - a.position.x);
      TrajectoryPoint at;
      at.time = a.time + (b.time - a.time) * f;
      at.position = Vec3{range, a.position.y + (b.position.y - a.position.y) * f,
                         a.position.z + (b.position.z - a.position.z) * f};
      at.velocity = a.velocity + (b.velocity - a.velocity) * f;
      at.energy = a.energy + (b.energy - a.energy) * f;
      return at;
    }
  }
  return std::nullopt;
}

}  // namespace marvane
