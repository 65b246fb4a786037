#include "app/commands/range_table.hpp"

#include "app/commands/field_runs.hpp"
#include "app/commands/handlers.hpp"
#include "app/commands/table_grid.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/report/display_units.hpp"
#include "app/report/report_output.hpp"

namespace marvane {

std::vector<RangeTableRow> range_table_rows(const std::vector<TrajectorySample>& windless,
                                            const std::vector<TrajectorySample>& windy,
                                            const std::vector<double>& grid, double step, UnitSystem units,
                                            AdjustmentUnit adjustment_unit) {
  const UnitConverter convert(units);
  const DisplayUnits show{units};
  const double step_m = convert.distance_m(step);
  std::vector<RangeTableRow> rows;
  for (const double range : grid) {
    const double range_m = convert.distance_m(range);
    const TrajectorySample* s = row_sample(windless, range_m, step_m);
    // Both runs must reach the row, but only the windless sample has to lie
    // near it.
    const TrajectorySample* w = run_reaches(windy, range_m) ? nearest_sample(windy, range_m) : nullptr;
    if (s == nullptr || w == nullptr) continue;
    const double seen_over = show.distance(s->distance);
    RangeTableRow row;
    row.range = range;
    row.drop = show.table_length(s->drop);
    row.drop_adj = angular_adjustment(show.distance(s->drop), seen_over, adjustment_unit);
    row.wind_drift = show.table_length(w->wind_drift);
    row.wind_adj = angular_adjustment(show.distance(w->wind_drift), seen_over, adjustment_unit);
    row.velocity = show.velocity(s->velocity);
    row.energy = show.energy(s->energy);
    row.time = s->time;
    rows.push_back(row);
  }
  return rows;
}

Outcome run(const commands::RangeTable& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const FieldShotValues values, gather_field_shot_values(field_shot_options(command), context));
  const std::vector<ShotValue> own = {{"--zero-distance", command.zero_distance, ShotRule::Finite},
                                      {"--wind-speed", command.wind_speed, wind_speed_rule(context.units)},
                                      {"--wind-direction", command.wind_direction, ShotRule::Finite}};
  MARVANE_TRY_ASSIGN(const TableStart table,
                     start_range_table(values, own,
                                       {command.zero_distance, command.start, command.end, command.step},
                                       context.units));
  FieldRun windy_run = table.run;
  windy_run.wind_speed = UnitConverter(context.units).wind_speed_ms(command.wind_speed);
  windy_run.wind_direction = command.wind_direction;
  MARVANE_TRY_ASSIGN(const std::vector<TrajectorySample> windy,
                     field_sampled_run(table.shot, windy_run).map_error(AppError::engine));
  MARVANE_TRY_ASSIGN(const std::vector<TrajectorySample> windless,
                     field_sampled_run(table.shot, table.run).map_error(AppError::engine));

  RangeTableReport report;
  report.units = context.units;
  report.adjustment_unit = command.adjustment_unit;
  report.zero_distance = command.zero_distance;
  report.wind_speed = command.wind_speed;
  report.wind_direction = command.wind_direction;
  report.rows = range_table_rows(windless, windy, table.grid, command.step, context.units, command.adjustment_unit);
  return print_report(report, command.output, range_table_json, format_range_table_csv, format_range_table);
}

}  // namespace marvane
