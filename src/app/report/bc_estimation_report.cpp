/*
 * Turns the estimate-bc fits into a console table, a JSON object or CSV rows. All three name each
 * fit with model_name and fit_basis_name and judge its trust from at_limit and undetermined. The
 * table marks a doubtful fit on its own line and adds a note below for each kind of doubt. JSON
 * and CSV carry the same judgement as a reliable flag.
 */
#include "app/report/bc_estimation_report.hpp"

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"
#include "app/report/json.hpp"
#include "common/number_text.hpp"

namespace marvane {
namespace {

// The fits use only the two standard models.
const char* model_name(DragModel model) { return model == DragModel::G7 ? "G7" : "G1"; }

}  // namespace

// Any basis other than Drop is reported as "velocity".
const char* fit_basis_name(cli_api::BcFitBasis basis) {
  return basis == cli_api::BcFitBasis::Drop ? "drop" : "velocity";
}

std::string format_bc_estimation_table(const std::vector<BcFitResult>& fits) {
  TextLines out;
  out.line("BC Estimation");
  // The "Fit RMS" column is 10 wide plus a blank, 11 in all. That matches the rows' 6-wide number,
  // a blank and the 4-wide unit.
  out.line("  " + pad_right("Model", 6) + " " + pad_right("Fit basis", 20) + " " + pad_left("Estimated BC", 12) +
           "   " + pad_right("Fit RMS", 10) + " ");
  out.line("  " + repeat("-", 6) + " " + repeat("-", 20) + " " + repeat("-", 12) + "   " + repeat("-", 10));
  bool any_at_limit = false;
  bool any_undetermined = false;
  for (const BcFitResult& fit : fits) {
    // For example, "drop (5 pts)" is 12 characters and is padded to the 20-wide column.
    const std::string basis =
        std::string(fit_basis_name(fit.fit_basis)) + " (" + std::to_string(fit.n_points) + " pts)";
    std::string line = "  " + pad_right(model_name(fit.drag_model), 6) + " " + pad_right(basis, 20) + " " +
                       fixed_right(fit.estimated_bc, 12, 3) + "   " + fixed_right(fit.fit_rms, 6, 2) + " " +
                       pad_right(fit.rms_unit, 4);
    // An undetermined fit stops wherever the flat scan left it, the limit
    // included; that it is undetermined is what matters.
    if (fit.undetermined) {
      line += " ⚠ UNRELIABLE (data do not determine BC)";
    } else if (fit.at_limit) {
      line += " ⚠ UNRELIABLE (hit BC limit)";
    }
    // A fit that is both at the limit and undetermined counts only as undetermined. Its limit note
    // would otherwise explain the wrong cause.
    any_at_limit = any_at_limit || (fit.at_limit && !fit.undetermined);
    any_undetermined = any_undetermined || fit.undetermined;
    out.line(line);
  }
  // Each note is printed at most once, however many fits raised it.
  if (any_at_limit) {
    out.line("");
    out.line("  ⚠ One or more fits ran to the BC search limit — the data did not");
    out.line("    determine a real value. Add more (and longer-range) points, and");
    out.line("    check --zero-range / --temperature / --pressure match the data.");
  }
  if (any_undetermined) {
    out.line("");
    out.line("  ⚠ One or more fits could not tell one BC from another: every trial");
    out.line("    BC fits those data equally well (as drops at the zero range do).");
    out.line("    Add points at other distances.");
  }
  return std::move(out).text();
}

nlohmann::json bc_estimation_json(const BcEstimationReport& report) {
  nlohmann::json variants = nlohmann::json::array();
  for (const BcFitResult& fit : report.fits) {
    // BC and RMS are rounded half away from zero to three decimals here. The CSV prints BC with
    // four decimals instead.
    variants.push_back({{"drag_model", model_name(fit.drag_model)},
                        {"estimated_bc", round_half_away(fit.estimated_bc, 3)},
                        {"fit_basis", fit_basis_name(fit.fit_basis)},
                        {"fit_rms", round_half_away(fit.fit_rms, 3)},
                        {"fit_rms_unit", fit.rms_unit},
                        {"n_points", fit.n_points},
                        {"reliable", fit.reliable()}});
  }
  // The shot's velocity, mass and diameter are copied unconverted, in the engine units of
  // BcEstimationReport.
  return nlohmann::json{{"diameter", report.diameter},
                        {"mass", report.mass},
                        {"variants", std::move(variants)},
                        {"velocity", report.velocity}};
}

std::string format_bc_estimation_csv(const std::vector<BcFitResult>& fits) {
  TextLines out;
  out.line("drag_model,fit_basis,estimated_bc,fit_rms,fit_rms_unit,n_points,reliable");
  for (const BcFitResult& fit : fits) {
    // reliable is written as the words true or false, matching the JSON flag.
    out.line(csv_cells({model_name(fit.drag_model), fit_basis_name(fit.fit_basis), format_fixed(fit.estimated_bc, 4),
                        format_fixed(fit.fit_rms, 3), fit.rms_unit, std::to_string(fit.n_points),
                        fit.reliable() ? "true" : "false"}));
  }
  return std::move(out).text();
}

}  // namespace marvane
