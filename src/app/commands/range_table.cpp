/*
 * Builds the range table. run gathers the shot values, checks the table's own options and starts
 * the table, which gives the grid, the shot and a run. It then solves that run twice: once
 * unchanged and once with the command's wind. range_table_rows reads both paths at each grid
 * range. Drop, velocity, energy and time come from the windless path and drift from the windy one.
 * The report is printed in the chosen output format.
 */
#include "app/commands/range_table.hpp"

#include "app/commands/field_runs.hpp"
#include "app/commands/handlers.hpp"
#include "app/commands/table_grid.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/report/display_units.hpp"
#include "app/report/report_output.hpp"

namespace marvane {

std::vector<RangeTableRow> range_table_rows(const TrajectoryResult& windless, const TrajectoryResult& windy,
                                            double sight_height_m, const std::vector<double>& grid,
                                            UnitSystem units, AdjustmentUnit adjustment_unit) {
  const UnitConverter convert(units);
  const DisplayUnits show{units};
  std::vector<RangeTableRow> rows;
  for (const double range : grid) {
    // Grid values are in the run's distance unit. The path is read in metres, but the row keeps
    // the grid value.
    const double range_m = convert.distance_m(range);
    const std::optional<TrajectorySample> s = path_at_range(windless, range_m, sight_height_m);
    const std::optional<TrajectorySample> w = path_at_range(windy, range_m, sight_height_m);
    // A row needs both flights to reach its range: if the windy path ends at 990 m, the 1000 m row
    // is dropped even though the windless one got there.
    if (!s || !w) continue;
    RangeTableRow row;
    row.range = range;
    row.drop = show.table_length(s->drop);
    // The drop is first shown in the display distance unit, the same unit as the range, before it
    // becomes an angle. Metric example: 0.5 m at 500 m in MIL gives 0.5 ÷ 500 × 1000 = 1.0.
    row.drop_adj = angular_adjustment(show.distance(s->drop), range, adjustment_unit);
    row.wind_drift = show.table_length(w->wind_drift);
    row.wind_adj = angular_adjustment(show.distance(w->wind_drift), range, adjustment_unit);
    row.velocity = show.velocity(s->velocity);
    row.energy = show.energy(s->energy);
    // Time of flight is copied as solved and does not pass through DisplayUnits.
    row.time = s->time;
    rows.push_back(row);
  }
  return rows;
}

Outcome run(const commands::RangeTable& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const FieldShotValues values, gather_field_shot_values(field_shot_options(command), context));
  // The wind speed's rule depends on the unit system; the other two values only need to be finite.
  const std::vector<ShotValue> own = {{"--zero-distance", command.zero_distance, ShotRule::Finite},
                                      {"--wind-speed", command.wind_speed, wind_speed_rule(context.units)},
                                      {"--wind-direction", command.wind_direction, ShotRule::Finite}};
  MARVANE_TRY_ASSIGN(const TableStart table,
                     start_range_table(values, own,
                                       {command.zero_distance, command.start, command.end, command.step},
                                       context.units));
  // The windy run copies the table's run and replaces only the wind, so the two paths differ in
  // wind alone.
  FieldRun windy_run = table.run;
  // The command's wind speed is in the run's unit; the solver takes m/s.
  windy_run.wind_speed = UnitConverter(context.units).wind_speed_ms(command.wind_speed);
  windy_run.wind_direction = command.wind_direction;
  // The windy flight is solved first, so if both fail its engine error is the one returned.
  MARVANE_TRY_ASSIGN(const TrajectoryResult windy, field_path_run(table.shot, windy_run).map_error(AppError::engine));
  MARVANE_TRY_ASSIGN(const TrajectoryResult windless,
                     field_path_run(table.shot, table.run).map_error(AppError::engine));

  RangeTableReport report;
  report.units = context.units;
  report.adjustment_unit = command.adjustment_unit;
  report.zero_distance = command.zero_distance;
  report.wind_speed = command.wind_speed;
  report.wind_direction = command.wind_direction;
  // Both paths are read against the same sight height, so drop and drift share one sight line.
  report.rows = range_table_rows(windless, windy, table.shot.sight_height, table.grid, context.units,
                                 command.adjustment_unit);
  return print_report(report, command.output, range_table_json, format_range_table_csv, format_range_table);
}

}  // namespace marvane
