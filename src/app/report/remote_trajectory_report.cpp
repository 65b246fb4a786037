/*
 * Turns a trajectory response from the remote service into the chosen output: a console box with
 * an optional thinned point table, a JSON document, CSV, or a box comparing the first remote
 * points with a local solve. The table, CSV and comparison convert values through DisplayUnits for
 * the requested unit system, while the JSON keeps the values as received. Service strings go
 * through terminal_safe or one_line before they are written. display_api_trajectory_result picks
 * the form and writes it to standard output.
 */
#include "app/report/remote_trajectory_report.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"
#include "app/report/display_units.hpp"
#include "app/report/json.hpp"
#include "app/report/streams.hpp"
#include "common/terminal_text.hpp"
#include "common/units.hpp"

namespace marvane {
namespace {

// Corrections shown in the box, and the characters kept of each.
constexpr std::size_t kBoxCorrections = 3;
constexpr std::size_t kBoxCorrectionChars = 32;
// Remote points compared with the local path.
constexpr std::size_t kComparedPoints = 10;

// A service text for one box line: no control character at all, line feeds
// and tabs included, so it can neither move the cursor nor break the frame.
std::string one_line(const std::string& text, std::size_t max_chars = static_cast<std::size_t>(-1)) {
  // The default limit, the largest size_t value, leaves the length uncut.
  return terminal_safe_line(text, max_chars);
}

// A fraction becomes a percentage with one decimal, right-aligned in 8 columns: 0.8734 shows as
// 87.3.
std::string percent(double fraction) { return fixed_right(fraction * units::kPercentPerFraction, 8, 1); }

std::string bc_confidence_line(double confidence) {
  return "║ BC Confidence:     " + percent(confidence) + "%           ║";
}

// Right-aligns a value with an explicit sign. A non-negative value gets a leading '+', so 0.3 with
// 2 decimals becomes +0.30, while a negative text already starts with '-' and is padded as it is.
std::string signed_fixed_right(double value, std::size_t width, int decimals) {
  const std::string text = fixed(value, decimals);
  if (!text.empty() && text.front() == '-') return pad_left(text, width);
  // Appended, not inserted: g++ 12 warns falsely (-Wrestrict) of an insert
  // at the front in Release builds.
  std::string with_sign(1, '+');
  with_sign += text;
  return pad_left(with_sign, width);
}

}  // namespace

std::string format_remote_trajectory_table(const TrajectoryResponse& response, UnitSystem units, bool full) {
  const DisplayUnits u{units};
  TextLines out;
  out.line(box_top());
  out.line("║    TRAJECTORY RESULTS (API/ML)         ║");
  out.line(box_separator());
  // A present but empty list of corrections adds no section, the same as an absent one.
  if (response.ml_corrections_applied && !response.ml_corrections_applied->empty()) {
    const auto& corrections = *response.ml_corrections_applied;
    out.line("║ ML Corrections Applied:                ║");
    for (std::size_t i = 0; i < std::min(corrections.size(), kBoxCorrections); ++i) {
      // Only the first three corrections appear. Each is limited to 32 characters and padded to 32
      // so the right border lines up.
      out.line("║   • " + pad_right(one_line(corrections[i], kBoxCorrectionChars), kBoxCorrectionChars) + " ║");
    }
    out.line(box_separator());
  }
  if (response.bc_confidence) {
    out.line(bc_confidence_line(*response.bc_confidence));
    out.line(box_separator());
  }
  out.line("║ Time of Flight:    " + fixed_right(response.time_of_flight, 8, 3) + " s          ║");
  // The barrel angle arrives in radians and is shown in degrees with four decimals.
  out.line("║ Zero Angle:        " + fixed_right(response.barrel_angle * units::kDegreesPerRadian, 8, 4) +
           "°          ║");
  // Each optional figure adds its row only when the service sent it.
  if (response.max_height) {
    out.line("║ Max Ordinate:      " + fixed_right(u.distance(*response.max_height), 8, 2) + " " +
             pad_right(u.distance_unit(), 3) + "       ║");
  }
  if (response.final_velocity) {
    out.line("║ Impact Velocity:   " + fixed_right(u.velocity(*response.final_velocity), 8, 2) + " " +
             pad_right(u.velocity_unit(), 3) + "       ║");
  }
  if (response.final_energy) {
    out.line("║ Impact Energy:     " + fixed_right(u.energy(*response.final_energy), 8, 2) + " " +
             pad_right(u.energy_unit(), 5) + "     ║");
  }
  out.line(box_bottom());

  const auto& points = response.trajectory;
  if (full && !points.empty()) {
    const std::string d = std::string("(") + u.distance_unit() + ")";
    const std::string x = std::string("(") + u.small_length_unit() + ")";
    const std::string v = std::string("(") + u.velocity_unit() + ")";
    out.line("");
    out.line("Trajectory Points (from API):");
    out.line(table_rule("┌", "┬", "┐", 5, 10));
    out.line("│Range" + pad_right(d, 4) + " │ Drop" + pad_right(x, 4) + " │Drift" + pad_right(x, 4) + " │ Vel" +
             pad_right(v, 5) + " │ Time (s) │");
    out.line(table_rule("├", "┼", "┤", 5, 10));
    const std::size_t n = points.size();
    // Thins long lists to about twenty rows. With 50 points the step is 2, so indices 0, 2, …, 48
    // are shown, and the last, 49, is added by the check below. Twenty points or fewer are all
    // shown.
    const std::size_t step = n > 20 ? n / 20 : 1;
    for (std::size_t i = 0; i < n; ++i) {
      if (i % step != 0 && i != n - 1) continue;
      const ApiTrajectoryPoint& p = points[i];
      out.line("│ " + fixed_right(u.distance(p.distance), 8, 1) + " │ " + fixed_right(u.small_length(p.drop), 8, 2) +
               " │ " + fixed_right(u.small_length(p.wind_drift), 8, 2) + " │ " +
               fixed_right(u.velocity(p.velocity), 8, 1) + " │ " + fixed_right(p.time, 8, 4) + " │");
    }
    out.line(table_rule("└", "┴", "┘", 5, 10));
  }
  return std::move(out).text();
}

// Keeps the service's values unconverted and writes every summary key, using null for a figure the
// service did not send, so the set of keys does not depend on the response.
nlohmann::json remote_trajectory_json(const TrajectoryResponse& response, bool full) {
  // A generic object: its keys come out in ascending byte order.
  nlohmann::json doc;
  doc["bc_confidence"] = response.bc_confidence ? nlohmann::json(*response.bc_confidence) : nlohmann::json();
  doc["impact_energy"] = response.final_energy ? nlohmann::json(*response.final_energy) : nlohmann::json();
  doc["impact_velocity"] = response.final_velocity ? nlohmann::json(*response.final_velocity) : nlohmann::json();
  doc["max_ordinate"] = response.max_height ? nlohmann::json(*response.max_height) : nlohmann::json();
  if (response.ml_corrections_applied) {
    nlohmann::json corrections = nlohmann::json::array();
    // Corrections are stripped by terminal_safe here, as in the text forms.
    for (const std::string& c : *response.ml_corrections_applied) corrections.push_back(terminal_safe(c));
    doc["ml_corrections_applied"] = std::move(corrections);
  } else {
    doc["ml_corrections_applied"] = nullptr;
  }
  doc["source"] = "api";
  doc["time_of_flight"] = response.time_of_flight;
  nlohmann::json points = nlohmann::json::array();
  // Without full, the trajectory key still appears and holds an empty array.
  if (full) {
    for (const ApiTrajectoryPoint& p : response.trajectory) {
      points.push_back({{"drift", p.wind_drift},
                        {"drop", p.drop},
                        {"energy", p.energy},
                        {"range", p.distance},
                        {"time", p.time},
                        {"velocity", p.velocity}});
    }
  }
  doc["trajectory"] = std::move(points);
  doc["zero_angle_degrees"] = response.barrel_angle * units::kDegreesPerRadian;
  return doc;
}

// With full, the output is only the point header and one row per point, with no thinning.
// Otherwise it is a metric,value,unit summary.
std::string format_remote_trajectory_csv(const TrajectoryResponse& response, UnitSystem units, bool full) {
  const DisplayUnits u{units};
  TextLines out;
  if (full) {
    out.line(std::string("range_") + u.distance_unit() + ",drop_" + u.small_length_unit() + ",drift_" +
             u.small_length_unit() + ",velocity_" + u.velocity_unit() + ",energy_" + u.energy_unit() + ",time_s");
    for (const ApiTrajectoryPoint& p : response.trajectory) {
      out.line(csv_cells({fixed(u.distance(p.distance), 2), fixed(u.small_length(p.drop), 2),
                          fixed(u.small_length(p.wind_drift), 2), fixed(u.velocity(p.velocity), 2),
                          fixed(u.energy(p.energy), 2), fixed(p.time, 4)}));
    }
    return std::move(out).text();
  }
  out.line("metric,value,unit");
  // The trailing comma leaves an empty unit cell, so every summary line has three cells.
  out.line("source,api,");
  out.line(csv_cells({"time_of_flight", fixed(response.time_of_flight, 4), "s"}));
  out.line(csv_cells({"zero_angle", fixed(response.barrel_angle * units::kDegreesPerRadian, 4), "degrees"}));
  if (response.bc_confidence) {
    // Confidence is written as a percentage with two decimals: 0.8734 gives 87.34.
    out.line(csv_cells({"bc_confidence", fixed(*response.bc_confidence * units::kPercentPerFraction, 2), "%"}));
  }
  if (response.ml_corrections_applied) {
    const auto& corrections = *response.ml_corrections_applied;
    std::string joined;
    // All corrections share one cell, separated by semicolons, and each is stripped by
    // terminal_safe before joining.
    for (std::size_t i = 0; i < corrections.size(); ++i) {
      if (i > 0) joined += ';';
      joined += terminal_safe(corrections[i]);
    }
    // One cell, quoted when a correction holds a comma, quote or line break,
    // and never read as a formula.
    out.line(csv_cells({"ml_corrections", csv_service_field(joined), ""}));
  }
  return std::move(out).text();
}

// Rows come from the remote points. For each one, the local solve is looked up at the same range,
// and the delta is the remote drop minus the local height, both in small length units.
std::string format_trajectory_comparison(const TrajectoryResponse& response, const TrajectoryResult* local,
                                         UnitSystem units) {
  const DisplayUnits u{units};
  TextLines out;
  out.line(box_top());
  out.line("║     COMPARISON: LOCAL vs API           ║");
  out.line(box_separator());
  if (response.ml_corrections_applied && !response.ml_corrections_applied->empty()) {
    out.line("║ ML Corrections Applied:                ║");
    for (const std::string& c : *response.ml_corrections_applied) {
      // Unlike the results box, every correction is listed and none is cut.
      out.line("║   - " + pad_right(one_line(c), kBoxCorrectionChars) + " ║");
    }
    out.line(box_separator());
  }
  if (response.bc_confidence) {
    out.line(bc_confidence_line(*response.bc_confidence));
    out.line(box_separator());
  }
  out.line(std::string("║ Range ") + u.distance_unit() + " │ API Drop │Local Drop│  Δ Drop  ║");
  out.line("╠══════════╪══════════╪══════════╪══════════╣");
  // At most the first ten remote points are compared; a shorter list gives fewer rows.
  const std::size_t rows = std::min(response.trajectory.size(), kComparedPoints);
  for (std::size_t i = 0; i < rows; ++i) {
    const ApiTrajectoryPoint& p = response.trajectory[i];
    const double api_drop = u.small_length(p.drop);
    const std::string head = "║ " + fixed_right(u.distance(p.distance), 8, 1) + " │ " + fixed_right(api_drop, 8, 2);
    // Without a local solve, each row still shows the remote drop, with error in the local column.
    if (local == nullptr) {
      out.line(head + " │  error   │    ---   ║");
      continue;
    }
    const auto position = local->position_at_range(p.distance);
    // When position_at_range gives no position, both local columns show dashes.
    if (!position) {
      out.line(head + " │    ---   │    ---   ║");
      continue;
    }
    const double local_height = u.small_length(position->y);
    // For a remote drop of -12.40 and a local height of -12.10 the delta reads -0.30; a remote
    // point above the local one gets a '+'.
    out.line(head + " │ " + fixed_right(local_height, 8, 2) + " │ " +
             signed_fixed_right(api_drop - local_height, 8, 2) + " ║");
  }
  out.line("╚══════════╧══════════╧══════════╧══════════╝");
  out.line("");
  return std::move(out).text();
}

Result<Unit, AppError> display_api_trajectory_result(const TrajectoryResponse& response, OutputFormat format,
                                                     UnitSystem units, bool full) {
  // JSON goes through print_json and its result is returned, while CSV is written with out_write
  // and reports success.
  switch (format) {
    case OutputFormat::Json:
      return print_json(remote_trajectory_json(response, full));
    case OutputFormat::Csv:
      out_write(format_remote_trajectory_csv(response, units, full));
      return Unit{};
    case OutputFormat::Table:
    case OutputFormat::Pdf:  // refused by the caller
      break;
  }
  // Table and PDF leave the switch and reach this table output.
  out_write(format_remote_trajectory_table(response, units, full));
  return Unit{};
}

}  // namespace marvane
