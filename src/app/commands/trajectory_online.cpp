#include "app/commands/trajectory_online.hpp"

#include <limits>

#include "app/commands/trajectory.hpp"
#include "app/commands/trajectory_shot.hpp"
#include "app/report/remote_trajectory_report.hpp"
#include "app/report/streams.hpp"
#include "cli/value_words.hpp"
#include "common/terminal_text.hpp"
#include "common/units.hpp"
#include "engine/trajectory_solver.hpp"
#include "online/api_client.hpp"
#include "online/tos_consent.hpp"

namespace marvane {
namespace {

// The zero distance the service is sent when the run has none of its own.
constexpr double kDefaultRemoteZeroDistance = 100.0;  // m

constexpr const char* kTermsRefused = "Cannot use --online without accepting Terms of Service.";

// The consent steps with the run's own environment: its home folder and the
// terms address it names (MARVANE_TERMS_URL), questions on standard error.
TosContext consent_context(const Environment& environment) {
  TosContext tos = default_tos_context();
  tos.home_dir = [&environment]() -> std::optional<std::filesystem::path> {
    auto home = home_folder(environment);
    if (!home) return std::nullopt;
    return *home;
  };
  const auto terms_url = environment.variable("MARVANE_TERMS_URL");
  tos.terms_url = terms_url && !terms_url->empty() ? *terms_url : std::string(TERMS_URL);
  return tos;
}

// The announcement of the hand-back to the local run.
void announce_fallback(Diagnostics& diagnostics, const std::string& reason) {
  diagnostics.line("Warning: " + reason);
  diagnostics.line("Falling back to local calculation...");
  diagnostics.line("");
}

}  // namespace

Result<TrajectoryRequest, std::string> online_trajectory_request(const commands::Trajectory& command,
                                                                 const TrajectoryConfig& config,
                                                                 std::optional<double> zero_distance_m) {
  return TrajectoryRequestBuilder()
      .bc_value(config.bc)
      .bc_type(config.drag_model == DragModelArg::G7 ? "G7" : "G1")
      .bullet_mass(config.mass * units::kGramsPerKg)
      .muzzle_velocity(config.velocity)
      .target_distance(config.max_range)
      .zero_distance(zero_distance_m.value_or(kDefaultRemoteZeroDistance))
      .wind_speed(config.wind_speed)
      .wind_angle(config.wind_direction)
      .temperature(config.temperature)
      .pressure(config.pressure)
      .humidity(config.humidity)
      .altitude(config.altitude)
      .shooting_angle(config.shooting_angle)
      .bullet_diameter(config.diameter)
      .ground_threshold(config.ignore_ground_impact ? -std::numeric_limits<double>::infinity() : 0.0)
      .enable_weather_zones(command.enable_weather_zones)
      .enable_3d_weather(command.enable_3d_weather)
      .wind_shear_model(std::string(as_word(command.wind_shear_model)))
      .weather_zone_interpolation(command.weather_zone_interpolation)
      .trajectory_step(config.sample_interval)
      .build();
}

std::optional<TrajectoryResult> solve_for_comparison(const TrajectoryConfig& config) {
  const StationConditions station = trajectory_station(config);
  TrajectorySolver solver(build_ballistic_inputs(config, trajectory_twist(config)), config.wind_speed,
                          config.wind_direction * units::kRadiansPerDegree, station);
  solver.max_range = config.max_range;
  solver.time_step = config.time_step;
  // No wind bands: the comparison is made under the scalar wind.
  auto solved = solver.solve();
  if (!solved) return std::nullopt;
  return std::move(solved).value();
}

Outcome run_trajectory_online(const commands::Trajectory& command, const TrajectoryInputs& inputs,
                              const CommandContext& context) {
  const TrajectoryConfig& config = inputs.config;
  Diagnostics& diagnostics = context.diagnostics;
  // The hand-back: exactly the run the command makes without --online.
  auto local_run = [&]() -> Outcome { return run_trajectory(config, context); };

  // Consent never fails open: a step that cannot be completed stops the run
  // (or hands it to the local calculation) instead of sending anything.
  const auto consent = ensure_tos_accepted(consent_context(context.environment));
  if (!consent) {
    const std::string reason = "Could not verify TOS acceptance: " + consent.error();
    if (!command.offline_fallback) return make_err(Stop(AppError::message(reason)));
    announce_fallback(diagnostics, reason);
    return local_run();
  }
  if (*consent != TosConsent::Accepted) return make_err(Stop(AppError::message(kTermsRefused)));

  std::optional<double> zero_distance_m;
  if (inputs.merged.zero_distance) {
    zero_distance_m = config.units == UnitSystem::Imperial ? *inputs.merged.zero_distance * units::kMetresPerYard
                                                           : *inputs.merged.zero_distance;
  }
  auto request = online_trajectory_request(command, config, zero_distance_m);
  if (!request) return make_err(Stop(AppError::message("Failed to build API request: " + request.error())));

  const ApiClient client(command.api_url, command.api_timeout);
  auto response = client.calculate_trajectory(*request);
  if (!response) {
    const std::string message = terminal_safe(response.error().message());
    if (command.offline_fallback) {
      announce_fallback(diagnostics, "API request failed: " + message);
      return local_run();
    }
    // What is already on standard output comes before the error lines.
    flush_standard_streams();
    diagnostics.line("Error: API request failed: " + message);
    return make_err(Stop::with_line("Hint: Use --offline-fallback to use local calculation on API failure"));
  }

  if (command.compare) {
    // The comparison box whatever --output asks for.
    diagnostics.line("Running comparison between local and API calculations...");
    diagnostics.line("");
    const std::optional<TrajectoryResult> local = solve_for_comparison(config);
    out_write(format_trajectory_comparison(*response, local ? &*local : nullptr, config.units));
    return Unit{};
  }
  if (config.output == OutputFormat::Pdf) {
    // No card can be drawn from the service's points: a refusal, not a success.
    diagnostics.line("Error: PDF output is not supported for API trajectory results.");
    return make_err(Stop::with_line("Hint: Use local calculation (without --online) for PDF dope card generation."));
  }
  return display_api_trajectory_result(*response, config.output, config.units, config.full);
}

}  // namespace marvane
