#pragma once

// Velocity-band ladders built from BC correction tables: the BC5D ladder
// shared by the trajectory and velocity-truing commands, and the velocity
// grids that both table kinds are sampled on.

#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/value_enums.hpp"
#include "engine/bc_table_5d.hpp"
#include "engine/records.hpp"

namespace marvane {

// The BC5D current-velocity grid (ft/s), fastest first.
inline constexpr double kBc5dVelocityGrid[] = {
    4000, 3500, 3000, 2700, 2500, 2300, 2100, 2000, 1900, 1800, 1700, 1600, 1500, 1400, 1350,
    1300, 1250, 1200, 1150, 1100, 1050, 1000, 950,  900,  850,  800,  700,  600,  500};

// The BCCR velocity grid (ft/s) below the muzzle velocity, fastest first.
inline constexpr double kBccrVelocityGrid[] = {
    2700, 2500, 2300, 2100, 2000, 1900, 1800, 1700, 1600, 1500, 1400, 1350, 1300,
    1250, 1200, 1150, 1100, 1050, 1000, 950,  900,  850,  800,  700,  600,  500};

// The BC5D ladder velocities (ft/s), descending and without repeats: the
// grid, plus the muzzle velocity when it is included, keeping values of at
// least 500 and, with the muzzle velocity included, not above it.
std::vector<double> bc5d_velocity_ladder(bool include_muzzle_velocity, double muzzle_velocity_fps);

// The BCCR ladder velocities (ft/s), descending and without repeats: the
// muzzle velocity and the BCCR grid, keeping values from 500 up to the
// muzzle velocity. A NaN muzzle velocity keeps nothing.
std::vector<double> bccr_velocity_ladder(double muzzle_velocity_fps);

// Bullet length (inches) estimated from caliber (in) and weight (gr) as a
// steel-density cylinder of 2.5 to 6.5 calibers; 3.5 calibers when no
// estimate can be made.
double bc5d_estimated_length_in(double caliber_in, double weight_grains);

// Velocity bands from the per-caliber BC5D table of the manager's folder,
// fastest first, each band's BC the base BC times the table factor at the
// middle of the band (looked up at the ladder's top as muzzle velocity).
// Pairs whose lookup fails are skipped. Writes its report (band count,
// bullet, BC range and, with `ladder_units`, the ladder as --bc-segment
// arguments) to `log`; with no band at all it writes a warning instead and
// returns nothing.
std::optional<std::vector<BcSegment>> generate_bc5d_segments(
    Bc5dTableManager& manager, std::string_view drag_model, bool include_muzzle_velocity,
    bool length_given, bool length_from_user, std::optional<UnitSystem> ladder_units,
    double caliber_in, double bc, double weight_grains, double muzzle_velocity_fps,
    double bullet_length_in, std::ostream& log);

// The same, reporting on standard error.
std::optional<std::vector<BcSegment>> generate_bc5d_segments(
    Bc5dTableManager& manager, std::string_view drag_model, bool include_muzzle_velocity,
    bool length_given, bool length_from_user, std::optional<UnitSystem> ladder_units,
    double caliber_in, double bc, double weight_grains, double muzzle_velocity_fps,
    double bullet_length_in);

}  // namespace marvane
