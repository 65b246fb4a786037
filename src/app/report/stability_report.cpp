/*
 * Formats a stability rating as a console box, a JSON object or a two-line CSV. Figures appear as
 * stored in the report. The unit system only picks labels, and the twist helpers build the ratio
 * texts the box shows.
 */
#include "app/report/stability_report.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"

namespace marvane {
namespace {

// Any system other than imperial gets the metric labels.
bool imperial(const StabilityReport& report) { return report.units == UnitSystem::Imperial; }

// "1:10\" RH" or "1:254mm RH": the barrel's own twist.
std::string twist_text(const StabilityReport& report) {
  return "1:" + fixed(report.twist_rate, 0) + (imperial(report) ? "\" RH" : "mm RH");
}

// "1:12.8\"" or "1:325.6mm": a minimum twist.
std::string min_twist_text(const StabilityReport& report, double twist) {
  return "1:" + fixed(twist, 1) + (imperial(report) ? "\"" : "mm");
}

// x to 2 decimals as a number: x × 100 to the nearest integer (halves away
// from zero), divided by 100.
double round_2(double x) { return std::round(x * 100.0) / 100.0; }

}  // namespace

std::string format_stability_table(const StabilityReport& report) {
  TextLines out;
  out.line("");
  out.line(box_top());
  out.line("║         Stability Analysis            ║");
  out.line(box_separator());
  // The factor has two decimals, while the status and twist texts are right-aligned in 14 columns
  // to meet the frame.
  out.line("║ Stability Factor (Sg):  " + fixed_right(report.stability_factor, 12, 2) + "  ║");
  out.line("║ Status:              " + pad_left(report.status, 14) + "  ║");
  out.line("║ Twist Rate:          " + pad_left(twist_text(report), 14) + "  ║");
  out.line("║ Min Twist (Sg=1.5):  " + pad_left(min_twist_text(report, report.min_twist_sg_1_5), 14) + "  ║");
  out.line("║ Min Twist (Sg=1.0):  " + pad_left(min_twist_text(report, report.min_twist_sg_1_0), 14) + "  ║");
  // The length unit, an inch mark or mm, is right-aligned in four columns after the 12-wide value.
  out.line("║ Bullet Length:     " + fixed_right(report.length, 12, 3) + pad_left(imperial(report) ? "\"" : "mm", 4) +
           "  ║");
  out.line("║ Muzzle Velocity:     " + fixed_right(report.velocity, 10, 0) + " " +
           pad_right(imperial(report) ? "fps" : "m/s", 3) + "  ║");
  out.line(box_bottom());
  return std::move(out).text();
}

nlohmann::json stability_json(const StabilityReport& report) {
  // Only the factor and the minimum twists are rounded; mass, diameter, length, twist and velocity
  // are written as given.
  return nlohmann::json{{"bullet_diameter", report.diameter},
                        {"bullet_length", report.length},
                        {"bullet_mass", report.mass},
                        {"min_twist_sg_1_0", round_2(report.min_twist_sg_1_0)},
                        {"min_twist_sg_1_5", round_2(report.min_twist_sg_1_5)},
                        {"muzzle_velocity", report.velocity},
                        {"stability_factor", round_2(report.stability_factor)},
                        {"status", report.status},
                        {"twist_rate", report.twist_rate},
                        {"twist_rate_unit", imperial(report) ? "in/turn" : "mm/turn"},
                        {"units", imperial(report) ? "imperial" : "metric"}};
}

std::string format_stability_csv(const StabilityReport& report) {
  TextLines out;
  // The CSV rounds through its text instead: the factor to 2 decimals, twists to 1, length to 3
  // and velocity to 0.
  out.line("sg,status,twist_rate,min_twist_sg1.5,min_twist_sg1.0,length,velocity");
  out.line(csv_cells({fixed(report.stability_factor, 2), report.status, fixed(report.twist_rate, 1),
                      fixed(report.min_twist_sg_1_5, 1), fixed(report.min_twist_sg_1_0, 1), fixed(report.length, 3),
                      fixed(report.velocity, 0)}));
  return std::move(out).text();
}

}  // namespace marvane
