/*
 * Picks and applies a ballistic-coefficient correction for one run. A BCCR table file is tried
 * first, then a per-caliber BC5D table from a folder; without either, the trued BC passes through
 * unchanged. A table step produces velocity bands and a muzzle factor. The final BC is the trued
 * BC times that factor. Both steps write what they loaded to the given log stream, and
 * apply_bc_correction_tables ends by appending the effective-values summary. table_bullet_length
 * supplies the bullet length in inches that the table lookups need.
 */
#include "app/trajectory_bc_correction.hpp"

#include <algorithm>
#include <ostream>

#include "app/bc5d_segments.hpp"
#include "common/number_text.hpp"
#include "engine/bc_table.hpp"
#include "engine/bc_table_5d.hpp"
#include "engine/stability.hpp"

namespace marvane {
namespace {

// Kilograms per grain, used to hand the grain weight to the stability estimate in SI units.
constexpr double kGrainKg = 6.479891e-05;

// Any model other than G7 maps to "G1", so tables are queried with one of these two names only.
const char* drag_model_name(DragModelArg model) { return model == DragModelArg::G7 ? "G7" : "G1"; }

double weight_in_grains(const BcCorrectionInputs& inputs) {
  // Metric mass is grams and is converted at 15.4324 grains per gram, e.g. 10 g gives 154.324 gr;
  // imperial mass is already grains.
  return inputs.units == UnitSystem::Metric ? inputs.mass * 15.4324 : inputs.mass;
}

bool is_metric(UnitSystem units) { return units == UnitSystem::Metric; }

// Step 1: a BCCR table file. Returns nothing when the file cannot be used.
std::optional<BcCorrectionOutcome> apply_bccr_table(const BcCorrectionInputs& inputs,
                                                    const std::filesystem::path& path,
                                                    std::ostream& log) {
  auto loaded = BcCorrectionTable::load(path);
  // A load failure is only a warning: returning nothing lets the caller fall through to the BC5D
  // step.
  if (!loaded.ok()) {
    log << "Warning: Failed to load BC table: " << loaded.error().display() << "\n"
        << "         Continuing without BC correction table.\n";
    return std::nullopt;
  }
  const BcCorrectionTable& table = loaded.value();
  const char* model = drag_model_name(inputs.drag_model);
  const double weight = weight_in_grains(inputs);
  const double length = table_bullet_length(inputs, weight).inches;

  const std::vector<double> ladder = bccr_velocity_ladder(inputs.mv_fps);
  std::vector<BcSegment> bands;
  // Consecutive ladder entries bound each band, the earlier one being the upper speed, so n ladder
  // speeds give n-1 bands and fewer than two give none. Each band's factor is looked up at its
  // midpoint, e.g. 2800 and 2600 fps give 2700 fps.
  for (std::size_t i = 1; i < ladder.size(); ++i) {
    const double upper = ladder[i - 1];
    const double lower = ladder[i];
    const double factor = table.lookup(model, inputs.base_bc, weight, length, (upper + lower) * 0.5);
    bands.push_back(BcSegment{lower, upper, factor * inputs.adjusted_bc});
  }
  // Looked up at the exact muzzle velocity; this factor scales the single BC, while each band
  // carries its own midpoint factor.
  const double muzzle_factor = table.lookup(model, inputs.base_bc, weight, length, inputs.mv_fps);

  std::string text = "BC Table: Loaded " + path.string() + " (v" + std::to_string(table.version) + ", " +
                     table.dimensions_str() + ")\n";
  text += "BC Table: Generated " + std::to_string(bands.size()) + " velocity-dependent BC segments\n";
  text += "BC Table: Muzzle correction=" + format_fixed(muzzle_factor, 4) + " for BC=" +
          format_fixed(inputs.base_bc, 3) + " " + model + " " + format_number(weight) + "gr " +
          format_fixed(length, 3) + "\" @ " + format_fixed(inputs.mv_fps, 0) + "fps\n";
  // The range line needs at least one band, since front() on an empty vector is undefined.
  if (!bands.empty()) {
    double smallest = bands.front().bc;
    double largest = bands.front().bc;
    for (const BcSegment& band : bands) {
      smallest = std::min(smallest, band.bc);
      largest = std::max(largest, band.bc);
    }
    text += "BC Table: BC range " + format_fixed(smallest, 5) + " - " + format_fixed(largest, 5) +
            " across velocity envelope\n";
  }
  log << text;

  BcCorrectionOutcome outcome;
  outcome.final_bc = inputs.adjusted_bc * muzzle_factor;
  // Without bands, bc_segments is left untouched, so the run uses the single final BC.
  if (!bands.empty()) outcome.bc_segments = std::move(bands);
  outcome.source = BcTableSource::Bccr;
  outcome.factor = muzzle_factor;
  return outcome;
}

// The folder to read BC5D tables from, if any. Downloading tables is not
// part of this build: --bc-table-auto reports that and goes on without.
std::optional<std::filesystem::path> bc5d_table_folder(const BcCorrectionInputs& inputs,
                                                       std::ostream& log) {
  // An explicit folder wins over --bc-table-auto; with neither, nothing is logged and the BC5D
  // step is skipped.
  if (inputs.bc_table_dir) return inputs.bc_table_dir;
  if (inputs.bc_table_auto) {
    log << "Warning: BC5D table download failed: downloading tables is not available in this build\n"
        << "         Continuing without BC5D correction table.\n";
  }
  return std::nullopt;
}

// Step 2: the per-caliber BC5D table of a folder.
std::optional<BcCorrectionOutcome> apply_bc5d_table(const BcCorrectionInputs& inputs,
                                                    std::ostream& log) {
  const std::optional<std::filesystem::path> folder = bc5d_table_folder(inputs, log);
  if (!folder) return std::nullopt;

  Bc5dTableManager manager(*folder);
  // This table load serves only the log line; a failure here is not reported, and the segment
  // generation below decides whether the table is used.
  if (auto table = manager.get_table(inputs.caliber_in); table.ok()) {
    const Bc5dTable& t = *table.value();
    log << "BC5D Table: Loaded caliber " << format_fixed(t.caliber, 3) << " (v" << t.version << ", API "
        << t.api_version << ", " << t.dimensions_str() << ")\n";
  }

  const char* model = drag_model_name(inputs.drag_model);
  const double weight = weight_in_grains(inputs);
  const TableBulletLength length = table_bullet_length(inputs, weight);
  // The ladder units are passed only when segments are to be printed.
  const std::optional<UnitSystem> ladder_units =
      inputs.print_bc_segments ? std::optional<UnitSystem>(inputs.units) : std::nullopt;
  std::optional<std::vector<BcSegment>> bands =
      generate_bc5d_segments(manager, model, true, true, length.from_user, ladder_units, inputs.caliber_in,
                             inputs.adjusted_bc, weight, inputs.mv_fps, length.inches, log);
  // No bands means the BC5D table could not be used, so the step yields nothing and the trued BC
  // stays.
  if (!bands) return std::nullopt;

  auto looked_up = manager.lookup(model, inputs.caliber_in, weight, inputs.base_bc, inputs.mv_fps, inputs.mv_fps);
  // A failed muzzle lookup falls back to 1.0, leaving the BC unchanged while the bands still
  // apply.
  const double factor = looked_up.ok() ? looked_up.value() : 1.0;
  log << "BC5D Table: Muzzle correction=" << format_fixed(factor, 4) << " for BC="
      << format_fixed(inputs.base_bc, 3) << " " << model << " " << format_number(weight) << "gr @ "
      << format_fixed(inputs.mv_fps, 0) << "fps\n";

  BcCorrectionOutcome outcome;
  outcome.final_bc = inputs.adjusted_bc * factor;
  outcome.bc_segments = std::move(bands);
  outcome.source = BcTableSource::Bc5d;
  outcome.factor = factor;
  return outcome;
}

}  // namespace

// Takes the length from the first usable source: the given length, then a positive BULLET_LENGTH
// or LENGTH column of the rifle row, then the stability estimate, then 3.5 calibers. The flag is
// true only for the first two. Metric lengths are millimetres divided by 25.4, e.g. 31.75 mm gives
// 1.25 in; the last fallback for a 0.308 in caliber is 1.078 in.
TableBulletLength table_bullet_length(const BcCorrectionInputs& inputs, double weight_grains) {
  const bool metric = is_metric(inputs.units);
  if (inputs.bullet_length) {
    return {metric ? *inputs.bullet_length / 25.4 : *inputs.bullet_length, true};
  }
  const double row_length = csv_get_f64(inputs.rifle_row, {"BULLET_LENGTH", "LENGTH"}, 0.0);
  if (row_length > 0.0) return {metric ? row_length / 25.4 : row_length, true};
  // The estimate works in metres and kilograms, so caliber and weight go in converted and the
  // result comes back in inches.
  const double estimate =
      stability::estimate_bullet_length_m(inputs.caliber_in * 0.0254, weight_grains * kGrainKg) / 0.0254;
  if (estimate > 0.0) return {estimate, false};
  return {3.5 * inputs.caliber_in, false};
}

std::string format_bc_summary(const BcCorrectionInputs& inputs, const BcCorrectionOutcome& outcome) {
  const bool table_applied = outcome.source != BcTableSource::None;
  // The summary is empty when only flags and defaults shaped the values: no rifle row, no location
  // row, no profile and no table.
  if (inputs.rifle_row.empty() && inputs.location_row.empty() && !inputs.profile_loaded && !table_applied) {
    return {};
  }
  std::string bc_text = "BC=" + format_fixed(inputs.base_bc, 3);
  if (table_applied) {
    bc_text += " (table-corrected=" + format_fixed(outcome.final_bc, 4) + ", factor=" +
               format_fixed(outcome.factor, 4) + ")";
  } else {
    bc_text += " (trued=" + format_fixed(inputs.adjusted_bc, 4) + ")";
  }
  std::string text = "Effective values: velocity=" + format_fixed(inputs.base_velocity, 1) + " (trued=" +
                     format_fixed(inputs.adjusted_velocity, 1) + "), " + bc_text + "\n";
  // The atmosphere line appears only when a location row was read.
  if (!inputs.location_row.empty()) {
    text += "                  altitude=" + format_fixed(inputs.altitude, 0) + ", temp=" +
            format_fixed(inputs.temperature, 1) + ", pressure=" + format_fixed(inputs.pressure, 2) + "\n";
  }
  return text;
}

BcCorrectionOutcome apply_bc_correction_tables(const BcCorrectionInputs& inputs, std::ostream& log) {
  std::optional<BcCorrectionOutcome> applied;
  if (inputs.bc_table) applied = apply_bccr_table(inputs, *inputs.bc_table, log);
  // BC5D is tried only when no BCCR file was given or it failed, so a usable BCCR file suppresses
  // BC5D entirely.
  if (!applied) applied = apply_bc5d_table(inputs, log);

  BcCorrectionOutcome outcome;
  if (applied) {
    outcome = std::move(*applied);
  } else {
    // Without a table, only the final BC is set, to the trued BC.
    outcome.final_bc = inputs.adjusted_bc;
  }
  log << format_bc_summary(inputs, outcome);
  return outcome;
}

}  // namespace marvane
