#pragma once

// The trajectory command's BC correction from a BCCR or BC5D table: the
// final BC, the velocity bands and the summary of the values in effect.
//
// Order in the trajectory branch: apply_bc_correction_tables once the
// merged values are known (run's units); then the manual --bc-segment bands
// (which replace the table's bands and divide a BC5D factor out again);
// then, with the configuration filled in engine units, apply_auto_zero
// (auto_zero.hpp) when a zero distance is known.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/diagnostics.hpp"
#include "app/inputs/environment.hpp"
#include "app/inputs/csv_import.hpp"
#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// What the correction step needs of the merged inputs. Numbers in the run's
/// unit system unless the name says otherwise.
struct BcCorrectionInputs {
  UnitSystem units = UnitSystem::Imperial;
  double base_bc = 0.5;
  double adjusted_bc = 0.5;          // base BC × BC adjustment
  double base_velocity = 2800.0;     // fps or m/s
  double adjusted_velocity = 2800.0; // base velocity + adjustment
  double mv_fps = 2800.0;            // adjusted velocity in ft/s
  double caliber_in = 0.308;         // diameter in inches
  double mass = 0.0;                 // grains or grams
  std::optional<double> bullet_length;  // merged length: inches or mm
  DragModelArg drag_model = DragModelArg::G1;
  double temperature = 59.0;         // °F or °C, for the summary
  double pressure = 29.92;           // inHg or hPa, for the summary
  double altitude = 0.0;             // ft or m, for the summary
  CsvRow rifle_row;                  // empty when none was loaded
  CsvRow location_row;               // empty when none was loaded
  bool profile_loaded = false;       // a saved profile was loaded

  std::optional<std::filesystem::path> bc_table;      // --bc-table
  std::optional<std::filesystem::path> bc_table_dir;  // --bc-table-dir
  bool bc_table_auto = false;                         // --bc-table-auto
  std::string bc_table_url;                           // --bc-table-url
  bool bc_table_refresh = false;                      // --bc-table-refresh
  bool print_bc_segments = false;                     // --print-bc-segments
};

enum class BcTableSource { None, Bccr, Bc5d };

struct BcCorrectionOutcome {
  double final_bc = 0.5;  // the adjusted BC, times the muzzle factor of an applied table
  std::optional<std::vector<BcSegment>> bc_segments;  // ft/s; absent without table bands
  BcTableSource source = BcTableSource::None;  // the table whose factor was applied
  double factor = 1.0;                          // that muzzle factor (1 without one)
};

/// Loads the BCCR table of --bc-table, else the BC5D table of --bc-table-dir
/// or of --bc-table-auto (fetched into the cache the environment names),
/// and derives the final BC and the velocity bands; then prints the summary
/// of the velocity and BC in effect. Progress and warnings go to the
/// diagnostics. A table that cannot be had or used is reported (BCCR, a
/// failed download) or skipped (BC5D), never an error.
BcCorrectionOutcome apply_bc_correction_tables(const BcCorrectionInputs& inputs, const Environment& environment,
                                               Diagnostics& diagnostics);

/// The summary lines ("Effective values: ..."), empty when no CSV cell,
/// saved profile or table factor is involved.
std::string format_bc_summary(const BcCorrectionInputs& inputs, const BcCorrectionOutcome& outcome);

/// Bullet length in inches for the table lookups: the merged length, else
/// the rifle row's BULLET_LENGTH/LENGTH cell, else an estimate from caliber
/// and weight, else 3.5 calibers. `from_user` tells whether it was given.
struct TableBulletLength {
  double inches = 0.0;
  bool from_user = false;
};
TableBulletLength table_bullet_length(const BcCorrectionInputs& inputs, double weight_grains);

}  // namespace marvane
