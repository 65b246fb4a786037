/*
 * Builds the per-solve force context that the acceleration code reads, and supplies the helpers it
 * needs. make_force_context picks a custom or standard drag table and checks whether its Mach
 * intervals can be searched directly. It fixes the BC denominator once when nothing makes it vary
 * with velocity, and it works out the Coriolis rotation vector and the Magnus yaw term. During
 * integration, height_air corrects the station or zone air for height, keeping recent results in
 * the context's small ring and in a per-thread memory. calculate_acceleration builds a fresh
 * context on every call, so only the per-thread memory outlives one call.
 */
#include "engine/force_model.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "common/units.hpp"
#include "engine/atmosphere.hpp"
#include "engine/drag.hpp"
#include "engine/stability.hpp"
#include "engine/trajectory_solver.hpp"

namespace marvane::force_model {

namespace {

using units::kFpsPerMetrePerSecond;
using units::kGrainsPerPound;
using units::kInchesPerMetre;
using units::kKelvinAtZeroCelsius;
using units::kKgPerGrain;
using units::kMetresPerFoot;
using units::kMetresPerInch;

using detail::kGravity;
using detail::kSeaLevelDensity;
// sqrt(T·kGammaR) is the speed of sound in m/s; at 288.15 K it gives about 340.3.
constexpr double kGammaR = 401.874;             // γ·R of dry air, for the speed of sound
constexpr double kEarthRotation = 7.2921159e-5;  // rad/s
constexpr double kPi = 3.141592653589793;
// Lowest denominator allowed, so retardation never divides by zero or by a negative BC.
constexpr double kBcFloor = 1e-6;
// A layer whose lapse rate is smaller than this is treated as isothermal and takes the exponential
// pressure form.
constexpr double kZeroLapse = 1e-10;
// The cross-flow norm and the Magnus force must both exceed this before the Magnus force is added.
constexpr double kMagnusThreshold = 1e-12;
constexpr double kGasConstant = 287.0531;       // J/(kg·K), dry air

bool strictly_ascending(const std::vector<double>& values) {
  for (std::size_t i = 1; i < values.size(); ++i) {
    // Written as !(a < b) so that an equal pair or a NaN fails; an empty or one-element vector
    // counts as ascending.
    if (!(values[i - 1] < values[i])) {
      return false;
    }
  }
  return true;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// The interval guess needs a table of four or more strictly ascending
// Mach numbers whose intervals are wide enough to be interpolated (the
// table's lookup answers the left value across a gap below 1e-12).
bool interval_guess_usable(const DragTable& table) {
  bool usable = table.mach_values.size() >= 4 &&
                table.cd_values.size() == table.mach_values.size() &&
                strictly_ascending(table.mach_values);
  // Strict ascent alone passes neighbours like 1.0 and 1.0 + 1e-13; this loop rejects gaps that
  // narrow.
  for (std::size_t i = 1; usable && i < table.mach_values.size(); ++i) {
    usable = std::fabs(table.mach_values[i] - table.mach_values[i - 1]) >= 1e-12;
  }
  return usable;
}

// The same for the standard tables, worked out once per process.
bool standard_interval_guess_usable(DragModel model) {
  // Each function-local static is computed once, on first call, with thread-safe initialisation.
  // The default branch matches standard_drag_table, which sends every non-G6/G7/G8 code to G1.
  switch (model) {
    case DragModel::G6: {
      static const bool usable = interval_guess_usable(drag::G6_DRAG_TABLE());
      return usable;
    }
    case DragModel::G7: {
      static const bool usable = interval_guess_usable(drag::G7_DRAG_TABLE());
      return usable;
    }
    case DragModel::G8: {
      static const bool usable = interval_guess_usable(drag::G8_DRAG_TABLE());
      return usable;
    }
    default: {
      static const bool usable = interval_guess_usable(drag::G1_DRAG_TABLE());
      return usable;
    }
  }
}

// Miller's static stability factor, for the yaw of repose; 0 for a bullet
// without a positive diameter, mass or length.
double magnus_stability(const BallisticInputs& in) {
  stability::MillerBullet bullet;
  bullet.diameter_inches = in.bullet_diameter / kMetresPerInch;
  bullet.length_inches =
      stability::length_or_estimate_m(in.bullet_length, in.bullet_diameter, in.bullet_mass) /
      kMetresPerInch;
  bullet.mass_grains = in.bullet_mass / kKgPerGrain;
  bullet.twist_inches = in.twist_rate;
  if (!(bullet.diameter_inches > 0.0) || !(bullet.mass_grains > 0.0) ||
      !(bullet.length_inches > 0.0)) {
    return 0.0;
  }
  // A failed stability computation counts as 0, which keeps ksg at or below 1 and so zeroes the
  // yaw of repose.
  return stability::static_stability_factor(bullet).value_or(0.0);
}

}  // namespace

double drag_coefficient(const ForceContext& ctx, double mach) {
  return detail::drag_coefficient_at(ctx, mach);
}

double wind_shear_factor(WindShearModel model, double y) {
  // Height is taken 1.5 m above y and floored just above 0.03, so the log stays finite.
  // Logarithmic example: y = 8.5 gives h = 10 and a factor of about 1.0. y = 0 gives ln(50)/5.81 ≈
  // 0.67, which is raised to 1. The power law at y = 0 gives about 0.76, also raised to 1.
  const double h = std::fmax(y + 1.5, 0.030003);
  double factor = 1.0;
  switch (model) {
    case WindShearModel::Logarithmic:
      factor = std::log(h / 0.03) / 5.809142990314028;
      break;
    case WindShearModel::None:
    case WindShearModel::EkmanSpiral:
    case WindShearModel::CustomLayers:
      factor = 1.0;
      break;
    case WindShearModel::PowerLaw:
      factor = std::pow(h / 10.0, 0.14285714285714285);
      break;
  }
  // The profile never weakens the wind; a factor that is not a number is 1.
  return std::fmax(factor, 1.0);
}

// The first matching test wins, so a heavy bullet (over 0.35 in and 400 gr) is cluster 3 whatever
// its BC. Example: 0.308 in and 175 gr give sd ≈ 0.2635; with bc 0.25 the ratio is 0.95, so low
// holds. bc is not below 0.2 and the mass is not under 100, so the result is 0.
int bc_cluster(double diameter_in, double mass_gr, double bc) {
  bool low = false;
  if (diameter_in > 0.0) {
    const double sd = mass_gr / (diameter_in * (diameter_in * kGrainsPerPound));
    low = sd > 0.0 && bc / sd < 1.1;
  }
  if (diameter_in > 0.35 && mass_gr > 400.0) {
    return 3;
  }
  if (low && bc < 0.2) {
    return 1;
  }
  if (mass_gr < 100.0 && diameter_in < 0.3) {
    return 2;
  }
  return 0;
}

double cluster_bc_factor(int cluster, double velocity_fps) {
  // Rows run from highest velocity down, and cluster must index CLUSTER_BC_FACTORS. Above the top
  // row the first factor is returned; between two rows the factor is linear in velocity.
  const auto& rows = CLUSTER_BC_FACTORS[static_cast<std::size_t>(cluster)];
  if (velocity_fps >= rows[0].velocity_fps) {
    return rows[0].factor;
  }
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const ClusterRow& upper = rows[i - 1];
    const ClusterRow& lower = rows[i];
    if (velocity_fps >= lower.velocity_fps && velocity_fps < upper.velocity_fps) {
      return lower.factor + (upper.factor - lower.factor) * (velocity_fps - lower.velocity_fps) /
                                (upper.velocity_fps - lower.velocity_fps);
    }
  }
  // Below 0 ft/s or not a number.
  return rows.back().factor;
}

double bullet_model_drag_factor(DragModel model, std::string_view bullet_model) {
  // Matching is by upper-cased substring, and the first matching group wins. For example, "Berger
  // Hybrid" under code 0 gives 0.9 through BERGER before HYBRID is tested. "SP" matches any name
  // containing those two letters.
  const std::string name = ascii_upper(bullet_model);
  const auto code = static_cast<std::uint8_t>(model);
  if (code == 0) {
    if (contains(name, "MATCH") || contains(name, "SMK") || contains(name, "SCENAR") ||
        contains(name, "BERGER")) {
      return 0.9;
    }
    if (contains(name, "VLD") || contains(name, "HYBRID") || contains(name, "ELD")) {
      return 0.85;
    }
    if (contains(name, "FMJ")) {
      return 1.1;
    }
    if (contains(name, "HUNT") || contains(name, "SP")) {
      return 1.05;
    }
    return 1.0;
  }
  if (code == 4) {
    if (contains(name, "MATCH") || contains(name, "SMK") || contains(name, "SCENAR")) {
      return 0.95;
    }
    if (contains(name, "VLD") || contains(name, "HYBRID")) {
      return 0.9;
    }
    if (contains(name, "FMJ")) {
      return 1.15;
    }
    return 1.05;
  }
  return 1.0;
}


namespace {

// The sectional density (lb/in²) from the mass and diameter, when both are
// positive.
std::optional<double> sectional_density(const BallisticInputs& inputs) {
  // Grain and inch fields are used when positive, otherwise the SI fields are converted. Example:
  // 175 gr at 0.308 in gives 0.025 lb / 0.094864 in² ≈ 0.2635.
  const double mass_gr =
      inputs.bullet_mass_grains > 0.0 ? inputs.bullet_mass_grains : inputs.bullet_mass / kKgPerGrain;
  const double diameter_in = inputs.bullet_diameter_inches > 0.0
                                 ? inputs.bullet_diameter_inches
                                 : inputs.bullet_diameter / kMetresPerInch;
  if (mass_gr > 0.0 && diameter_in > 0.0) {
    return (mass_gr / kGrainsPerPound) / (diameter_in * diameter_in);
  }
  return std::nullopt;
}

}  // namespace

double custom_drag_denominator(const BallisticInputs& inputs, double fallback) {
  // For a custom table the sectional density replaces the BC as denominator. The warning is
  // printed at most once per process, even across threads, through call_once.
  if (const std::optional<double> sd = sectional_density(inputs)) {
    return *sd;
  }
  static std::once_flag warn_once;
  std::call_once(warn_once, [] {
    std::fputs(
        "Warning: custom drag table active but bullet mass/diameter are unavailable; falling back "
        "to bc_value for the retardation denominator\n",
        stderr);
  });
  return fallback;
}

ForceContext make_force_context(const TrajectorySolver& solver, const AirState& air) {
  const BallisticInputs& in = solver.inputs;
  ForceContext ctx;
  ctx.solver = &solver;
  ctx.inputs = &in;
  ctx.air = air;
  ctx.altitude = solver.altitude;
  // Gravity is tilted into the shooting frame. At a shooting angle of 0 it is (0, −g, 0); uphill,
  // part of it acts along −x.
  ctx.gravity = Vec3{-kGravity * std::sin(in.shooting_angle), -kGravity * std::cos(in.shooting_angle),
                     0.0};

  if (in.custom_drag_table) {
    // Points into the inputs' optional, like ctx.solver and ctx.inputs, so the context must not
    // outlive the solver or its inputs.
    ctx.drag_table = &*in.custom_drag_table;
    ctx.custom_table = true;
  } else {
    ctx.drag_table = &drag::standard_drag_table(in.drag_model);
    if (in.use_bullet_model_drag_factor && in.bullet_model) {
      ctx.apply_model_factor = true;
      ctx.model_drag_factor = bullet_model_drag_factor(in.drag_model, *in.bullet_model);
    }
  }

  const DragTable& table = *ctx.drag_table;
  ctx.drag_hint_usable =
      ctx.custom_table ? interval_guess_usable(table) : standard_interval_guess_usable(in.drag_model);
  if (ctx.drag_hint_usable && !ctx.custom_table) {
    // Precomputed interval curves exist only for the standard tables; a custom table gets its Mach
    // values but no curves.
    ctx.drag_curves = drag::standard_drag_curves(in.drag_model).data();
  }
  if (ctx.drag_hint_usable) {
    ctx.drag_machs = table.mach_values.data();
    ctx.drag_size = table.mach_values.size();
    ctx.drag_mach_first = table.mach_values.front();
    ctx.drag_mach_last = table.mach_values.back();
  }

  ctx.shear = in.enable_wind_shear;
  ctx.shear_model = in.wind_shear_model;
  ctx.local_wind = solver.wind_segments.has_value() || ctx.shear;
  ctx.zoned_air = solver.weather_zones.has_value();

  // Without velocity bands or a cluster factor the denominator is the same
  // at every evaluation. A custom table whose bullet lacks a mass or a
  // diameter keeps the per-evaluation path, where the fallback warns.
  if (!in.bc_segments && !solver.use_cluster_bc && !(ctx.custom_table && !sectional_density(in))) {
    ctx.fixed_denominator = true;
    // Velocity 0 is passed because only the bands and the cluster factor read it, and both are
    // excluded here.
    ctx.denominator = detail::ballistic_denominator(ctx, 0.0);
  }

  if (in.enable_coriolis && in.latitude) {
    ctx.coriolis = true;
    // Latitude is in degrees; shot_direction is used directly as an angle in radians. At the
    // equator phi is 0, so the vertical component vanishes.
    const double phi = *in.latitude * units::kRadiansPerDegree;
    const double a = in.shot_direction;
    ctx.earth_rotation = Vec3{kEarthRotation * std::cos(phi) * std::cos(a),
                              kEarthRotation * std::sin(phi),
                              -kEarthRotation * std::cos(phi) * std::sin(a)};
  }

  // Magnus is skipped when spin drift is enabled, so the two are never applied together.
  if (in.enable_magnus && !in.enable_spin_drift && in.bullet_diameter > 0.0 && in.twist_rate > 0.0) {
    ctx.magnus = true;
    double k = stability::air_correction(stability::MillerAir{air.temperature, air.pressure});
    // Non-physical air (pressure at or below 0, absolute temperature at or below 0) falls back to
    // no air correction.
    if (air.pressure <= 0.0 || air.temperature + kKelvinAtZeroCelsius <= 0.0) {
      k = 1.0;
    }
    const double ksg = k * magnus_stability(in);
    // Yaw of repose; zero for a bullet that is not gyroscopically stable.
    const double alpha = ksg > 1.0 ? 0.002 / (std::sqrt(std::fmax(ksg - 1.0, 0.0)) + 1.0) : 0.0;
    ctx.magnus_alpha_sin = std::sin(alpha);
  }
  return ctx;
}

namespace detail {

Vec3 local_wind(const ForceContext& ctx, double x, double y, const Vec3& wind) {
  const TrajectorySolver& solver = *ctx.solver;
  // Wind segments, chosen by downrange x, take precedence over the height-shear profile.
  if (solver.wind_segments) {
    return solver.wind_segments->wind_at(x);
  }
  return wind_shear_factor(ctx.shear_model, y) * wind;
}

namespace {

// The height correction of base air (°C, hPa, density ratio) at the rounded
// height hr: from the cache when an entry holds exactly these keys, else
// worked out into the older entry.
const ForceContext::HeightAir& height_air(const ForceContext& ctx, double hr, double t_base,
                                          double p_base, double ratio) {
  // Keys are compared with exact equality, so a NaN key never hits; hr arrives already rounded,
  // which makes exact repeats likely.
  for (const auto& entry : ctx.height_cache) {
    if (entry.valid && entry.key_height == hr && entry.key_temperature == t_base &&
        entry.key_pressure == p_base && entry.key_density_ratio == ratio) {
      return entry;
    }
  }
  // Replacement is round-robin: the slot after the newest is overwritten.
  ForceContext::HeightAir& entry = ctx.height_cache[ctx.height_cache_next];
  ctx.height_cache_next = (ctx.height_cache_next + 1) % ctx.height_cache.size();

  // Solves one after the other (the trials of a search, the rows of a
  // table) meet the same heights in the same air: the thread keeps the
  // last few corrections, keyed by the exact bits of every input.
  struct Remembered {
    std::array<std::uint64_t, 5> key{};
    ForceContext::HeightAir air;
  };
  thread_local std::array<Remembered, 4> remembered{};
  thread_local std::size_t remembered_next = 0;
  // The station altitude is part of the key because dh depends on it. Comparing bits lets a NaN
  // match itself and keeps 0.0 apart from −0.0.
  const std::array<std::uint64_t, 5> key{
      std::bit_cast<std::uint64_t>(hr), std::bit_cast<std::uint64_t>(t_base),
      std::bit_cast<std::uint64_t>(p_base), std::bit_cast<std::uint64_t>(ratio),
      std::bit_cast<std::uint64_t>(ctx.altitude)};
  for (const Remembered& known : remembered) {
    if (known.air.valid && known.key == key) {
      // Copied into the context's slot so the returned reference lives in ctx and not in thread
      // storage.
      entry = known.air;
      return entry;
    }
  }

  const double dh = hr - ctx.altitude;
  const double lapse = atmosphere::standard_layer_for(hr).lapse_rate;
  const double t_station = t_base + kKelvinAtZeroCelsius;
  const double t_local = (t_base + dh * lapse) + kKelvinAtZeroCelsius;
  double q;
  // q is the pressure ratio local/station. Example: with kGravity at 9.80665, a lapse of −0.0065,
  // dh = 1000 and 15 °C base, t_local is 281.65 K and q ≈ (0.9774)^5.256 ≈ 0.887.
  if (std::fabs(lapse) < kZeroLapse) {
    q = std::exp(dh * (-kGravity) / (t_station * kGasConstant));
  } else {
    q = std::pow(t_local / t_station, -kGravity / (lapse * kGasConstant));
  }
  // Density scales with p/T, so the base ratio is multiplied by q and by T_station/T_local. In the
  // example above that is 0.887 × 1.023 ≈ 0.908.
  const double local_ratio = ratio * (t_station * (p_base * q)) / (p_base * t_local);
  entry.key_height = hr;
  entry.key_temperature = t_base;
  entry.key_pressure = p_base;
  entry.key_density_ratio = ratio;
  entry.valid = true;
  entry.speed_of_sound = std::sqrt(t_local * kGammaR);
  entry.density = local_ratio * kSeaLevelDensity;
  // Equals local_ratio up to rounding, since it divides back the same sea-level density.
  entry.density_ratio = entry.density / kSeaLevelDensity;
  remembered[remembered_next] = Remembered{key, entry};
  remembered_next = (remembered_next + 1) % remembered.size();
  return entry;
}

}  // namespace

const ForceContext::HeightAir& station_height_air(const ForceContext& ctx, double hr) {
  return height_air(ctx, hr, ctx.air.temperature, ctx.air.pressure, ctx.air.density_ratio);
}

const ForceContext::HeightAir& zoned_height_air(const ForceContext& ctx, double x, double hr) {
  const auto& zones = *ctx.solver->weather_zones;
  double t_base = 15.0;
  double p_base = 1013.25;
  double rh = 0.0;
  if (!zones.empty()) {
    // The first zone whose until_distance lies beyond x is used, and the last zone if none does. A
    // NaN x takes the first zone. With no zones the air is 15 °C, 1013.25 hPa and dry.
    const WeatherZone* zone = &zones.back();
    if (std::isnan(x)) {
      zone = &zones.front();
    } else {
      for (const auto& z : zones) {
        if (z.until_distance > x) {
          zone = &z;
          break;
        }
      }
    }
    t_base = zone->temperature;
    p_base = zone->pressure;
    rh = zone->humidity;
  }
  const double ratio = atmosphere::cipm_air_density(t_base, p_base, rh) / kSeaLevelDensity;
  return height_air(ctx, hr, t_base, p_base, ratio);
}

double ballistic_denominator(const ForceContext& ctx, double v_fps) {
  const BallisticInputs& in = *ctx.inputs;
  double bc = in.bc_value;
  if (in.bc_segments) {
    // Bands are half-open [min, max), and the first containing v_fps wins; with none, bc_value
    // stands.
    for (const auto& band : *in.bc_segments) {
      if (band.velocity_min_fps <= v_fps && v_fps < band.velocity_max_fps) {
        bc = band.bc;
        break;
      }
    }
  }
  if (ctx.solver->use_cluster_bc) {
    // These fields are read directly, without the SI fallback that sectional_density uses; zero
    // values give a zero diameter and no low-ratio test.
    const int cluster = bc_cluster(in.bullet_diameter_inches, in.bullet_mass_grains, bc);
    bc *= cluster_bc_factor(cluster, v_fps);
  }
  // Floor the BC; one that is not a number takes the floor too.
  double denominator = bc > kBcFloor ? bc : kBcFloor;
  if (ctx.custom_table) {
    // With a custom table the floored BC is only the fallback; a usable sectional density replaces
    // it entirely.
    denominator = custom_drag_denominator(in, denominator);
  }
  return denominator;
}

Vec3 add_rotation_effects(const ForceContext& ctx, Vec3 acc, const Vec3& velocity, const Vec3& u,
                          double s, double mach, double rho) {
  const BallisticInputs& in = *ctx.inputs;
  // Coriolis, from the velocity over the ground.
  if (ctx.coriolis) {
    const Vec3& o = ctx.earth_rotation;
    const Vec3 coriolis{2.0 * (o.y * velocity.z - o.z * velocity.y),
                        2.0 * (o.z * velocity.x - o.x * velocity.z),
                        2.0 * (o.x * velocity.y - o.y * velocity.x)};
    // Subtracts 2Ω×v, the Coriolis term, from the acceleration.
    acc = acc - coriolis;
  }

  // Magnus: the spinning bullet at its yaw of repose is pushed along the
  // cross product of the airflow with the vertical.
  if (ctx.magnus) {
    // s is the airspeed in m/s. Example: 800 m/s with a 10 in twist gives 3149.6 rev/s, or about
    // 19790 rad/s.
    const double spin = 2.0 * kPi * (s * kInchesPerMetre / in.twist_rate);
    if (spin != 0.0) {
      // u×(0,1,0) divided by s; it is horizontal and vanishes when the airflow is vertical, hence
      // the norm check.
      const Vec3 c{-u.z / s, 0.0, u.x / s};
      const double c_norm = std::sqrt(c.x * c.x + c.z * c.z);
      if (c_norm > kMagnusThreshold) {
        double coefficient;
        // The coefficient falls linearly from 0.03 at Mach 0.8 to 0.015 at 1.2 (0.0225 at Mach
        // 1.0), then rises to at most 0.0194 from Mach 3.0 on.
        if (mach < 0.8) {
          coefficient = 0.03;
        } else if (mach < 1.2) {
          coefficient = 0.03 + (mach - 0.8) * (-0.015) / 0.4;
        } else {
          coefficient = 0.015 + 0.0044 * std::fmin((mach - 1.2) / 1.8, 1.0);
        }
        const double radius = in.bullet_diameter * 0.5;
        // sin α times the spin ratio d·ω/(2s), times dynamic pressure, area and coefficient.
        // Dividing by the mass gives an acceleration whose sign follows the twist direction.
        const double force = ctx.magnus_alpha_sin * (in.bullet_diameter * spin / (2.0 * s)) *
                             ((s * s * (rho * 0.5)) * (radius * radius * kPi) * coefficient);
        if (std::fabs(force) > kMagnusThreshold) {
          const double scale = (force / in.bullet_mass) * (in.twist_right ? 1.0 : -1.0);
          acc = acc + Vec3{scale * (c.x / c_norm), 0.0, scale * (c.z / c_norm)};
        }
      }
    }
  }
  return acc;
}

}  // namespace detail

}  // namespace marvane::force_model

namespace marvane {

Vec3 TrajectorySolver::calculate_acceleration(const Vec3& position, const Vec3& velocity,
                                              const Vec3& wind, const AirState& air) const {
  // A new context per call means the height ring starts empty each time; repeats are caught by the
  // per-thread memory.
  const force_model::ForceContext context = force_model::make_force_context(*this, air);
  return force_model::acceleration(context, position, velocity, wind);
}

}  // namespace marvane
