/*
 * Formats a ZeroReport as a console box, a JSON object or CSV rows. Only the box converts lengths
 * to the chosen unit system, through DisplayUnits; JSON and CSV keep metres. JSON carries all six
 * result figures, while the box and the CSV leave out point-blank range and sight adjustment. Only
 * the box shows the target and sight inputs.
 */
#include "app/report/zero_report.hpp"

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"
#include "app/report/display_units.hpp"

namespace marvane {

std::string format_zero_table(const ZeroReport& report, UnitSystem units) {
  const DisplayUnits show{units};
  const std::string unit = pad_right(show.distance_unit(), 3);
  // Every length row shares one layout: the label, the converted value right-aligned in 8 columns,
  // then the unit padded to 3 characters before the border.
  auto length_row = [&](const char* label, double metres, int decimals) {
    return std::string(label) + fixed_right(show.distance(metres), 8, decimals) + " " + unit + "       ║";
  };
  TextLines out;
  out.line(box_top());
  out.line("║          ZERO CALCULATION              ║");
  out.line(box_separator());
  // Decimals grow as the lengths shrink: the distance to 0.1, the target height to 0.01, the sight
  // height to 0.001.
  out.line(length_row("║ Target Distance:   ", report.target_distance, 1));
  out.line(length_row("║ Target Height:     ", report.target_height, 2));
  out.line(length_row("║ Sight Height:      ", report.sight_height, 3));
  out.line(box_separator());
  out.line("║ Zero Angle:        " + fixed_right(report.angle_degrees, 8, 4) + "°          ║");
  out.line("║ Zero Angle (MOA):  " + fixed_right(report.angle_moa, 8, 2) + " MOA        ║");
  out.line("║ Zero Angle (mrad): " + fixed_right(report.angle_mrad, 8, 2) + " mrad       ║");
  out.line(length_row("║ Max Ordinate:      ", report.max_ordinate, 3));
  out.line(box_bottom());
  return std::move(out).text();
}

// The brace list builds an object, and nlohmann::json stores its keys sorted, so the listed order
// and the output order agree only because they are already ascending.
nlohmann::json zero_json(const ZeroReport& report) {
  return nlohmann::json{{"max_ordinate", report.max_ordinate},
                        {"point_blank_range", report.point_blank_range},
                        {"sight_adjustment_moa", report.sight_adjustment_moa},
                        {"zero_angle_degrees", report.angle_degrees},
                        {"zero_angle_moa", report.angle_moa},
                        {"zero_angle_mrad", report.angle_mrad}};
}

std::string format_zero_csv(const ZeroReport& report) {
  TextLines out;
  out.line("metric,value,unit");
  out.line(csv_cells({"zero_angle", fixed(report.angle_degrees, 4), "degrees"}));
  out.line(csv_cells({"zero_angle_moa", fixed(report.angle_moa, 2), "MOA"}));
  out.line(csv_cells({"zero_angle_mrad", fixed(report.angle_mrad, 2), "mrad"}));
  // The unit says meters because this figure is written unconverted, unlike in the box.
  out.line(csv_cells({"max_ordinate", fixed(report.max_ordinate, 3), "meters"}));
  return std::move(out).text();
}

}  // namespace marvane
