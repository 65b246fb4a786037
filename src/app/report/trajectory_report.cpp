/*
 * Builds the local trajectory report in three forms: a console box with notes and optional point
 * and sample tables, a JSON document, and CSV. Values are converted through DisplayUnits for the
 * configured unit system. report_head gathers the summary figures, which make_trajectory_report
 * extends with points and write_trajectory_json serialises. The JSON writer dumps the head with an
 * empty point list, then streams the points into it in blocks through the caller's write function,
 * so it relies on to_json placing trajectory last.
 */
#include "app/report/trajectory_report.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"
#include "app/report/display_units.hpp"
#include "app/report/json.hpp"
#include "common/units.hpp"

namespace marvane {
namespace {

DisplayUnits display_units(const TrajectoryConfig& config) { return DisplayUnits{config.units}; }

// The five-column rule of the point and sample tables.
std::string five_column_rule(const char* left, const char* joint, const char* right) {
  return table_rule(left, joint, right, 5, 10);
}

// Flags are joined with commas in their stored order, so a sample flagged Apex then Mach reads
// Apex,Mach; no flags give a dash.
std::string flag_names(const std::vector<SampleFlag>& flags) {
  if (flags.empty()) return "-";
  std::string text;
  for (SampleFlag flag : flags) {
    if (!text.empty()) text += ",";
    switch (flag) {
      case SampleFlag::ZeroCrossing: text += "Zero"; break;
      case SampleFlag::MachTransition: text += "Mach"; break;
      case SampleFlag::Apex: text += "Apex"; break;
    }
  }
  return text;
}

// ordered_json keeps insertion order, so every point's keys come out as time, x, y, z, velocity,
// energy.
nlohmann::ordered_json point_json(const TrajectoryResultPoint& p) {
  nlohmann::ordered_json point;
  point["time"] = p.time;
  point["x"] = p.x;
  point["y"] = p.y;
  point["z"] = p.z;
  point["velocity"] = p.velocity;
  point["energy"] = p.energy;
  return point;
}

// Positions go in z, y, x order, matching the x, y, z columns of the CSV point table, and every
// value is converted for display.
TrajectoryResultPoint result_point(const DisplayUnits& u, const TrajectoryPoint& p) {
  return TrajectoryResultPoint{p.time,
                               u.distance(p.position.z),
                               u.distance(p.position.y),
                               u.distance(p.position.x),
                               u.velocity(p.velocity),
                               u.energy(p.energy)};
}

// Everything of the report but its points.
TrajectoryReport report_head(const TrajectoryConfig& config, const TrajectoryResult& result,
                             const TrajectoryFigures& figures) {
  const DisplayUnits u = display_units(config);
  TrajectoryReport r;
  r.units = u.system_name();
  r.max_range = u.distance(result.max_range);
  r.max_height = u.distance(result.max_height);
  r.time_of_flight = result.time_of_flight;
  r.impact_velocity = u.velocity(result.impact_velocity);
  r.impact_energy = u.energy(result.impact_energy);
  // Stability appears only when positive and spin drift only above 0.0001 in magnitude, the same
  // tests the table and CSV use.
  if (figures.stability > 0.0) r.stability_coefficient = figures.stability;
  if (std::fabs(figures.spin_drift) > 0.0001) r.spin_drift = u.distance(figures.spin_drift);
  r.min_pitch_damping = result.min_pitch_damping;
  r.transonic_mach = result.transonic_mach;
  r.max_yaw_angle = result.max_yaw_angle;
  r.max_precession_angle = result.max_precession_angle;
  // Final pitch and yaw exist only when angular motion was computed.
  if (result.angular_motion) {
    r.final_pitch_angle = result.angular_motion->pitch_angle;
    r.final_yaw_angle = result.angular_motion->yaw_angle;
  }
  return r;
}

}  // namespace

// Keys follow insertion order. trajectory must stay the last key, since write_trajectory_json cuts
// the empty array and closing brace off this document's text.
nlohmann::ordered_json to_json(const TrajectoryReport& report) {
  nlohmann::ordered_json doc;
  doc["units"] = report.units;
  doc["max_range"] = report.max_range;
  doc["max_height"] = report.max_height;
  doc["time_of_flight"] = report.time_of_flight;
  doc["impact_velocity"] = report.impact_velocity;
  doc["impact_energy"] = report.impact_energy;
  doc["stability_coefficient"] = json_or_null(report.stability_coefficient);
  doc["spin_drift"] = json_or_null(report.spin_drift);
  set_if_present(doc, "min_pitch_damping", report.min_pitch_damping);
  set_if_present(doc, "transonic_mach", report.transonic_mach);
  set_if_present(doc, "max_yaw_angle", report.max_yaw_angle);
  set_if_present(doc, "max_precession_angle", report.max_precession_angle);
  set_if_present(doc, "final_pitch_angle", report.final_pitch_angle);
  set_if_present(doc, "final_yaw_angle", report.final_yaw_angle);
  nlohmann::ordered_json points = nlohmann::ordered_json::array();
  for (const TrajectoryResultPoint& p : report.trajectory) points.push_back(point_json(p));
  doc["trajectory"] = std::move(points);
  return doc;
}

std::string format_trajectory_table(const TrajectoryConfig& config, const TrajectoryResult& result,
                                    const TrajectoryFigures& figures) {
  const DisplayUnits u = display_units(config);
  // Unit labels are padded to three or five characters so each summary row stays inside the frame.
  const std::string du = pad_right(u.distance_unit(), 3);
  const std::string vu = pad_right(u.velocity_unit(), 3);
  const std::string eu = pad_right(u.energy_unit(), 5);
  TextLines out;
  auto line = [&out](const std::string& text) { out.line(text); };

  line(box_top());
  line("║         TRAJECTORY RESULTS             ║");
  line(box_separator());
  line("║ Max Range:         " + fixed_right(u.distance(result.max_range), 8, 2) + " " + du + "       ║");
  line("║ Max Height:        " + fixed_right(u.distance(result.max_height), 8, 2) + " " + du + "       ║");
  // When the run stopped at the time cap there is no impact. The time and velocity rows are
  // relabelled, and the energy row gives way to a no-impact line.
  if (!figures.time_cap) {
    line("║ Time of Flight:    " + fixed_right(result.time_of_flight, 8, 3) + " s          ║");
    line("║ Impact Velocity:   " + fixed_right(u.velocity(result.impact_velocity), 8, 2) + " " + vu + "       ║");
    line("║ Impact Energy:     " + fixed_right(u.energy(result.impact_energy), 8, 2) + " " + eu + "     ║");
  } else {
    line("║ Final Velocity:    " + fixed_right(u.velocity(result.impact_velocity), 8, 2) + " " + vu + "       ║");
    line("║ Time at Cap:       " + fixed_right(result.time_of_flight, 8, 3) + " s          ║");
    line("║ Impact:            No impact (cap)     ║");
  }

  const double sg = figures.stability;
  if (sg > 0.0) {
    std::string status;
    // Without a given twist, the status is assumed whatever Sg is. Otherwise Sg 1.2 reads MARGINAL
    // and 1.5 or more reads STABLE, each status padded to eight columns.
    if (!figures.twist_given) status = "assumed";
    else if (sg >= 1.5) status = "STABLE  ";
    else if (sg >= 1.0) status = "MARGINAL";
    else status = "UNSTABLE";
    line(box_separator());
    line("║ Stability (SG):    " + fixed_right(sg, 8, 2) + "            ║");
    line("║ Status:            " + pad_left(status, 8) + "            ║");
  }

  if (std::fabs(figures.spin_drift) > 0.0001) {
    line(box_separator());
    // The magnitude is shown and the sign gives the side: -0.3 shows as 0.30 with direction Left.
    line("║ Spin Drift:        " + fixed_right(u.distance(std::fabs(figures.spin_drift)), 8, 2) + " " + du +
         "       ║");
    line("║ Direction:         " + pad_left(figures.spin_drift > 0.0 ? "Right" : "Left", 8) + "            ║");
  }

  if (result.min_pitch_damping) {
    const double value = *result.min_pitch_damping;
    // Positive damping is UNSTABLE, values in (-0.2, 0] are MARGINAL, and -0.2 or below is STABLE;
    // -0.1 reads MARGINAL.
    const char* status = value > 0.0 ? "UNSTABLE" : (value > -0.2 ? "MARGINAL" : "STABLE  ");
    line(box_separator());
    line("║ Min Pitch Damping: " + fixed_right(value, 8, 3) + "            ║");
    line("║ Transonic Status:  " + pad_left(status, 8) + "            ║");
    if (result.transonic_mach) {
      line("║ Entered at Mach:   " + fixed_right(*result.transonic_mach, 8, 2) + "            ║");
    }
  }

  if (result.angular_motion) {
    const AngularMotionState& am = *result.angular_motion;
    line(box_separator());
    line("║       Angular Motion Analysis          ║");
    line(box_separator());
    line("║ Final Pitch Angle: " + fixed_right(am.pitch_angle, 8, 4) + " rad        ║");
    line("║ Final Yaw Angle:   " + fixed_right(am.yaw_angle, 8, 4) + " rad        ║");
    if (result.max_yaw_angle) {
      line("║ Max Yaw Angle:     " + fixed_right(*result.max_yaw_angle, 8, 4) + " rad        ║");
      // The maximum yaw is repeated in degrees on a second line.
      line("║                   (" + fixed_right(*result.max_yaw_angle * units::kDegreesPerRadian, 8, 2) +
           "°)          ║");
    }
    if (result.max_precession_angle) {
      line("║ Max Precession:    " + fixed_right(*result.max_precession_angle, 8, 4) + " rad        ║");
    }
    line("║ Nutation Phase:    " + fixed_right(am.nutation_phase, 8, 4) + " rad        ║");
  }
  line(box_bottom());

  // The note follows the box and appears only when Sg was computed from an assumed twist.
  if (!figures.twist_given && sg > 0.0) {
    // The assumed twist is held in inches, and metric output converts it to millimetres with one
    // decimal.
    const std::string twist = config.units == UnitSystem::Imperial
                                  ? "1:" + fixed(figures.twist, 1) + "\""
                                  : "1:" + fixed(figures.twist * units::kMillimetresPerInch, 1) + "mm";
    line("note: twist rate not supplied; assumed " + twist +
         " for the stability/spin-drift estimate — Sg shown is not an evaluated stability verdict.");
  }

  if (figures.time_cap) {
    line("");
    line("No impact: integration reached the " + fixed(kTrajectoryTimeCap, 0) +
         " s time cap (use a shorter --max-range or remove --ignore-ground-impact).");
  } else if (figures.ground_strike && !result.points.empty()) {
    line("");
    line("Bullet struck ground at " + fixed(u.distance(result.points.back().position.x), 0) + " " +
         u.distance_unit());
  }

  const std::string d = std::string("(") + u.distance_unit() + ")";
  // The full point table uses the raw integration points, with the X column taken from position.x.
  if (config.full && !result.points.empty()) {
    const std::string v = std::string("(") + u.velocity_unit() + ")";
    const std::string e = std::string("(") + u.energy_unit() + ")";
    line("");
    line("Trajectory Points:");
    line(five_column_rule("┌", "┬", "┐"));
    line("│ Time (s) │  X " + pad_right(d, 5) + " │  Y " + pad_right(d, 5) + " │ Vel" + pad_right(v, 5) +
         " │Energy" + pad_right(e, 5) + "│");
    line(five_column_rule("├", "┼", "┤"));
    const std::size_t n = result.points.size();
    // Same thinning as the remote table: about twenty rows, and the last point always.
    const std::size_t step = n > 20 ? n / 20 : 1;
    for (std::size_t i = 0; i < n; ++i) {
      if (i % step != 0 && i != n - 1) continue;
      const TrajectoryPoint& p = result.points[i];
      line("│ " + fixed_right(p.time, 8, 3) + " │ " + fixed_right(u.distance(p.position.x), 8, 2) + " │ " +
           fixed_right(u.distance(p.position.y), 8, 2) + " │ " + fixed_right(u.velocity(p.velocity), 8, 2) +
           " │ " + fixed_right(u.energy(p.energy), 8, 2) + " │");
    }
    line(five_column_rule("└", "┴", "┘"));
  }

  // The sample table depends only on sampled points being present and non-empty, not on full.
  if (result.sampled_points && !result.sampled_points->empty()) {
    const std::string x = std::string("(") + u.small_length_unit() + ")";
    const std::string v = std::string("(") + u.velocity_unit() + ")";
    line("");
    // The sample interval is converted like any distance and shown with no decimals.
    line("Sampled Trajectory (every " + fixed(u.distance(config.sample_interval), 0) + " " + u.distance_unit() +
         ")");
    line(five_column_rule("┌", "┬", "┐"));
    line("│ Dist" + pad_right(d, 4) + " │ Drop" + pad_right(x, 4) + " │Drift" + pad_right(x, 4) + " │ Vel" +
         pad_right(v, 5) + " │  Flags   │");
    line(five_column_rule("├", "┼", "┤"));
    for (const TrajectorySample& sample : *result.sampled_points) {
      line("│ " + fixed_right(u.distance(sample.distance), 8, 1) + " │ " +
           fixed_right(u.small_length(sample.drop), 8, 2) + " │ " +
           fixed_right(u.small_length(sample.wind_drift), 8, 2) + " │ " +
           fixed_right(u.velocity(sample.velocity), 8, 1) + " │ " + pad_right(flag_names(sample.flags), 8) + " │");
    }
    line(five_column_rule("└", "┴", "┘"));
  }
  return std::move(out).text();
}

TrajectoryReport make_trajectory_report(const TrajectoryConfig& config, const TrajectoryResult& result,
                                        const TrajectoryFigures& figures) {
  // Points are added only with full, each converted by result_point like the JSON stream.
  TrajectoryReport r = report_head(config, result, figures);
  if (config.full) {
    const DisplayUnits u = display_units(config);
    r.trajectory.reserve(result.points.size());
    for (const TrajectoryPoint& p : result.points) r.trajectory.push_back(result_point(u, p));
  }
  return r;
}

Result<Unit, AppError> write_trajectory_json(const TrajectoryConfig& config, const TrajectoryResult& result,
                                             const TrajectoryFigures& figures,
                                             const std::function<void(std::string_view)>& write) {
  // The head is the whole document with an empty point list; its text ends
  // in "[]\n}", and the points go between the brackets.
  MARVANE_TRY_ASSIGN(std::string text, json_text(to_json(report_head(config, result, figures))));
  // Without full, or without points, the head is already the whole document with an empty
  // trajectory array.
  if (!config.full || result.points.empty()) {
    text += "\n";
    write(text);
    return Unit{};
  }
  constexpr std::string_view kEmptyTail = "[]\n}";
  // For a head ending in a colon, space and the empty brackets, line feed and brace, the size
  // drops by 3 and the text now ends at the opening bracket.
  text.resize(text.size() - kEmptyTail.size() + 1);  // keeps the "["

  // Each point is dumped alone and indented by its depth in the document
  // (the list is two levels down); written out in blocks of about 64 KiB.
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  text.reserve(kBlock + 1024);  // one block and a point: the buffer never regrows
  const DisplayUnits u = display_units(config);
  bool first = true;
  for (const TrajectoryPoint& p : result.points) {
    MARVANE_TRY_ASSIGN(const std::string point, json_text(point_json(result_point(u, p))));
    // The first point needs no comma. Each point starts on a new line at four spaces, the depth of
    // the list's items.
    text += first ? "\n    " : ",\n    ";
    first = false;
    std::size_t from = 0;
    // Every line feed inside the dumped point gets four more spaces after it, so its inner keys
    // and closing brace sit at the list item's depth.
    for (std::size_t end = point.find('\n'); end != std::string::npos; end = point.find('\n', from)) {
      text.append(point, from, end + 1 - from).append("    ");
      from = end + 1;
    }
    text.append(point, from);
    // Once the buffer reaches the block size it is written and cleared, and clear keeps the
    // reserved capacity.
    if (text.size() >= kBlock) {
      write(text);
      text.clear();
    }
  }
  // Closes the array at two spaces and then the document, ending in a line feed like the short
  // path above.
  text += "\n  ]\n}\n";
  write(text);
  return Unit{};
}

// Three shapes: without full, a metric,value,unit summary. With full, the sampled table when
// sampled points exist, even an empty set; otherwise every integration point.
std::string format_trajectory_csv(const TrajectoryConfig& config, const TrajectoryResult& result,
                                  const TrajectoryFigures& figures) {
  const DisplayUnits u = display_units(config);
  const std::string du = u.distance_unit();
  const std::string xu = u.small_length_unit();
  const std::string vu = u.velocity_unit();
  const std::string eu = u.energy_unit();
  TextLines out;
  auto line = [&out](const std::string& text) { out.line(text); };

  if (!config.full) {
    line("metric,value,unit");
    line(csv_cells({"max_range", fixed(u.distance(result.max_range), 2), du}));
    line(csv_cells({"max_height", fixed(u.distance(result.max_height), 2), du}));
    line(csv_cells({"time_of_flight", fixed(result.time_of_flight, 4), "s"}));
    line(csv_cells({"impact_velocity", fixed(u.velocity(result.impact_velocity), 2), vu}));
    line(csv_cells({"impact_energy", fixed(u.energy(result.impact_energy), 2), eu}));
    if (figures.stability > 0.0) line(csv_cells({"stability_coefficient", fixed(figures.stability, 2), ""}));
    if (std::fabs(figures.spin_drift) > 0.0001) {
      line(csv_cells({"spin_drift", fixed(u.distance(figures.spin_drift), 4), du}));
    }
  } else if (result.sampled_points) {
    line(csv_cells({"distance_" + du, "drop_" + xu, "drift_" + xu, "velocity_" + vu, "energy_" + eu, "time_s"}));
    for (const TrajectorySample& sample : *result.sampled_points) {
      line(csv_cells({fixed(u.distance(sample.distance), 2), fixed(u.small_length(sample.drop), 2),
                      fixed(u.small_length(sample.wind_drift), 2), fixed(u.velocity(sample.velocity), 2),
                      fixed(u.energy(sample.energy), 2), fixed(sample.time, 4)}));
    }
  } else {
    line(csv_cells({"time_s", "x_" + du, "y_" + du, "z_" + du, "velocity_" + vu, "energy_" + eu}));
    for (const TrajectoryPoint& p : result.points) {
      // Columns x, y and z take position z, y and x, the same order as result_point.
      line(csv_cells({fixed(p.time, 4), fixed(u.distance(p.position.z), 2), fixed(u.distance(p.position.y), 2),
                      fixed(u.distance(p.position.x), 2), fixed(u.velocity(p.velocity), 2),
                      fixed(u.energy(p.energy), 2)}));
    }
  }
  return std::move(out).text();
}

}  // namespace marvane
