/*
 * Builds and prints a list of velocity bands, each with its estimated BC, for a bullet.
 * build_bc_segment_report puts mass in grains and diameter in inches, then asks BCSegmentEstimator
 * for the bands. The table, JSON and CSV formatters all read that one report, and
 * run_generate_bc_segments picks one formatter by the output format. Band velocities stay in fps
 * inside the report; only the table label converts them to m/s for metric units.
 */
#include "app/generate_bc_segments.hpp"

#include <utility>

#include "app/output.hpp"
#include "common/number_text.hpp"
#include "engine/bc_estimation.hpp"

namespace marvane {
namespace {

// Kilograms per grain and metres per inch.
constexpr double kGrainKg = 6.479891e-5;
constexpr double kInchM = 0.0254;
// ft/s per m/s, for the metric band labels.
constexpr double kMpsToFps = 3.28084;

// Bounds are rounded to whole numbers. For example, a 2000 to 2500 fps band shows as 610-762 m/s.
std::string velocity_range_text(const BcSegment& band, UnitSystem units) {
  if (units == UnitSystem::Metric) {
    return format_fixed(band.velocity_min_fps / kMpsToFps, 0) + "-" +
           format_fixed(band.velocity_max_fps / kMpsToFps, 0) + " m/s";
  }
  return format_fixed(band.velocity_min_fps, 0) + "-" + format_fixed(band.velocity_max_fps, 0) + " fps";
}

}  // namespace

BcSegmentReport build_bc_segment_report(double bc, double mass, double diameter, std::string model,
                                        std::string drag_model, UnitSystem units) {
  BcSegmentReport report;
  report.base_bc = bc;
  // Imperial inputs are already grains and inches; a round trip through
  // kilograms and metres would only add rounding noise to them.
  if (units == UnitSystem::Metric) {
    // The 0.001 factor treats metric mass as grams and diameter as millimetres, taking them to
    // kilograms and metres first. For example, 10 g gives 0.01 / 6.479891e-5, about 154.3 grains.
    report.mass_grains = mass * 0.001 / kGrainKg;
    report.caliber_inches = diameter * 0.001 / kInchM;
  } else {
    report.mass_grains = mass;
    report.caliber_inches = diameter;
  }
  report.model = std::move(model);
  report.drag_model = std::move(drag_model);
  // The estimator gets the converted grains and inches, not the raw options, so both unit systems
  // feed it the same scale.
  report.segments = BCSegmentEstimator::estimate_bc_segments(report.model, report.base_bc,
                                                            report.caliber_inches, report.mass_grains);
  return report;
}

std::string format_bc_segment_table(const BcSegmentReport& report, UnitSystem units) {
  std::string out;
  const auto line = [&out](const std::string& text) {
    out += text;
    out += '\n';
  };
  line(box_top());
  line("║        BC SEGMENT GENERATION           ║");
  line(box_separator());
  line("║ Base BC:         " + format_fixed(report.base_bc, 3) + "                 ║");
  line("║ Caliber:         " + format_fixed(report.caliber_inches, 3) + " inches          ║");
  line("║ Weight:          " + format_fixed(report.mass_grains, 1) + " grains          ║");
  // The model row is left out when the model is empty, but the drag model row is always shown.
  if (!report.model.empty()) line("║ Model:           " + pad_right(report.model, 20) + "  ║");
  line("║ Drag Model:      " + pad_right(report.drag_model, 20) + "  ║");
  line(box_separator());
  line("║         VELOCITY SEGMENTS              ║");
  line(box_separator());
  for (const BcSegment& band : report.segments) {
    // Labels are padded to 18 characters so the arrows line up for labels up to that length.
    line("║ " + pad_right(velocity_range_text(band, units), 18) + " → BC: " + format_fixed(band.bc, 4) +
         "     ║");
  }
  line(box_bottom());
  return out;
}

nlohmann::json bc_segment_json(const BcSegmentReport& report) {
  nlohmann::json segments = nlohmann::json::array();
  for (const BcSegment& band : report.segments) {
    segments.push_back({{"bc", band.bc},
                        {"velocity_max_fps", band.velocity_max_fps},
                        {"velocity_min_fps", band.velocity_min_fps}});
  }
  // The model key is written even when it is empty, unlike the table.
  return nlohmann::json{{"base_bc", report.base_bc},
                        {"caliber_inches", report.caliber_inches},
                        {"drag_model", report.drag_model},
                        {"mass_grains", report.mass_grains},
                        {"model", report.model},
                        {"segments", std::move(segments)}};
}

std::string format_bc_segment_csv(const BcSegmentReport& report) {
  // CSV velocities stay in fps whatever the unit system, and BC is given to four decimals as in
  // the table.
  std::string out = "velocity_min_fps,velocity_max_fps,bc\n";
  for (const BcSegment& band : report.segments) {
    out += format_number(band.velocity_min_fps) + "," + format_number(band.velocity_max_fps) + "," +
           format_fixed(band.bc, 4) + "\n";
  }
  return out;
}

Result<Unit, AppError> run_generate_bc_segments(double bc, double mass, double diameter,
                                                std::string model, std::string drag_model,
                                                OutputFormat output, UnitSystem units) {
  // PDF gets two lines on standard error, yet the function still returns success, so no error
  // status comes from this branch.
  if (output == OutputFormat::Pdf) {
    err_line("Error: PDF output is not supported for BC segment generation.");
    err_line("Hint: Use --output json, --output csv, or --output table instead.");
    return Unit{};
  }
  const BcSegmentReport report =
      build_bc_segment_report(bc, mass, diameter, std::move(model), std::move(drag_model), units);
  switch (output) {
    case OutputFormat::Json:
      // The JSON writer's own result is returned, so a failed write becomes this call's error.
      return print_json(bc_segment_json(report));
    case OutputFormat::Csv:
      out_write(format_bc_segment_csv(report));
      break;
    case OutputFormat::Table:
    // Pdf has already returned above; listing it here keeps every format covered by the switch.
    case OutputFormat::Pdf:
      out_write(format_bc_segment_table(report, units));
      break;
  }
  return Unit{};
}

}  // namespace marvane
