/*
 * Renders saved shooting profiles as text: a boxed table with one row per profile, or a framed box
 * listing one profile's fields. Every text taken from the profile file passes through shown()
 * before it goes into a cell. Numbers go through fixed-width helpers so each cell keeps its column
 * width. Values are printed as stored, and the profile's unit system only picks the unit labels.
 */
#include "app/report/profile_report.hpp"

#include "app/report/console.hpp"
#include "common/terminal_text.hpp"

namespace marvane {

namespace {

// Every numeric cell of the single-profile box is ten columns wide, so the value column lines up
// from row to row.
std::string row_value(double value, int decimals) { return fixed_right(value, 10, decimals); }

// A text of the profile file, shown within one table or box line.
std::string shown(const std::string& text) { return terminal_safe_line(text); }

}  // namespace

// An empty list gives a one-line hint instead of a table with no rows.
std::string format_profile_list(const std::vector<ProfileData>& profiles) {
  if (profiles.empty()) {
    return "No saved profiles. Use 'marvane profile save <name> ...' to create one.\n";
  }
  std::string out;
  out += "Saved Profiles:\n";
  out += "┌────────────────────┬────────┬───────┬────────┬──────────┬──────────┐\n";
  out += "│ Name               │ Vel    │ BC    │ Mass   │ Diameter │ Drag     │\n";
  out += "├────────────────────┼────────┼───────┼────────┼──────────┼──────────┤\n";
  for (const auto& p : profiles) {
    // The widths follow the rules above. The Name column is 20 columns between bars: one space, 18
    // of text and one space. Vel is 7 digits and a space, 8 in all.
    out += "│ " + pad_right(shown(p.name), 18) + " │" + fixed_right(p.velocity, 7, 0) + " │" +
           fixed_right(p.bc, 6, 3) + " │" + fixed_right(p.mass, 7, 1) + " │" +
           fixed_right(p.diameter, 9, 3) + " │ " + pad_right(shown(p.drag_model), 8) + " │\n";
  }
  out += "└────────────────────┴────────┴───────┴────────┴──────────┴──────────┘\n";
  return out;
}

std::string format_profile_show(const ProfileData& p) {
  // The flag only chooses which label unit() prints; no value is converted between systems.
  const bool metric = p.units == UnitSystem::Metric;
  // Appended piece by piece: g++ 12 warns, wrongly, about " " + a
  // temporary string here in optimised builds.
  auto unit = [metric](const char* imperial, const char* si) {
    std::string cell = " ";
    cell += pad_right(metric ? si : imperial, 10);
    cell += "  ║\n";
    return cell;
  };
  // Same width as a unit() cell (one space, ten, two spaces), so rows without a unit keep the
  // right frame in the same column.
  const std::string plain = "             ║\n";
  std::string out = "\nProfile: " + shown(p.name) + "\n" + box_top() + "\n";
  out += "║  Velocity:      " + row_value(p.velocity, 1) + unit("fps", "m/s");
  out += "║  BC:            " + row_value(p.bc, 4) + plain;
  out += "║  Mass:          " + row_value(p.mass, 1) + unit("gr", "g");
  out += "║  Diameter:      " + row_value(p.diameter, 3) + unit("in", "mm");
  out += "║  Drag model:    " + pad_left(shown(p.drag_model), 10) + plain;
  // Optional fields add a row only when set, and the twist rate row carries no unit label.
  if (p.twist_rate) out += "║  Twist rate:    " + row_value(*p.twist_rate, 1) + plain;
  if (p.sight_height) out += "║  Sight height:  " + row_value(*p.sight_height, 2) + unit("in", "mm");
  if (p.zero_distance) out += "║  Zero distance: " + row_value(*p.zero_distance, 0) + unit("yd", "m");
  if (p.bullet_name) out += "║  Bullet:        " + pad_right(shown(*p.bullet_name), 24) + "  ║\n";
  if (p.wind_speed) out += "║  Wind speed:    " + row_value(*p.wind_speed, 1) + unit("mph", "m/s");
  if (p.wind_direction) out += "║  Wind dir:      " + row_value(*p.wind_direction, 1) + "°            ║\n";
  if (p.shooting_angle) out += "║  Shoot angle:   " + row_value(*p.shooting_angle, 1) + "°            ║\n";
  if (p.auto_zero) out += "║  Auto-zero:     " + row_value(*p.auto_zero, 0) + unit("yd", "m");
  // twist_right and use_bc_segments are optional flags: the row appears whenever one is set, false
  // included, and then reads Left or Disabled.
  if (p.twist_right) out += "║  Twist:         " + pad_left(*p.twist_right ? "Right" : "Left", 10) + plain;
  if (p.use_bc_segments) {
    out += "║  BC segments:   " + pad_left(*p.use_bc_segments ? "Enabled" : "Disabled", 10) + plain;
  }
  if (p.bullet_length) out += "║  Bullet length: " + row_value(*p.bullet_length, 3) + unit("in", "mm");
  out += "║  Temperature:   " + row_value(p.temperature, 1) + unit("°F", "°C");
  out += "║  Pressure:      " + row_value(p.pressure, 2) + unit("inHg", "hPa");
  out += "║  Humidity:      " + row_value(p.humidity, 1) + "%            ║\n";
  out += "║  Altitude:      " + row_value(p.altitude, 0) + unit("ft", "m");
  out += box_bottom() + "\n";
  return out;
}

}  // namespace marvane
