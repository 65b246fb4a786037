/*
 * Builds the wind card. For each parsed wind speed, it flies the field run once in a full-value
 * crosswind and reads the drift at every grid range as an angular hold. run checks the shot values
 * and starts a range table that supplies the grid and the run. It then solves one path per speed
 * and builds one column per path through wind_card_column. Rows are kept only at ranges that at
 * least one speed's flight reaches.
 */
#include "app/commands/wind_card.hpp"

#include "app/commands/field_runs.hpp"
#include "app/commands/handlers.hpp"
#include "app/commands/table_grid.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/report/display_units.hpp"
#include "app/report/field_table_report.hpp"
#include "app/report/report_output.hpp"

namespace marvane {

namespace {

// A full-value wind blows across the line, from the right.
constexpr double kFullValueDirection = 90.0;

}  // namespace

std::vector<std::optional<double>> wind_card_column(const TrajectoryResult& path, const std::vector<double>& grid,
                                                    UnitSystem units, AdjustmentUnit adjustment_unit) {
  // The grid is in the user's distance unit. The converter turns each range into metres for the
  // lookup, and the display units turn the drift back into the user's unit, so drift and range
  // agree when angular_adjustment combines them.
  const UnitConverter convert(units);
  const DisplayUnits show{units};
  std::vector<std::optional<double>> column;
  column.reserve(grid.size());
  for (const double range : grid) {
    // The drift alone is read: the sight line's height plays no part.
    const std::optional<TrajectorySample> s = path_at_range(path, convert.distance_m(range), 0.0);
    // A path that ends short of this range gives an empty entry rather than being skipped. The
    // column therefore stays index-aligned with the grid, which run relies on when it reads
    // column[i].
    if (!s) {
      column.emplace_back();
      continue;
    }
    column.emplace_back(angular_adjustment(show.distance(s->wind_drift), range, adjustment_unit));
  }
  return column;
}

Outcome run(const commands::WindCard& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const FieldShotValues values, gather_field_shot_values(field_shot_options(command), context));
  const std::vector<double> speeds = parse_wind_speeds(command.wind_speeds);
  // If no speed parses, there could be no column, so the command stops here before any solve.
  if (speeds.empty()) {
    return make_err(
        Stop::with_line("Error: --wind-speeds must contain at least one valid number (e.g., '5,10,15,20')"));
  }
  // Each speed is listed under the --wind-speeds name, so start_range_table checks it with the
  // unit system's wind speed rule next to the zero distance.
  std::vector<ShotValue> own = {{"--zero-distance", command.zero_distance, ShotRule::Finite}};
  // "nan" and "inf" read as numbers; a run in such a wind cannot be flown.
  for (const double speed : speeds) own.emplace_back("--wind-speeds", speed, wind_speed_rule(context.units));
  MARVANE_TRY_ASSIGN(TableStart table,
                     start_range_table(values, own,
                                       {command.zero_distance, command.start, command.end, command.step,
                                        speeds.size()},
                                       context.units));
  const std::vector<double>& grid = table.grid;
  FieldRun& run = table.run;
  // The direction is set once. Only wind_speed changes in the loop below, so the columns differ in
  // wind speed alone.
  run.wind_direction = kFullValueDirection;
  const UnitConverter convert(context.units);

  // Every speed's column first: a row stays while any run reaches it.
  std::vector<std::vector<std::optional<double>>> columns;
  columns.reserve(speeds.size());
  for (const double speed : speeds) {
    run.wind_speed = convert.wind_speed_ms(speed);
    // An engine failure at any speed ends the whole command, and no partial card is printed.
    MARVANE_TRY_ASSIGN(const TrajectoryResult path, field_path_run(table.shot, run).map_error(AppError::engine));
    columns.push_back(wind_card_column(path, grid, context.units, command.adjustment_unit));
  }

  WindCardReport report;
  report.units = context.units;
  report.adjustment_unit = command.adjustment_unit;
  report.zero_distance = command.zero_distance;
  report.wind_speeds = speeds;
  // Example: with speeds 5 and 10 and a range that only the 10 run reaches, the row holds an empty
  // cell for 5 and a value for 10. A range that neither run reaches is dropped.
  for (std::size_t i = 0; i < grid.size(); ++i) {
    WindRow row{grid[i], {}};
    row.adjustments.reserve(columns.size());
    bool reached = false;
    for (const std::vector<std::optional<double>>& column : columns) {
      row.adjustments.push_back(column[i]);
      reached = reached || column[i].has_value();
    }
    if (reached) report.rows.push_back(std::move(row));
  }

  return print_report(report, command.output, wind_card_json, format_wind_card_csv, format_wind_card_table);
}

}  // namespace marvane
