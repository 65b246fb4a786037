#pragma once

// Velocity-band ladders built from BC correction tables: the BC5D ladder
// shared by the trajectory and velocity-truing commands, and the velocity
// grids that both table kinds are sampled on.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/diagnostics.hpp"
#include "cli/value_enums.hpp"
#include "engine/bc_table_5d.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The BC5D current-velocity grid (ft/s), fastest first.
inline constexpr double kBc5dVelocityGrid[] = {
    4000, 3500, 3000, 2700, 2500, 2300, 2100, 2000, 1900, 1800, 1700, 1600, 1500, 1400, 1350,
    1300, 1250, 1200, 1150, 1100, 1050, 1000, 950,  900,  850,  800,  700,  600,  500};

/// The BCCR velocity grid (ft/s) below the muzzle velocity, fastest first.
inline constexpr double kBccrVelocityGrid[] = {
    2700, 2500, 2300, 2100, 2000, 1900, 1800, 1700, 1600, 1500, 1400, 1350, 1300,
    1250, 1200, 1150, 1100, 1050, 1000, 950,  900,  850,  800,  700,  600,  500};

/// The BC5D ladder velocities (ft/s), descending and without repeats: the
/// grid, plus the muzzle velocity when it is included, keeping values of at
/// least 500 and, with the muzzle velocity included, not above it.
std::vector<double> bc5d_velocity_ladder(bool include_muzzle_velocity, double muzzle_velocity_fps);

/// The BCCR ladder velocities (ft/s), descending and without repeats: the
/// muzzle velocity and the BCCR grid, keeping values from 500 up to the
/// muzzle velocity. A NaN muzzle velocity keeps nothing.
std::vector<double> bccr_velocity_ladder(double muzzle_velocity_fps);

/// One band per step of the ladder (fastest first): from the step's lower to
/// its upper velocity, its BC the given BC times the factor at the step's
/// middle velocity. A step whose factor is unknown is left out.
std::vector<BcSegment> ladder_bands(const std::vector<double>& ladder, double bc,
                                    const std::function<std::optional<double>(double)>& factor_at);

/// "BC range <smallest> - <largest> across velocity envelope" of bands (not
/// empty).
std::string bc_range_text(const std::vector<BcSegment>& bands);

/// What the BC5D ladder is built for: the bullet (caliber in inches, BC,
/// weight in grains, length in inches) at a muzzle velocity (ft/s), looked up
/// in a drag model's part of the table ("G1"/"G7", any letter case).
struct Bc5dLadderRequest {
  std::string drag_model;
  bool include_muzzle_velocity = true;  // the ladder starts at the muzzle velocity
  bool length_given = true;             // else the length is estimated for the report
  bool length_from_user = true;         // labelled "user" rather than "est"
  std::optional<UnitSystem> ladder_units;  // print the ladder as --bc-segment arguments
  double caliber_in = 0.0;
  double bc = 0.0;
  double weight_grains = 0.0;
  double muzzle_velocity_fps = 0.0;
  double bullet_length_in = 0.0;
};

/// Velocity bands from the per-caliber BC5D table of the manager's folder,
/// fastest first, each band's BC the base BC times the table factor at the
/// middle of the band (looked up at the ladder's top as muzzle velocity).
/// Pairs whose lookup fails are skipped. Reports the band count, bullet, BC
/// range and, with `ladder_units`, the ladder; with no band at all it warns
/// instead and returns nothing.
std::optional<std::vector<BcSegment>> generate_bc5d_segments(Bc5dTableManager& manager,
                                                             const Bc5dLadderRequest& request,
                                                             Diagnostics& diagnostics);

}  // namespace marvane
