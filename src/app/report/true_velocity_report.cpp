/*
 * Renders one TruingReport as a fixed-width console box, a JSON object or a one-row CSV, and
 * display_true_velocity_result picks one by output format and writes it to standard output. All
 * three forms use display_adjustment, so a metric report shows the chronograph adjustment
 * converted from ft/s. They also use one_line, so the confidence text arrives as one line of
 * terminal-safe characters. The adjustment and its percentage appear only when their flags are
 * set: the box drops their rows, JSON drops their keys and CSV leaves their cells empty.
 */
#include "app/report/true_velocity_report.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"
#include "app/report/json.hpp"
#include "app/report/pdf_refusal.hpp"
#include "app/report/streams.hpp"
#include "common/terminal_text.hpp"
#include "common/units.hpp"

namespace marvane {
namespace {

// Width of every ═ rule in the box; the fixed text rows carry their own trailing spaces, so
// changing this width means changing those rows too.
constexpr std::size_t kBoxWidth = 60;

// A fixed-decimal number with a sign in front of positive values and zero.
std::string signed_fixed(double value, int decimals) {
  std::string text = fixed(value, decimals);
  // Text that already begins with '-' keeps its sign as written, and NaN gets no '+'; for example
  // 12.34 at one decimal becomes "+12.3" and 0 becomes "+0.0".
  if (!std::isnan(value) && !text.starts_with('-')) text.insert(text.begin(), '+');
  return text;
}

// The adjustment in the report's velocity unit.
double display_adjustment(const TruingReport& report) {
  // adjustment_fps is held in ft/s whatever the unit system, so metric reports multiply by metres
  // per foot: +10 ft/s shows as +3.048 m/s. The percentage needs no conversion.
  return report.units == UnitSystem::Metric ? report.adjustment_fps * units::kMetresPerFoot : report.adjustment_fps;
}

// The confidence word may come from the service: in every format it must
// stay one line of plain characters, whatever reads the output.
std::string one_line(const std::string& text) {
  // terminal_safe runs first, then line feeds and tabs become spaces, so a multi-line word from
  // the service cannot break the box's rows or add lines to the CSV.
  std::string safe = terminal_safe(text);
  for (char& c : safe) {
    if (c == '\n' || c == '\t') c = ' ';
  }
  return safe;
}

}  // namespace

std::string format_true_velocity_table(const TruingReport& report) {
  const std::string rule = repeat("═", kBoxWidth);
  const std::string unit = pad_left(report.velocity_unit, 4);
  TextLines out;
  out.line("");
  out.line("╔" + rule + "╗");
  out.line("║           VELOCITY TRUING RESULTS                          ║");
  out.line("╠" + rule + "╣");
  // The value is right-aligned in 8 columns at one decimal, and the unit is padded to 4 so that
  // both "fps" and "m/s" leave the closing border at the same place.
  out.line("║  Effective Muzzle Velocity: " + fixed_right(report.effective_velocity, 8, 1) + " " + unit +
           "                 ║");
  // The percentage row sits inside the adjustment branch, so has_percentage without has_adjustment
  // shows nothing in the box, though JSON and CSV still carry the percentage.
  if (report.has_adjustment) {
    out.line("║  Adjustment from Chrono:    " + pad_left(signed_fixed(display_adjustment(report), 1), 8) + " " + unit +
             "                 ║");
    if (report.has_percentage) {
      out.line("║  Adjustment Percentage:     " + pad_left(signed_fixed(report.adjustment_percent, 2), 8) +
               "%                      ║");
    }
  }
  out.line("╠" + rule + "╣");
  out.line("║  Confidence:                " + pad_left(one_line(report.confidence), 8) + "                        ║");
  out.line("║  Iterations:                " + pad_left(std::to_string(report.iterations), 8) +
           "                        ║");
  out.line("║  Final Error:               " + fixed_right(report.final_error_mil, 8, 4) + " MIL                  ║");
  out.line("║  Calculated Drop:           " + fixed_right(report.calculated_drop_mil, 8, 2) +
           " MIL                  ║");
  out.line("║  Measured Drop:             " + fixed_right(report.measured_drop_mil, 8, 2) + " MIL                  ║");
  // The BC table section appears only when a table was used; there is no "No" row.
  if (report.used_bc_table) {
    out.line("╠" + rule + "╣");
    out.line("║  BC5D Table:                     Yes                       ║");
  }
  out.line("╚" + rule + "╝");
  out.line("");
  return std::move(out).text();
}

// nlohmann::json keeps object keys in a sorted map, so the output is in ascending key order
// whatever the insertion order; unknown values are left out instead of being written as null.
nlohmann::json true_velocity_json(const TruingReport& report) {
  nlohmann::json json = nlohmann::json::object();
  if (report.has_percentage) json["adjustment_percent"] = report.adjustment_percent;
  json["calculated_drop_mil"] = report.calculated_drop_mil;
  json["confidence"] = one_line(report.confidence);
  json["effective_velocity"] = report.effective_velocity;
  json["final_error_mil"] = report.final_error_mil;
  json["iterations"] = report.iterations;
  json["measured_drop_mil"] = report.measured_drop_mil;
  json["used_bc_table"] = report.used_bc_table;
  if (report.has_adjustment) json["velocity_adjustment"] = display_adjustment(report);
  json["velocity_unit"] = report.velocity_unit;
  return json;
}

std::string format_true_velocity_csv(const TruingReport& report) {
  std::string text =
      "effective_velocity,unit,adjustment,adjustment_pct,confidence,iterations,final_error_mil,calculated_drop_mil,"
      "used_bc_table\n";
  // Nine cells in header order; an unknown adjustment or percentage gives an empty cell, the
  // confidence goes through one_line and then csv_service_field, and the flag is written as true
  // or false.
  text += csv_cells({
      fixed(report.effective_velocity, 1),
      report.velocity_unit,
      report.has_adjustment ? fixed(display_adjustment(report), 1) : std::string(),
      report.has_percentage ? fixed(report.adjustment_percent, 2) : std::string(),
      csv_service_field(one_line(report.confidence)),
      std::to_string(report.iterations),
      fixed(report.final_error_mil, 4),
      fixed(report.calculated_drop_mil, 2),
      report.used_bc_table ? "true" : "false",
  });
  return text + "\n";
}

Outcome display_true_velocity_result(const TruingReport& report, OutputFormat format,
                                                    Diagnostics& diagnostics) {
  // JSON returns print_json's own outcome; CSV and the table write their text and always succeed.
  switch (format) {
    case OutputFormat::Json:
      return print_json(true_velocity_json(report));
    case OutputFormat::Csv:
      out_write(format_true_velocity_csv(report));
      return Unit{};
    case OutputFormat::Table:
      out_write(format_true_velocity_table(report));
      return Unit{};
    case OutputFormat::Pdf:
      return make_err(refuse_pdf_output(diagnostics, "velocity truing results"));
  }
  // Reached only when format holds a value outside the four enumerators; nothing is printed.
  return Unit{};
}

}  // namespace marvane
