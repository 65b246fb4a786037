#pragma once

// The force model of the point-mass trajectory: wind at the bullet, air at
// its height, drag from the standard tables with banded and cluster-corrected
// ballistic coefficients, gravity on a slope, Coriolis and Magnus.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/units.hpp"
#include "engine/drag.hpp"
#include "engine/records.hpp"

namespace marvane {
struct TrajectorySolver;
}

namespace marvane::force_model {

struct ClusterRow {
  double velocity_fps;
  double factor;
};

// BC factors of four bullet clusters against velocity (ft/s, descending).
inline constexpr std::array<std::array<ClusterRow, 8>, 4> CLUSTER_BC_FACTORS{{
    {{{3500, 1.0}, {3000, 1.01}, {2500, 1.01}, {2000, 0.99}, {1500, 0.99}, {1200, 1.03},
      {1000, 1.05}, {0, 0.94}}},
    {{{3500, 0.9}, {3000, 0.91}, {2500, 0.94}, {2000, 1.02}, {1500, 1.06}, {1200, 1.17},
      {1000, 1.4}, {0, 1.14}}},
    {{{3500, 1.0}, {3000, 1.0}, {2500, 1.01}, {2000, 0.99}, {1500, 0.985}, {1200, 1.01},
      {1000, 1.03}, {0, 0.9}}},
    {{{3500, 1.0}, {3000, 1.01}, {2500, 1.0}, {2000, 0.99}, {1500, 0.99}, {1200, 1.02},
      {1000, 1.04}, {0, 0.94}}},
}};

// Cluster of a bullet from its diameter (in), mass (grains) and BC.
int bc_cluster(double diameter_in, double mass_gr, double bc);

// Factor of a cluster at a velocity in ft/s, linear between the rows.
double cluster_bc_factor(int cluster, double velocity_fps);

// Drag factor from keywords of the bullet model name (G1 and G7 only).
double bullet_model_drag_factor(DragModel model, std::string_view bullet_model);

/// Height factor of the wind profile at height y (m) above the bore, which
/// sits 1.5 m above the ground: logarithmic with a 0.03 m roughness, or the
/// 1/7 power law (None and PowerLaw), both 1 at 10 m above the ground; 1 for
/// EkmanSpiral and CustomLayers. Never below 1; a NaN factor gives 1.
double wind_shear_factor(WindShearModel model, double y);

// Retardation denominator of a custom drag table: the sectional density from
// the mass and diameter, or `fallback` (with a one-time warning) when they
// are unavailable.
double custom_drag_denominator(const BallisticInputs& inputs, double fallback);

// Everything the force model needs that stays fixed for one solve, worked
// out once, plus a one-entry cache of the height correction of the air.
struct ForceContext {
  const TrajectorySolver* solver = nullptr;
  const BallisticInputs* inputs = nullptr;
  AirState air;
  double altitude = 0.0;  // m, the station's
  Vec3 gravity;
  const DragTable* drag_table = nullptr;
  bool custom_table = false;
  double model_drag_factor = 1.0;
  bool apply_model_factor = false;
  bool shear = false;
  WindShearModel shear_model = WindShearModel::None;
  // The wind at the bullet differs from the plain wind (downrange bands or
  // the height profile).
  bool local_wind = false;
  // Downrange weather zones give the base air instead of the station.
  bool zoned_air = false;
  // The retardation denominator when it does not depend on the velocity
  // (no velocity bands, no cluster factor), worked out once.
  bool fixed_denominator = false;
  double denominator = 0.0;
  bool coriolis = false;
  Vec3 earth_rotation;
  bool magnus = false;
  double magnus_alpha_sin = 0.0;  // sin of the yaw of repose (0 when not gyroscopic)

  // Height corrections of the last two rounded heights seen (the stages of
  // a step that straddles a half metre alternate between two): the air's
  // temperature (°C), pressure (hPa), density ratio and rounded height (m)
  // give the local speed of sound and density, each worked out exactly as
  // a fresh evaluation would.
  struct HeightAir {
    double key_height = 0.0;
    double key_temperature = 0.0;
    double key_pressure = 0.0;
    double key_density_ratio = 0.0;
    bool valid = false;
    double speed_of_sound = 0.0;  // m/s
    double density = 0.0;         // kg/m³
    double density_ratio = 0.0;   // density / 1.225, as the drag formula divides it
  };
  mutable std::array<HeightAir, 2> height_cache{};
  mutable std::size_t height_cache_next = 0;
  bool drag_hint_usable = false;
  mutable std::size_t drag_hint = 0;  // interval of the last drag lookup
  // The table's first and last Mach numbers and its Mach list, for the
  // interval guess.
  double drag_mach_first = 0.0;
  double drag_mach_last = 0.0;
  const double* drag_machs = nullptr;
  std::size_t drag_size = 0;
  // The standard table's interval curves, worked out once per process;
  // null for a custom table or one the interval guess cannot use.
  const drag::IntervalCurve* drag_curves = nullptr;
};

ForceContext make_force_context(const TrajectorySolver& solver, const AirState& air);

// The drag coefficient at a Mach number from the context's table: the same
// value as DragTable::interpolate, found from the interval of the last
// lookup when the table allows it.
double drag_coefficient(const ForceContext& context, double mach);

// The acceleration at one state; `wind` is the plain scalar wind vector.
inline Vec3 acceleration(const ForceContext& context, const Vec3& position, const Vec3& velocity,
                         const Vec3& wind);

namespace detail {

inline constexpr double kGravity = 9.80665;            // m/s²
inline constexpr double kSeaLevelDensity = 1.225;      // kg/m³
inline constexpr double kDragConstant = 2.08551e-4;    // G-function convention, ft/s and lb/in²
inline constexpr double kMinAirspeed = 0.001;          // m/s

// Rounding to the nearest whole number, halves away from zero, exactly as
// std::round but without a library call in the innermost loop.
inline double round_half_away(double value) {
  if (!(std::fabs(value) < 4503599627370496.0)) {  // 2^52: already whole, or NaN/inf
    return std::round(value);
  }
  const double whole = static_cast<double>(static_cast<long long>(value));  // truncation
  const double rest = value - whole;                                       // exact
  if (rest >= 0.5) {
    return whole + 1.0;
  }
  if (rest <= -0.5) {
    return whole - 1.0;
  }
  return std::copysign(whole, value);  // -0.3 rounds to -0, as std::round does
}

// The drag coefficient, inlined into the force evaluation.
inline double drag_coefficient_at(const ForceContext& ctx, double mach) {
  if (!ctx.drag_hint_usable || !(mach > ctx.drag_mach_first) || !(mach < ctx.drag_mach_last)) {
    return ctx.drag_table->interpolate(mach);
  }
  // The Mach number moves little between two evaluations, so the interval
  // of the last lookup (or a neighbour) usually holds it. In a strictly
  // ascending table exactly one interval m[k] < M <= m[k+1] does, the one
  // the table's own bisection finds; when the guess misses, bisect here.
  const double* m = ctx.drag_machs;
  const std::size_t n = ctx.drag_size;
  std::size_t k = ctx.drag_hint;
  if (!(m[k] < mach && mach <= m[k + 1])) {
    if (k + 2 < n && m[k + 1] < mach && mach <= m[k + 2]) {
      k = k + 1;
    } else if (k >= 1 && m[k - 1] < mach && mach <= m[k]) {
      k = k - 1;
    } else {
      k = drag::interval_index(m, n, mach);
    }
    ctx.drag_hint = k;
  }
  // The table's own interpolation on that interval (its curve is never
  // degenerate here: the guess is only used on tables without a gap).
  if (ctx.drag_curves != nullptr) return drag::evaluate(ctx.drag_curves[k], mach);
  return drag::interpolate_on_interval(m, ctx.drag_table->cd_values.data(), n, k, mach);
}

// The rarer parts of the evaluation, kept out of line.

// The wind at the bullet from the downrange bands or the height profile.
Vec3 local_wind(const ForceContext& ctx, double x, double y, const Vec3& wind);

// The height correction of the station air at the rounded height hr when
// neither cached entry holds it; fills the older entry.
const ForceContext::HeightAir& station_height_air(const ForceContext& ctx, double hr);

// The height correction of the weather zone's air at x.
const ForceContext::HeightAir& zoned_height_air(const ForceContext& ctx, double x, double hr);

// The retardation denominator at a velocity (ft/s): velocity band, cluster
// factor, floor, custom table.
double ballistic_denominator(const ForceContext& ctx, double v_fps);

// Coriolis and Magnus added to the drag and gravity.
Vec3 add_rotation_effects(const ForceContext& ctx, Vec3 acc, const Vec3& velocity, const Vec3& u,
                          double s, double mach, double rho);

}  // namespace detail

// Inlined into every integrator stage: the innermost loop of every solve.
[[gnu::always_inline]] inline Vec3 acceleration(const ForceContext& ctx, const Vec3& position,
                                                const Vec3& velocity, const Vec3& wind) {
  // 1. Wind at the bullet: downrange bands beat the height profile, which
  // beats the plain wind.
  const Vec3 w = ctx.local_wind ? detail::local_wind(ctx, position.x, position.y, wind) : wind;

  // 2. Air flowing past the bullet.
  const Vec3 u = velocity - w;
  const double s = std::sqrt((u.x * u.x + u.y * u.y) + u.z * u.z);
  if (s < detail::kMinAirspeed) {
    return ctx.gravity;
  }

  // 3 and 4. Base air (a downrange weather zone, else the station) at the
  // bullet's height, by the standard lapse rate over the rounded height
  // difference to the station. Without zones the base air never changes,
  // so the rounded height alone tells the cached entries apart.
  const double hr = detail::round_half_away(ctx.altitude + position.y);
  const ForceContext::HeightAir* air;
  if (ctx.zoned_air) {
    air = &detail::zoned_height_air(ctx, position.x, hr);
  } else if (ctx.height_cache[0].valid && ctx.height_cache[0].key_height == hr) {
    air = &ctx.height_cache[0];
  } else if (ctx.height_cache[1].valid && ctx.height_cache[1].key_height == hr) {
    air = &ctx.height_cache[1];
  } else {
    air = &detail::station_height_air(ctx, hr);
  }
  const double rho = air->density;
  const double mach = s / air->speed_of_sound;

  // 5. Drag coefficient.
  double cd = detail::drag_coefficient_at(ctx, mach);
  if (ctx.apply_model_factor) {
    cd *= ctx.model_drag_factor;
  }

  // 6. Ballistic coefficient: velocity band, cluster factor, floor.
  const double v_fps = s * units::kFpsPerMetrePerSecond;
  const double denominator =
      ctx.fixed_denominator ? ctx.denominator : detail::ballistic_denominator(ctx, v_fps);

  // 7. Drag along the relative airflow.
  const double drag =
      ((air->density_ratio * (v_fps * v_fps * (cd * detail::kDragConstant))) / denominator) *
      (-units::kMetresPerFoot);
  Vec3 acc{(u.x / s) * drag, (u.y / s) * drag, (u.z / s) * drag};

  // 8. Gravity.
  acc = acc + ctx.gravity;

  // 9 and 10. Coriolis and Magnus.
  if (ctx.coriolis || ctx.magnus) {
    acc = detail::add_rotation_effects(ctx, acc, velocity, u, s, mach, rho);
  }
  return acc;
}

}  // namespace marvane::force_model
