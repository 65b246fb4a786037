/*
 * Applies BC correction tables for the trajectory command. A BCCR file is tried first; if none was
 * given or it fails to load, a BC5D table from a folder or a download is tried. Whichever step
 * succeeds supplies a muzzle factor that scales the adjusted BC, plus the velocity bands. Both
 * steps derive the weight in grains and the bullet length the same way, and the summary of
 * effective values is printed last in every case.
 */
#include "app/inputs/bc_correction.hpp"

#include "app/inputs/bc5d_download.hpp"
#include "app/inputs/bc5d_ladder.hpp"
#include "app/inputs/model_choice.hpp"
#include "app/inputs/unit_converter.hpp"
#include "common/number_text.hpp"
#include "common/terminal_text.hpp"
#include "common/units.hpp"
#include "engine/bc_table.hpp"
#include "engine/bc_table_5d.hpp"
#include "engine/stability.hpp"

namespace marvane {
namespace {

double weight_in_grains(const BcCorrectionInputs& inputs) {
  return UnitConverter(inputs.units).mass_grains(inputs.mass);
}

// Step 1: a BCCR table file. Returns nothing when the file cannot be used.
std::optional<BcCorrectionOutcome> apply_bccr_table(const BcCorrectionInputs& inputs,
                                                    const std::filesystem::path& path,
                                                    Diagnostics& diagnostics) {
  auto loaded = BcCorrectionTable::load(path);
  if (!loaded.ok()) {
    diagnostics.line("Warning: Failed to load BC table: " + loaded.error().display());
    diagnostics.line("         Continuing without BC correction table.");
    // Returning nothing lets the caller fall through to the BC5D step.
    return std::nullopt;
  }
  const BcCorrectionTable& table = loaded.value();
  const char* model = drag_model_name(inputs.drag_model);
  const double weight = weight_in_grains(inputs);
  const double length = table_bullet_length(inputs, weight).inches;

  const std::vector<double> ladder = bccr_velocity_ladder(inputs.mv_fps);
  // The table is keyed on the unadjusted base BC, while the bands scale the adjusted BC. This
  // lookup always yields a value, so no step is dropped here.
  std::vector<BcSegment> bands = ladder_bands(ladder, inputs.adjusted_bc, [&](double velocity) {
    return std::optional<double>(table.lookup(model, inputs.base_bc, weight, length, velocity));
  });
  const double muzzle_factor = table.lookup(model, inputs.base_bc, weight, length, inputs.mv_fps);

  std::string text = "BC Table: Loaded " + path.string() + " (v" + std::to_string(table.version) + ", " +
                     table.dimensions_str() + ")\n";
  text += "BC Table: Generated " + std::to_string(bands.size()) + " velocity-dependent BC segments\n";
  text += "BC Table: Muzzle correction=" + format_fixed(muzzle_factor, 4) + " for BC=" +
          format_fixed(inputs.base_bc, 3) + " " + model + " " + format_number(weight) + "gr " +
          format_fixed(length, 3) + "\" @ " + format_fixed(inputs.mv_fps, 0) + "fps\n";
  if (!bands.empty()) text += "BC Table: " + bc_range_text(bands) + "\n";
  diagnostics.write(text);

  BcCorrectionOutcome outcome;
  // Example: an adjusted BC of 0.5 and a muzzle factor of 0.96 give a final BC of 0.48.
  outcome.final_bc = inputs.adjusted_bc * muzzle_factor;
  // Bands stay absent when the ladder produced none, e.g. for a muzzle velocity under 500 ft/s.
  if (!bands.empty()) outcome.bc_segments = std::move(bands);
  outcome.source = BcTableSource::Bccr;
  outcome.factor = muzzle_factor;
  return outcome;
}

// The BC5D tables to read, if any: those of --bc-table-dir, else the table
// --bc-table-auto fetched into the cache.
std::optional<Bc5dTableManager> bc5d_tables(const BcCorrectionInputs& inputs, const Environment& environment,
                                            Diagnostics& diagnostics) {
  // A folder takes precedence over --bc-table-auto when both are set.
  if (inputs.bc_table_dir) return Bc5dTableManager(*inputs.bc_table_dir);
  if (inputs.bc_table_auto) {
    return download_bc5d_tables(inputs.bc_table_url, inputs.bc_table_refresh, inputs.caliber_in, environment,
                                diagnostics);
  }
  return std::nullopt;
}

// Step 2: the per-caliber BC5D table of a folder.
std::optional<BcCorrectionOutcome> apply_bc5d_table(const BcCorrectionInputs& inputs,
                                                    const Environment& environment, Diagnostics& diagnostics) {
  std::optional<Bc5dTableManager> tables = bc5d_tables(inputs, environment, diagnostics);
  if (!tables) return std::nullopt;

  Bc5dTableManager& manager = *tables;
  // This only prints the loaded line; if the caliber's table cannot be read here, the ladder step
  // below still runs.
  if (auto table = manager.get_table(inputs.caliber_in); table.ok()) {
    const Bc5dTable& t = *table.value();
    // The name comes from the file, which a table server may have supplied.
    diagnostics.line("BC5D Table: Loaded caliber " + format_fixed(t.caliber, 3) + " (v" + std::to_string(t.version) +
                     ", API " + terminal_safe_line(t.api_version) + ", " + t.dimensions_str() + ")");
  }

  const char* model = drag_model_name(inputs.drag_model);
  const double weight = weight_in_grains(inputs);
  const TableBulletLength length = table_bullet_length(inputs, weight);
  Bc5dLadderRequest request;
  request.drag_model = model;
  // length_given and include_muzzle_velocity keep their default of true, so the report shows this
  // length, labelled user or est by from_user.
  request.length_from_user = length.from_user;
  if (inputs.print_bc_segments) request.ladder_units = inputs.units;
  request.caliber_in = inputs.caliber_in;
  request.bc = inputs.adjusted_bc;
  request.weight_grains = weight;
  request.muzzle_velocity_fps = inputs.mv_fps;
  request.bullet_length_in = length.inches;
  std::optional<std::vector<BcSegment>> bands = generate_bc5d_segments(manager, request, diagnostics);
  // With no bands, the BC5D step yields nothing and the caller falls back to the adjusted BC.
  if (!bands) return std::nullopt;

  // The muzzle velocity serves as both the reference and the current velocity, and the lookup is
  // keyed on the base BC. A failed lookup leaves a factor of 1.
  auto looked_up = manager.lookup(model, inputs.caliber_in, weight, inputs.base_bc, inputs.mv_fps, inputs.mv_fps);
  const double factor = looked_up.ok() ? looked_up.value() : 1.0;
  diagnostics.line("BC5D Table: Muzzle correction=" + format_fixed(factor, 4) + " for BC=" +
                   format_fixed(inputs.base_bc, 3) + " " + model + " " + format_number(weight) + "gr @ " +
                   format_fixed(inputs.mv_fps, 0) + "fps");

  BcCorrectionOutcome outcome;
  outcome.final_bc = inputs.adjusted_bc * factor;
  outcome.bc_segments = std::move(bands);
  outcome.source = BcTableSource::Bc5d;
  outcome.factor = factor;
  return outcome;
}

}  // namespace

TableBulletLength table_bullet_length(const BcCorrectionInputs& inputs, double weight_grains) {
  const UnitConverter convert(inputs.units);
  // Precedence is the merged option, then a positive rifle-row cell (both counted as from the
  // user), then the stability estimate.
  if (inputs.bullet_length) return {convert.length_in(*inputs.bullet_length), true};
  const double row_length = csv_number(inputs.rifle_row, {"BULLET_LENGTH", "LENGTH"}).value_or(0.0);
  if (row_length > 0.0) return {convert.length_in(row_length), true};
  // The estimator works in metres and kilograms, so caliber and weight are converted in and the
  // result is converted back to inches.
  const double estimate = stability::estimate_bullet_length_m(inputs.caliber_in * units::kMetresPerInch,
                                                              weight_grains * units::kKgPerGrain) /
                          units::kMetresPerInch;
  if (estimate > 0.0) return {estimate, false};
  // Last resort when the estimate is not positive: 0.308 in gives 1.078 in.
  return {3.5 * inputs.caliber_in, false};
}

std::string format_bc_summary(const BcCorrectionInputs& inputs, const BcCorrectionOutcome& outcome) {
  const bool table_applied = outcome.source != BcTableSource::None;
  // Nothing to summarise when no CSV row, saved profile or table factor changed the values.
  if (inputs.rifle_row.empty() && inputs.location_row.empty() && !inputs.profile_loaded && !table_applied) {
    return {};
  }
  std::string bc_text = "BC=" + format_fixed(inputs.base_bc, 3);
  // With a table, the corrected BC and its factor are shown; otherwise only the trued (adjusted)
  // BC is shown.
  if (table_applied) {
    bc_text += " (table-corrected=" + format_fixed(outcome.final_bc, 4) + ", factor=" +
               format_fixed(outcome.factor, 4) + ")";
  } else {
    bc_text += " (trued=" + format_fixed(inputs.adjusted_bc, 4) + ")";
  }
  std::string text = "Effective values: velocity=" + format_fixed(inputs.base_velocity, 1) + " (trued=" +
                     format_fixed(inputs.adjusted_velocity, 1) + "), " + bc_text + "\n";
  if (!inputs.location_row.empty()) {
    // The leading spaces line up under the text after "Effective values: ". These values appear
    // only when a location row was loaded.
    text += "                  altitude=" + format_fixed(inputs.altitude, 0) + ", temp=" +
            format_fixed(inputs.temperature, 1) + ", pressure=" + format_fixed(inputs.pressure, 2) + "\n";
  }
  return text;
}

BcCorrectionOutcome apply_bc_correction_tables(const BcCorrectionInputs& inputs, const Environment& environment,
                                               Diagnostics& diagnostics) {
  std::optional<BcCorrectionOutcome> applied;
  if (inputs.bc_table) applied = apply_bccr_table(inputs, *inputs.bc_table, diagnostics);
  // BC5D is tried when there is no --bc-table or when the BCCR file failed to load.
  if (!applied) applied = apply_bc5d_table(inputs, environment, diagnostics);

  BcCorrectionOutcome outcome;
  if (applied) {
    outcome = std::move(*applied);
  } else {
    // Without a table, the final BC is the adjusted BC, with source None and factor 1.
    outcome.final_bc = inputs.adjusted_bc;
  }
  diagnostics.write(format_bc_summary(inputs, outcome));
  return outcome;
}

}  // namespace marvane
