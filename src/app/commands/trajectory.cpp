#include "app/commands/trajectory.hpp"

#include "app/commands/handlers.hpp"
#include "app/commands/trajectory_online.hpp"
#include "app/commands/trajectory_figures.hpp"
#include "app/commands/trajectory_shot.hpp"
#include "app/inputs/trajectory_inputs.hpp"
#include "app/report/dope_card.hpp"
#include "app/report/streams.hpp"
#include "app/report/trajectory_report.hpp"
#include "common/executable_path.hpp"
#include "common/units.hpp"
#include "engine/atmosphere.hpp"
#include "engine/trajectory_solver.hpp"

namespace marvane {

namespace {

// The card's inputs with the air the solve used: a temperature or pressure
// no source gave stands for the standard air at the station's altitude, and
// the header shows that air (and the density altitude of it).
PdfMetadata card_metadata(const TrajectoryConfig& config) {
  PdfMetadata metadata = config.pdf_metadata.value_or(PdfMetadata{});
  const atmosphere::StationValues air = atmosphere::resolve_station_conditions(
      config.temperature, config.pressure, config.altitude, config.temperature_given, config.pressure_given);
  // Values the rule kept are left as typed, free of a round trip through
  // the engine's units.
  if (air.temperature != config.temperature) metadata.temperature_f = units::fahrenheit_from_celsius(air.temperature);
  if (air.pressure != config.pressure) metadata.pressure_inhg = air.pressure / units::kHpaPerInHg;
  return metadata;
}

// The PDF output of a solved run: the card and its two confirmation lines.
// Fonts are looked up beside the executable and in the user's home folder
// only, never in the current folder.
Result<Unit, AppError> write_trajectory_card(const TrajectoryConfig& config, const TrajectoryResult& result,
                                             const CommandContext& context) {
  auto home = home_folder(context.environment);
  DopeCardEnvironment card_environment;
  card_environment.font_folders = dope_card_font_folders(
      running_executable_path(), home.ok() ? std::optional(home.value()) : std::nullopt);
  card_environment.now = context.clock;
  MARVANE_TRY_ASSIGN(const DopeCardWritten written,
                     write_dope_card(card_metadata(config), result.sampled_points,
                                     config.drag_model, config.bc, card_environment));
  for (const std::string& line : dope_card_written_lines(written)) context.diagnostics.line(line);
  return Unit{};
}

}  // namespace

Result<Unit, AppError> run_trajectory(const TrajectoryConfig& config, const CommandContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  const double twist = trajectory_twist(config);
  const BallisticInputs inputs = build_ballistic_inputs(config, twist);
  // Unwrapped by hand: through MARVANE_TRY_ASSIGN g++ 12 warns, wrongly, of
  // an uninitialised optional in Release builds.
  auto wind_segments = plan_wind_segments(config, diagnostics);
  if (!wind_segments.ok()) return make_err(std::move(wind_segments).error());

  const StationConditions station = trajectory_station(config);
  TrajectorySolver solver(inputs.clone(), config.wind_speed, config.wind_direction * units::kRadiansPerDegree,
                          station);
  solver.max_range = config.max_range;
  solver.time_step = config.time_step;
  solver.wind_segments = std::move(wind_segments.value());

  MARVANE_TRY_ASSIGN(const TrajectoryResult result, solver.solve().map_error(AppError::engine));
  const TrajectoryFigures figures = trajectory_figures(config, inputs, result, twist, config.twist_rate.has_value());

  switch (config.output) {
    case OutputFormat::Table:
      out_write(format_trajectory_table(config, result, figures));
      return Unit{};
    case OutputFormat::Json:
      return write_trajectory_json(config, result, figures, out_write);
    case OutputFormat::Csv:
      out_write(format_trajectory_csv(config, result, figures));
      return Unit{};
    case OutputFormat::Pdf:
      return write_trajectory_card(config, result, context);
  }
  return Unit{};
}

Outcome run(const commands::Trajectory& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const TrajectoryInputs inputs, gather_trajectory_inputs(command, context));
  if (command.online || command.compare) return run_trajectory_online(command, inputs, context);
  return run_trajectory(inputs.config, context);
}

}  // namespace marvane
