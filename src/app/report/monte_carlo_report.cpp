/*
 * Renders one set of dispersion figures three ways: a framed console summary, an ordered JSON
 * record and a one-row statistics CSV. The CSV mixes the report's means and deviations with the
 * extremes held beside it in MonteCarloStatistics.
 */
#include "app/report/monte_carlo_report.hpp"

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"
#include "app/report/json.hpp"

namespace marvane {

std::string format_monte_carlo_summary(const MonteCarloReport& report, std::uint64_t requested) {
  TextLines out;
  out.line(box_top());
  out.line("║      MONTE CARLO RESULTS               ║");
  // The count is the number of runs asked for, passed in separately from the report.
  out.line("║      " + std::to_string(requested) + " simulations                   ║");
  out.line(box_separator());
  out.line("║ Mean Range:        " + fixed_right(report.mean_range, 8, 2) + " m          ║");
  out.line("║ Std Dev Range:     " + fixed_right(report.std_range, 8, 2) + " m          ║");
  out.line("║ Mean Impact Vel:   " + fixed_right(report.mean_impact_velocity, 8, 2) + " m/s        ║");
  out.line("║ Std Dev Velocity:  " + fixed_right(report.std_impact_velocity, 8, 2) + " m/s        ║");
  out.line("║ CEP (approx):      " + fixed_right(report.cep, 8, 2) + " m          ║");
  if (report.hit_probability) {
    // The probability is stored as a fraction; 0.873 is shown as 87.3 after scaling by 100 and
    // keeping one decimal.
    out.line("║ Hit Probability:   " + fixed_right(*report.hit_probability * 100.0, 8, 1) + " %          ║");
  }
  out.line(box_bottom());
  return std::move(out).text();
}

nlohmann::ordered_json monte_carlo_json(const MonteCarloReport& report) {
  // ordered_json keeps keys in insertion order, so these assignments fix the record's field order.
  nlohmann::ordered_json doc;
  doc["mean_range"] = report.mean_range;
  doc["std_range"] = report.std_range;
  doc["mean_impact_velocity"] = report.mean_impact_velocity;
  doc["std_impact_velocity"] = report.std_impact_velocity;
  doc["cep"] = report.cep;
  doc["hit_probability"] = json_or_null(report.hit_probability);
  return doc;
}

std::string format_monte_carlo_statistics(const MonteCarloStatistics& statistics) {
  const MonteCarloReport& r = statistics.report;
  TextLines out;
  out.line("range_min,range_max,range_mean,range_std,vel_min,vel_max,vel_mean,vel_std");
  // Columns follow the header: minimum, maximum, mean and deviation for range, then the same four
  // for velocity, all with two decimals.
  out.line(csv_cells({fixed(statistics.range_min, 2), fixed(statistics.range_max, 2), fixed(r.mean_range, 2),
                      fixed(r.std_range, 2), fixed(statistics.velocity_min, 2), fixed(statistics.velocity_max, 2),
                      fixed(r.mean_impact_velocity, 2), fixed(r.std_impact_velocity, 2)}));
  return std::move(out).text();
}

}  // namespace marvane
