#pragma once

// The force model of the point-mass trajectory: wind at the bullet, air at
// its height, drag from the standard tables with banded and cluster-corrected
// ballistic coefficients, gravity on a slope, Coriolis and Magnus.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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
  AirState air;
  Vec3 gravity;
  const DragTable* drag_table = nullptr;
  bool custom_table = false;
  double model_drag_factor = 1.0;
  bool apply_model_factor = false;
  bool shear = false;
  WindShearModel shear_model = WindShearModel::None;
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
Vec3 acceleration(const ForceContext& context, const Vec3& position, const Vec3& velocity,
                  const Vec3& wind);

}  // namespace marvane::force_model
