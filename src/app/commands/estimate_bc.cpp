#include "app/commands/estimate_bc.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "app/commands/handlers.hpp"
#include "app/report/json.hpp"
#include "app/report/pdf_refusal.hpp"
#include "app/report/streams.hpp"
#include "common/units.hpp"
#include "engine/bc_fit.hpp"

namespace marvane {
namespace {

using cli_api::BcFitBasis;

cli_api::BcFitContext fit_context(const BcFitShot& shot, DragModel model, BcFitBasis basis,
                                  const std::vector<DataPair>& pairs) {
  cli_api::BcFitContext context;
  context.muzzle_velocity = shot.velocity;
  context.drag_model = model;
  context.bullet_mass = shot.mass;
  context.bullet_diameter = shot.diameter;
  context.sight_height = shot.sight_height;
  context.conditions = shot.station;
  context.measurements = pairs;
  context.basis = basis;
  context.max_distance = 0.0;
  for (const DataPair& pair : pairs) context.max_distance = std::max(context.max_distance, pair.first);
  // Zeroed drops are measured below the line of sight, which starts at the
  // sight height; bore drops below the bore itself.
  if (basis == BcFitBasis::Drop && shot.zero_range) {
    context.zero_distance = shot.zero_range;
    context.reference_height = shot.sight_height;
  }
  return context;
}

BcFitResult reported_fit(const cli_api::BcFitEstimate& estimate, DragModel model, BcFitBasis basis,
                         std::size_t n_points, UnitSystem units) {
  const bool imperial = units == UnitSystem::Imperial;
  BcFitResult fit;
  if (basis == BcFitBasis::Drop) {
    fit.rms_unit = imperial ? "in" : "m";
    fit.fit_rms = imperial ? estimate.rms / units::kMetresPerInch : estimate.rms;
  } else {
    fit.rms_unit = imperial ? "fps" : "m/s";
    fit.fit_rms = imperial ? estimate.rms / units::kMetresPerFoot : estimate.rms;
  }
  fit.estimated_bc = estimate.bc;
  fit.n_points = n_points;
  fit.drag_model = model;
  fit.fit_basis = basis;
  fit.at_limit = estimate.at_search_limit;
  fit.undetermined = estimate.undetermined;
  return fit;
}

// Why no fit tells one BC from another, with what to add. Every zeroed
// path crosses the sight line at the zero range, so drops measured only
// there fit every BC; otherwise the points lie too close to the muzzle (or
// to the zero range) for the whole BC range to move them measurably.
std::string undetermined_cause(const BcEstimationRequest& request) {
  const std::optional<double> zero = request.shot.zero_range;
  const bool only_at_zero =
      zero && request.velocities.empty() &&
      std::all_of(request.drops.begin(), request.drops.end(), [&](const DataPair& p) { return p.first == *zero; });
  if (only_at_zero) return "Drops at the zero range are the same for every BC; add points at other distances.";
  const bool zeroed_drops = zero && !request.drops.empty();
  return std::string("The points lie too close to the muzzle") + (zeroed_drops ? " or to the zero range" : "") +
         " for any BC to change them; add points farther out.";
}

}  // namespace

Result<std::vector<BcFitResult>, MarvaneError> fit_bc_variants(const BcEstimationRequest& request,
                                                              UnitSystem units) {
  const std::pair<BcFitBasis, const std::vector<DataPair>*> bases[] = {{BcFitBasis::Drop, &request.drops},
                                                                        {BcFitBasis::Velocity, &request.velocities}};
  std::vector<BcFitResult> fits;
  for (const DragModel model : request.models) {
    for (const auto& [basis, pairs] : bases) {
      if (pairs->empty()) continue;
      MARVANE_TRY_ASSIGN(const cli_api::BcFitEstimate estimate,
                         cli_api::estimate_bc_fit(fit_context(request.shot, model, basis, *pairs)));
      fits.push_back(reported_fit(estimate, model, basis, pairs->size(), units));
    }
  }
  // Undetermined fits are reported beside determined ones as unreliable;
  // with none determined there is no estimate to report.
  if (!fits.empty() && std::all_of(fits.begin(), fits.end(), [](const BcFitResult& fit) { return fit.undetermined; })) {
    return make_err(MarvaneError("The data cannot determine a BC: every trial BC fits them equally well. " +
                                 undetermined_cause(request)));
  }
  return fits;
}

Outcome run_bc_estimation_multi(const BcEstimationRequest& request, UnitSystem units,
                                               OutputFormat output, Diagnostics& diagnostics) {
  MARVANE_TRY_ASSIGN(std::vector<BcFitResult> fits, fit_bc_variants(request, units).map_error(AppError::engine));
  switch (output) {
    case OutputFormat::Table:
      out_write(format_bc_estimation_table(fits));
      break;
    case OutputFormat::Json:
      return print_json(bc_estimation_json(
          {request.shot.velocity, request.shot.mass, request.shot.diameter, std::move(fits)}));
    case OutputFormat::Csv:
      out_write(format_bc_estimation_csv(fits));
      break;
    case OutputFormat::Pdf:
      // The fits have run (and could have failed); only the form is missing.
      return make_err(refuse_pdf_output(diagnostics, "BC estimation"));
  }
  return Unit{};
}

Outcome run(const commands::EstimateBC& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const BcEstimationRequest request,
                     gather_bc_estimation_inputs(command, context.units, context.diagnostics));
  MARVANE_TRY(run_bc_estimation_multi(request, context.units, command.output, context.diagnostics));
  return Unit{};
}

}  // namespace marvane
