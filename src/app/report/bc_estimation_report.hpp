#pragma once

// The report of estimate-bc: one line per fitted (drag model, data kind) as
// a console table, JSON or CSV.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/bc_fit.hpp"
#include "engine/records.hpp"

namespace marvane {

/// One fit as reported.
struct BcFitResult {
  std::string rms_unit;  // "in" or "m" for drops, "fps" or "m/s" for velocities
  double estimated_bc = 0.0;
  double fit_rms = 0.0;  // in rms_unit
  std::size_t n_points = 0;
  DragModel drag_model = DragModel::G1;
  cli_api::BcFitBasis fit_basis = cli_api::BcFitBasis::Drop;
  bool at_limit = false;  // the scan ended at an end of its BC range
  bool undetermined = false;  // every trial BC fitted the data equally well

  /// A fit the data pinned down: neither at the limit nor undetermined.
  bool reliable() const { return !at_limit && !undetermined; }
};

/// The fits and the shot they were made for (engine units).
struct BcEstimationReport {
  double velocity = 0.0;  // m/s
  double mass = 0.0;      // kg
  double diameter = 0.0;  // m
  std::vector<BcFitResult> fits;
};

/// "drop" or "velocity".
const char* fit_basis_name(cli_api::BcFitBasis basis);

/// The table, each line ending in a line feed; a fit at the limit or one
/// the data do not determine is flagged on its line and explained below the
/// table.
std::string format_bc_estimation_table(const std::vector<BcFitResult>& fits);

/// The JSON object (keys in ascending order), BC and RMS rounded to three
/// decimals.
nlohmann::json bc_estimation_json(const BcEstimationReport& report);

/// Header and one line per fit.
std::string format_bc_estimation_csv(const std::vector<BcFitResult>& fits);

}  // namespace marvane
