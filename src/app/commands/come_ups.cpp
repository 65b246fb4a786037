/*
 * Samples one computed trajectory at each range of a grid to make come-up rows, and runs the
 * come-ups command. The command gathers the shot values, builds the range table with its zero,
 * sets the wind, flies once, and hands the rows to the shared report printer. Each row holds the
 * drop as an angular adjustment and the come-up as the change since the previous kept row.
 */
#include "app/commands/come_ups.hpp"

#include "app/commands/field_runs.hpp"
#include "app/commands/handlers.hpp"
#include "app/commands/table_grid.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/report/display_units.hpp"
#include "app/report/report_output.hpp"

namespace marvane {

std::vector<ComeUpRow> come_up_rows(const TrajectoryResult& path, double sight_height_m,
                                    const std::vector<double>& grid, UnitSystem units,
                                    AdjustmentUnit adjustment_unit) {
  const UnitConverter convert(units);
  const DisplayUnits show{units};
  std::vector<ComeUpRow> rows;
  double previous_drop = 0.0;
  for (const double range : grid) {
    // Grid ranges are in the display unit and are converted to metres before sampling.
    const std::optional<TrajectorySample> s = path_at_range(path, convert.distance_m(range), sight_height_m);
    if (!s) continue;
    ComeUpRow row;
    row.range = range;
    row.drop = angular_adjustment(show.distance(s->drop), range, adjustment_unit);
    // previous_drop starts at 0, so the first row's come-up equals its drop; drops 1.2 and 3.0
    // give come-ups 1.2 and 1.8. A skipped range leaves previous_drop unchanged.
    row.come_up = row.drop - previous_drop;
    row.velocity = show.velocity(s->velocity);
    row.energy = show.energy(s->energy);
    row.time = s->time;
    previous_drop = row.drop;
    rows.push_back(row);
  }
  return rows;
}

Outcome run(const commands::ComeUps& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const FieldShotValues values, gather_field_shot_values(field_shot_options(command), context));
  const std::vector<ShotValue> own = {{"--zero-distance", command.zero_distance, ShotRule::Finite},
                                      {"--wind-speed", command.wind_speed, wind_speed_rule(context.units)},
                                      {"--wind-direction", command.wind_direction, ShotRule::Finite}};
  MARVANE_TRY_ASSIGN(TableStart table,
                     start_range_table(values, own,
                                       {command.zero_distance, command.start, command.end, command.step},
                                       context.units));
  // The wind speed is converted from the command's unit to m/s; the direction is passed on as
  // given.
  table.run.wind_speed = UnitConverter(context.units).wind_speed_ms(command.wind_speed);
  table.run.wind_direction = command.wind_direction;
  // An engine failure while flying the path becomes an AppError through AppError::engine and ends
  // the command.
  MARVANE_TRY_ASSIGN(const TrajectoryResult path, field_path_run(table.shot, table.run).map_error(AppError::engine));

  ComeUpReport report;
  report.units = context.units;
  report.adjustment_unit = command.adjustment_unit;
  report.zero_distance = command.zero_distance;
  report.rows = come_up_rows(path, table.shot.sight_height, table.grid, context.units, command.adjustment_unit);
  return print_report(report, command.output, come_up_json, format_come_up_csv, format_come_up_table);
}

}  // namespace marvane
