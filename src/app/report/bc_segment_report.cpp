/*
 * Shows the velocity bands of one ballistic coefficient as a boxed console report, a JSON object
 * or CSV rows. Only the console box depends on the unit system: velocity_range_text converts the
 * band edges to m/s for metric runs. JSON and CSV always give velocities in ft/s. The box reuses
 * the 42-column frame and padding helpers of console.
 */
#include "app/report/bc_segment_report.hpp"

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"
#include "common/number_text.hpp"
#include "common/units.hpp"

namespace marvane {
namespace {

// The bands are stored in fps, so metric text divides both ends by kFpsPerMetrePerSecond. Both
// ends are printed with no decimals and joined by "-".
std::string velocity_range_text(const BcSegment& band, UnitSystem units) {
  if (units == UnitSystem::Metric) {
    return format_fixed(band.velocity_min_fps / units::kFpsPerMetrePerSecond, 0) + "-" +
           format_fixed(band.velocity_max_fps / units::kFpsPerMetrePerSecond, 0) + " m/s";
  }
  return format_fixed(band.velocity_min_fps, 0) + "-" + format_fixed(band.velocity_max_fps, 0) + " fps";
}

}  // namespace

std::string format_bc_segment_table(const BcSegmentReport& report, UnitSystem units) {
  TextLines out;
  out.line(box_top());
  out.line("║        BC SEGMENT GENERATION           ║");
  out.line(box_separator());
  // These lines pad with fixed blanks rather than pad_right, so the frame lines up only for
  // numbers of the expected length.
  out.line("║ Base BC:         " + format_fixed(report.base_bc, 3) + "                 ║");
  out.line("║ Caliber:         " + format_fixed(report.caliber_inches, 3) + " inches          ║");
  out.line("║ Weight:          " + format_fixed(report.mass_grains, 1) + " grains          ║");
  // The bullet name line is left out when no name was given.
  if (!report.model.empty()) out.line("║ Model:           " + pad_right(report.model, 20) + "  ║");
  out.line("║ Drag Model:      " + pad_right(report.drag_model, 20) + "  ║");
  out.line(box_separator());
  out.line("║         VELOCITY SEGMENTS              ║");
  out.line(box_separator());
  // The range text is padded to 18 characters, counted as characters, not bytes. That keeps the
  // arrow column aligned for both unit systems.
  for (const BcSegment& band : report.segments) {
    out.line("║ " + pad_right(velocity_range_text(band, units), 18) + " → BC: " + format_fixed(band.bc, 4) +
             "     ║");
  }
  out.line(box_bottom());
  return std::move(out).text();
}

// Values go out unrounded and unconverted. model is written even when it is empty.
nlohmann::json bc_segment_json(const BcSegmentReport& report) {
  nlohmann::json segments = nlohmann::json::array();
  for (const BcSegment& band : report.segments) {
    segments.push_back({{"bc", band.bc},
                        {"velocity_max_fps", band.velocity_max_fps},
                        {"velocity_min_fps", band.velocity_min_fps}});
  }
  return nlohmann::json{{"base_bc", report.base_bc},
                        {"caliber_inches", report.caliber_inches},
                        {"drag_model", report.drag_model},
                        {"mass_grains", report.mass_grains},
                        {"model", report.model},
                        {"segments", std::move(segments)}};
}

std::string format_bc_segment_csv(const BcSegmentReport& report) {
  TextLines out;
  out.line("velocity_min_fps,velocity_max_fps,bc");
  // Velocities use format_number rather than a fixed decimal count, while BC keeps four decimals
  // as in the box.
  for (const BcSegment& band : report.segments) {
    out.line(csv_cells({format_number(band.velocity_min_fps), format_number(band.velocity_max_fps),
                        format_fixed(band.bc, 4)}));
  }
  return std::move(out).text();
}

}  // namespace marvane
