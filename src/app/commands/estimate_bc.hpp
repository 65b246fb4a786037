#pragma once

// The estimate-bc command: the ballistic coefficient that makes the solved
// path match measured drops and/or remaining velocities, for G1, G7 or both.

#include <vector>

#include "app/app_error.hpp"
#include "app/diagnostics.hpp"
#include "app/inputs/bc_estimation_inputs.hpp"
#include "app/stop.hpp"
#include "app/report/bc_estimation_report.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"

namespace marvane {

/// One fit per drag model (in the request's order) and, within a model, per
/// kind of data present (drops first, then velocities). Drops are scored
/// below the line of sight from a rifle zeroed at the zero range when one is
/// given, else below the bore; velocities never use the zero. The first fit
/// that fails ends the run with the engine's error; so does a run whose
/// fits the data all leave undetermined (one determined fit is enough).
Result<std::vector<BcFitResult>, MarvaneError> fit_bc_variants(const BcEstimationRequest& request,
                                                              UnitSystem units);

/// Runs every fit, then writes the report in the chosen format on standard
/// output; for pdf, which has no form here, the refusal (status 1) after the
/// fits.
Outcome run_bc_estimation_multi(const BcEstimationRequest& request, UnitSystem units, OutputFormat output,
                                Diagnostics& diagnostics);

}  // namespace marvane
