/*
 * Builds the BC segment report from the command's bullet description and prints it as JSON, CSV or
 * a table. A pdf request is refused before any conversion or estimation is done.
 */
#include "app/commands/generate_bc_segments.hpp"

#include "app/commands/handlers.hpp"
#include "app/report/json.hpp"
#include "app/report/pdf_refusal.hpp"
#include "app/report/streams.hpp"
#include "common/units.hpp"
#include "engine/bc_estimation.hpp"

namespace marvane {

BcSegmentReport build_bc_segment_report(const commands::GenerateBCSegments& command, UnitSystem units) {
  BcSegmentReport report;
  report.base_bc = command.bc;
  // Imperial inputs are already grains and inches; a round trip through
  // kilograms and metres would only add rounding noise to them.
  if (units == UnitSystem::Metric) {
    // Grams go to kilograms and then to grains, and millimetres go to metres and then to inches,
    // because the estimator takes grains and inches in both unit systems.
    report.mass_grains = command.mass * units::kKgPerGram / units::kKgPerGrain;
    report.caliber_inches = command.diameter * units::kMetresPerMillimetre / units::kMetresPerInch;
  } else {
    report.mass_grains = command.mass;
    report.caliber_inches = command.diameter;
  }
  report.model = command.model;
  report.drag_model = command.drag_model;
  // The estimator is given the report's own converted values, so the report shows exactly the
  // inputs its bands came from.
  report.segments = BCSegmentEstimator::estimate_bc_segments(report.model, report.base_bc, report.caliber_inches,
                                                            report.mass_grains);
  return report;
}

Outcome run(const commands::GenerateBCSegments& command, const CommandContext& context) {
  if (command.output == OutputFormat::Pdf) return make_err(refuse_pdf_output(context.diagnostics, "BC segment generation"));
  const BcSegmentReport report = build_bc_segment_report(command, context.units);
  switch (command.output) {
    case OutputFormat::Json:
      // Printing JSON can fail, so its outcome is returned as is; the CSV and table writers return
      // nothing, and those paths end in success.
      return print_json(bc_segment_json(report));
    case OutputFormat::Csv:
      out_write(format_bc_segment_csv(report));
      break;
    case OutputFormat::Table:
    case OutputFormat::Pdf:
      out_write(format_bc_segment_table(report, context.units));
      break;
  }
  return Unit{};
}

}  // namespace marvane
