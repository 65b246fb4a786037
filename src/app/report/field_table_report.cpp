/*
 * Formats the come-up, range-table and wind-card reports as boxed text tables, JSON objects and
 * CSV text. Each formatter builds a DisplayUnits from the report's unit system only for its unit
 * labels; the row values are printed as given, with fixed decimals, and are never converted here.
 * Text tables are assembled line by line in TextLines from table_rule and table_row, with every
 * cell padded to its column width. CSV goes through csv_cells, with unquoted numbers and
 * unit-tagged headings.
 */
#include "app/report/field_table_report.hpp"

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"
#include "app/report/display_units.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane {

namespace {

// A right-aligned number cell followed by one blank, as the tables draw
// their cells.
std::string cell(double value, std::size_t width, int decimals) { return fixed_right(value, width, decimals) + " "; }

// Gives the lower-case unit for CSV headings, e.g. "drop_mil" or "drop_moa".
std::string lower_label(AdjustmentUnit unit) { return ascii_lower(adjustment_unit_label(unit)); }

// "Range (yd)" / "Range ( m)".
std::string range_heading(const DisplayUnits& u) { return "Range (" + pad_left(u.distance_unit(), 2) + ")"; }

// A wind speed in headings and keys: 5, 2.5.
std::string wind_speed_text(double speed) { return format_number(speed); }

// A ten-column cell with nothing to show: a dash.
constexpr const char* kNoValueCell = "    —     ";

}  // namespace

// --- come-ups --------------------------------------------------------------

std::string format_come_up_table(const ComeUpReport& report) {
  const DisplayUnits u{report.units};
  const std::string adj = adjustment_unit_label(report.adjustment_unit);
  TextLines out;
  out.line("");
  out.line("Come-Up Table (zero: " + fixed(report.zero_distance, 0) + " " + u.distance_unit() + ", " + adj + ")");
  // Six columns of ten: each heading is padded to ten characters, and cell(value, 9, d) gives nine
  // characters plus the trailing blank.
  out.line(table_rule("┌", "┬", "┐", 6, 10));
  out.line(table_row({pad_right(range_heading(u), 10), pad_right("Drop (" + pad_left(adj, 3) + ")", 10), "Come-Up   ",
                      pad_right(" Vel (" + pad_left(u.velocity_unit(), 3) + ")", 10), "Energy    ", " Time (s) "}));
  out.line(table_rule("├", "┼", "┤", 6, 10));
  bool first = true;
  for (const ComeUpRow& row : report.rows) {
    // The first row has nothing to come up from.
    const std::string come_up = first ? std::string(kNoValueCell) : cell(row.come_up, 9, 3);
    out.line(table_row({cell(row.range, 9, 0), cell(row.drop, 9, 3), come_up, cell(row.velocity, 9, 0),
                        cell(row.energy, 9, 0), cell(row.time, 9, 3)}));
    first = false;
  }
  out.line(table_rule("└", "┴", "┘", 6, 10));
  return std::move(out).text();
}

nlohmann::json come_up_json(const ComeUpReport& report) {
  const DisplayUnits u{report.units};
  nlohmann::json data = nlohmann::json::array();
  // Unlike the text table, the JSON keeps the first row's come_up value.
  for (const ComeUpRow& row : report.rows) {
    data.push_back({{"range", row.range},
                    {"drop", row.drop},
                    {"come_up", row.come_up},
                    {"velocity", row.velocity},
                    {"energy", row.energy},
                    {"time", row.time}});
  }
  // The keys are listed in alphabetical order, the order nlohmann::json objects keep them in by
  // default.
  return {{"adjustment_unit", adjustment_unit_label(report.adjustment_unit)},
          {"data", std::move(data)},
          {"distance_unit", u.distance_unit()},
          {"energy_unit", u.energy_unit()},
          {"velocity_unit", u.velocity_unit()},
          {"zero_distance", report.zero_distance}};
}

std::string format_come_up_csv(const ComeUpReport& report) {
  const DisplayUnits u{report.units};
  const std::string adj = lower_label(report.adjustment_unit);
  TextLines out;
  out.line(csv_cells({std::string("range_") + u.distance_unit(), "drop_" + adj, "come_up_" + adj,
                      std::string("velocity_") + u.velocity_unit(), std::string("energy_") + u.energy_unit(),
                      "time_s"}));
  for (const ComeUpRow& row : report.rows) {
    // Uses the same decimals as the text table but no padding; the first row's come_up is written
    // as its value, not a dash.
    out.line(csv_cells({fixed(row.range, 0), fixed(row.drop, 3), fixed(row.come_up, 3), fixed(row.velocity, 0),
                        fixed(row.energy, 0), fixed(row.time, 3)}));
  }
  return std::move(out).text();
}

// --- range-table -----------------------------------------------------------

std::string format_range_table(const RangeTableReport& report) {
  const DisplayUnits u{report.units};
  const std::string adj = adjustment_unit_label(report.adjustment_unit);
  const std::string linear = u.table_length_unit();
  // Column widths for the box rules; the cell widths 6 and 8, plus the trailing blank, fill 7 and
  // 9.
  const std::vector<std::size_t> widths = {7, 9, 9, 9, 9, 9, 9, 7};
  TextLines out;
  out.line("");
  // Called a crosswind whatever the direction, as shooters name the table.
  out.line("Range Table (zero: " + fixed(report.zero_distance, 0) + " " + u.distance_unit() + ", " +
           fixed(report.wind_speed, 0) + " " + u.wind_speed_unit() + " crosswind)");
  out.line(table_rule("┌", "┬", "┐", widths));
  // The first heading line is fixed text; only the unit line below it changes with the unit
  // system.
  out.line("│Range  │Drop     │Drop     │Wind     │Wind     │Vel      │Energy   │ToF    │");
  // For example, metric with MIL gives "( m)   ", "(mm)     " and "(MIL)    ", each padded to its
  // column width.
  out.line(table_row({"(" + pad_left(u.distance_unit(), 2) + ")   ", "(" + pad_left(linear, 2) + ")     ",
                      "(" + pad_left(adj, 3) + ")    ", "(" + pad_left(linear, 2) + ")     ",
                      "(" + pad_left(adj, 3) + ")    ", "(" + pad_left(u.velocity_unit(), 3) + ")    ",
                      "(" + pad_left(u.energy_unit(), 4) + ")   ", "(s)    "}));
  out.line(table_rule("├", "┼", "┤", widths));
  for (const RangeTableRow& row : report.rows) {
    // Drop and wind are printed in the table's length unit with one decimal, and their angles with
    // three and two decimals.
    out.line(table_row({cell(row.range, 6, 0), cell(row.drop, 8, 1), cell(row.drop_adj, 8, 3),
                        cell(row.wind_drift, 8, 1), cell(row.wind_adj, 8, 2), cell(row.velocity, 8, 0),
                        cell(row.energy, 8, 0), cell(row.time, 6, 2)}));
  }
  out.line(table_rule("└", "┴", "┘", widths));
  return std::move(out).text();
}

nlohmann::json range_table_json(const RangeTableReport& report) {
  const DisplayUnits u{report.units};
  nlohmann::json data = nlohmann::json::array();
  for (const RangeTableRow& row : report.rows) {
    data.push_back({{"range", row.range},
                    {"drop", row.drop},
                    {"drop_adj", row.drop_adj},
                    {"wind_drift", row.wind_drift},
                    {"wind_adj", row.wind_adj},
                    {"velocity", row.velocity},
                    {"energy", row.energy},
                    {"time", row.time}});
  }
  // drop_unit is the field-table length unit, inches or millimetres; wind_direction is passed
  // through from the report as given.
  return {{"adjustment_unit", adjustment_unit_label(report.adjustment_unit)},
          {"data", std::move(data)},
          {"distance_unit", u.distance_unit()},
          {"drop_unit", u.table_length_unit()},
          {"energy_unit", u.energy_unit()},
          {"velocity_unit", u.velocity_unit()},
          {"wind_direction", report.wind_direction},
          {"wind_speed", report.wind_speed},
          {"zero_distance", report.zero_distance}};
}

std::string format_range_table_csv(const RangeTableReport& report) {
  const DisplayUnits u{report.units};
  const std::string adj = lower_label(report.adjustment_unit);
  const std::string linear = u.table_length_unit();
  TextLines out;
  out.line(csv_cells({std::string("range_") + u.distance_unit(), "drop_" + linear, "drop_" + adj, "wind_" + linear,
                      "wind_" + adj, std::string("velocity_") + u.velocity_unit(),
                      std::string("energy_") + u.energy_unit(), "tof_s"}));
  for (const RangeTableRow& row : report.rows) {
    out.line(csv_cells({fixed(row.range, 0), fixed(row.drop, 1), fixed(row.drop_adj, 3), fixed(row.wind_drift, 1),
                        fixed(row.wind_adj, 2), fixed(row.velocity, 0), fixed(row.energy, 0), fixed(row.time, 2)}));
  }
  return std::move(out).text();
}

// --- wind-card -------------------------------------------------------------

std::string format_wind_card_table(const WindCardReport& report) {
  const DisplayUnits u{report.units};
  // One range column plus one column per wind speed.
  const std::size_t columns = report.wind_speeds.size() + 1;
  TextLines out;
  out.line("");
  out.line("Wind Card (zero: " + fixed(report.zero_distance, 0) + " " + u.distance_unit() + ", " +
           adjustment_unit_label(report.adjustment_unit) + ", full-value crosswind)");
  out.line(table_rule("┌", "┬", "┐", columns, 10));
  // The speed headings are wider than the data cells below them.
  std::vector<std::string> heading = {pad_right(range_heading(u), 10)};
  for (double speed : report.wind_speeds) {
    // For example, speed 5 in mph gives "       5 mph ", thirteen characters.
    heading.push_back(pad_left(wind_speed_text(speed), 8) + " " + u.wind_speed_unit() + " ");
  }
  out.line(table_row(heading));
  out.line(table_rule("├", "┼", "┤", columns, 10));
  for (const WindRow& row : report.rows) {
    std::vector<std::string> cells = {cell(row.range, 9, 0)};
    for (const std::optional<double>& adjustment : row.adjustments) {
      // A missing adjustment shows the dash cell; a present one shows one decimal.
      cells.push_back(adjustment ? cell(*adjustment, 9, 1) : std::string(kNoValueCell));
    }
    out.line(table_row(cells));
  }
  out.line(table_rule("└", "┴", "┘", columns, 10));
  return std::move(out).text();
}

nlohmann::json wind_card_json(const WindCardReport& report) {
  const DisplayUnits u{report.units};
  nlohmann::json data = nlohmann::json::array();
  for (const WindRow& row : report.rows) {
    nlohmann::json item = {{"range", row.range}};
    // One key per speed text: a repeated speed keeps its last column.
    for (std::size_t i = 0; i < row.adjustments.size() && i < report.wind_speeds.size(); ++i) {
      const std::optional<double>& adjustment = row.adjustments[i];
      // For example, speed 2.5 gives the key "wind_2.5".
      item["wind_" + wind_speed_text(report.wind_speeds[i])] =
          adjustment ? nlohmann::json(*adjustment) : nlohmann::json(nullptr);
    }
    data.push_back(std::move(item));
  }
  return {{"adjustment_unit", adjustment_unit_label(report.adjustment_unit)},
          {"crosswind", "full-value (90°)"},
          {"data", std::move(data)},
          {"distance_unit", u.distance_unit()},
          {"wind_speeds", report.wind_speeds},
          {"wind_unit", u.wind_speed_unit()},
          {"zero_distance", report.zero_distance}};
}

std::string format_wind_card_csv(const WindCardReport& report) {
  const DisplayUnits u{report.units};
  TextLines out;
  std::vector<std::string> header = {std::string("range_") + u.distance_unit()};
  for (double speed : report.wind_speeds) {
    // For example, speed 10 in mph gives "wind_10_mph".
    header.push_back("wind_" + wind_speed_text(speed) + "_" + u.wind_speed_unit());
  }
  out.line(csv_cells(header));
  for (const WindRow& row : report.rows) {
    std::vector<std::string> cells = {fixed(row.range, 0)};
    for (const std::optional<double>& adjustment : row.adjustments) {
      // A missing adjustment becomes an empty CSV cell, so the column count stays the same.
      cells.push_back(adjustment ? fixed(*adjustment, 1) : std::string());
    }
    out.line(csv_cells(cells));
  }
  return std::move(out).text();
}

}  // namespace marvane
