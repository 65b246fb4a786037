#include "app/commands/true_velocity.hpp"

#include <utility>

#include "app/commands/handlers.hpp"
#include "app/inputs/bc5d_download.hpp"
#include "app/inputs/bc5d_ladder.hpp"
#include "app/inputs/model_choice.hpp"
#include "app/inputs/shot_check.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/report/true_velocity_report.hpp"
#include "common/units.hpp"
#include "engine/bc_table_5d.hpp"
#include "online/api_client.hpp"
#include "online/tos_consent.hpp"

namespace marvane {
namespace {

// Velocity bands of the BC from a BC5D table: from --bc-table-dir, else the
// table --bc-table-auto fetched. Built before the local/remote decision,
// though only the local search uses them.
std::optional<std::vector<BcSegment>> truing_bc5d_ladder(const commands::TrueVelocity& command,
                                                         const TruingValues& values, const CommandContext& context) {
  std::optional<Bc5dTableManager> tables;
  if (command.bc_table_dir) {
    tables.emplace(*command.bc_table_dir);
  } else if (command.bc_table_auto) {
    tables = download_bc5d_tables(command.bc_table_url, false, values.caliber_in, context.environment,
                                  context.diagnostics);
  }
  if (!tables) return std::nullopt;

  Bc5dTableManager& manager = *tables;
  Bc5dLadderRequest request;
  request.drag_model = drag_model_name(values.drag_model);
  // The whole velocity grid, each lookup at the grid's top as the muzzle
  // velocity: the muzzle velocity is what is being searched for.
  request.include_muzzle_velocity = false;
  request.length_given = values.bullet_length_in.has_value();
  request.length_from_user = values.bullet_length_in.has_value();
  request.caliber_in = values.caliber_in;
  request.bc = values.bc;
  request.weight_grains = values.weight_gr;
  request.muzzle_velocity_fps = values.chrono_velocity_fps.value_or(0.0);
  request.bullet_length_in = values.bullet_length_in.value_or(0.0);
  return generate_bc5d_segments(manager, request, context.diagnostics);
}

// The report of a local result.
TruingReport local_report(const LocalTruingResult& local, const TruingValues& values, bool used_bc_table) {
  TruingReport report;
  report.confidence = local.confidence;
  report.iterations = static_cast<std::int32_t>(local.iterations);
  report.effective_velocity = local.effective_velocity_fps;
  report.final_error_mil = local.final_error_mil;
  report.calculated_drop_mil = local.calculated_drop_mil;
  report.used_bc_table = used_bc_table;
  if (values.chrono_velocity_fps) {
    const double chrono = *values.chrono_velocity_fps;
    report.has_adjustment = report.has_percentage = true;
    report.adjustment_fps = local.effective_velocity_fps - chrono;
    report.adjustment_percent = report.adjustment_fps / chrono * 100.0;
  }
  return report;
}

// The report of the service's answer. The ladder is never sent, so it is
// never reported as used.
TruingReport remote_report(const TrueVelocityResponse& response) {
  TruingReport report;
  report.confidence = response.confidence;
  report.iterations = response.iterations;
  report.effective_velocity = response.effective_velocity_fps;
  report.final_error_mil = response.final_error_mil;
  report.calculated_drop_mil = response.calculated_drop_mil;
  report.has_adjustment = response.velocity_adjustment_fps.has_value();
  report.adjustment_fps = response.velocity_adjustment_fps.value_or(0.0);
  report.has_percentage = response.adjustment_percent.has_value();
  report.adjustment_percent = response.adjustment_percent.value_or(0.0);
  return report;
}

// The values the search (local or the service's) and the BC5D ladder are
// handed that no parser range has checked: a drop, range, zero range, sight
// height or altitude that is not a number, a range that is not a distance,
// a chronograph velocity no bullet flies or a length no bullet has ends the
// run before them.
Result<Unit, Stop> check_truing_shot(const commands::TrueVelocity& command, const TruingValues& values) {
  return check_shot({{"--measured-drop", command.measured_drop, ShotRule::Finite},
                     {"--range", command.range, ShotRule::Positive},
                     {"--chrono-velocity", command.chrono_velocity, ShotRule::MuzzleVelocity},
                     {"--zero-distance", command.zero_distance, ShotRule::Finite},
                     {"--sight-height", command.sight_height, ShotRule::Finite},
                     {"--altitude", command.altitude, ShotRule::Finite},
                     // The length is in inches whatever --units.
                     ShotValue::bullet_length("--bullet-length", command.bullet_length, values.caliber_in)});
}

// The local search after its first line (if any); its failure ends the run
// after "Error: <prefix><text>".
Result<TruingReport, Stop> true_locally(const TruingValues& values,
                                        const std::optional<std::vector<BcSegment>>& ladder,
                                        std::string_view first_line, std::string_view failure_prefix,
                                        Diagnostics& diagnostics) {
  if (!first_line.empty()) diagnostics.line(first_line);
  auto local = calculate_true_velocity_local(values, ladder);
  if (!local) return make_err(Stop::with_line("Error: " + std::string(failure_prefix) + local.error().display()));
  return local_report(*local, values, ladder.has_value());
}

constexpr std::string_view kFallbackFailed = "Fallback calculation also failed: ";

// The remote truing after the terms consent. A consent that cannot be had
// never lets the request go out: with --offline-fallback the local search
// takes over as after a failed request; a refusal always ends the run.
Result<TruingReport, Stop> true_remotely(const commands::TrueVelocity& command, const TruingValues& values,
                                         const std::optional<std::vector<BcSegment>>& ladder,
                                         const CommandContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  const TosContext tos = default_tos_context();
  if (!check_tos_accepted(tos)) {
    auto consent = prompt_tos_acceptance(tos);
    if (!consent) {
      if (!command.offline_fallback) return make_err(Stop(AppError::message(consent.error())));
      diagnostics.line("Warning: Could not verify TOS acceptance: " + consent.error());
      diagnostics.write("Falling back to local calculation...\n\n");
      return true_locally(values, ladder, {}, kFallbackFailed, diagnostics);
    }
    if (*consent != TosConsent::Accepted) {
      return make_err(Stop::with_line("Cannot use online features without accepting Terms of Service."));
    }
  }

  const ApiClient client(command.api_url, command.api_timeout);
  diagnostics.line("Calculating effective velocity via API...");
  auto response = client.true_velocity(truing_request(values));
  if (response) return remote_report(*response);

  const std::string message = response.error().message();
  if (!command.offline_fallback) {
    diagnostics.line("API Error: " + message);
    return make_err(
        Stop::with_line("Hint: Use --offline for local calculation or --offline-fallback for automatic fallback"));
  }
  diagnostics.line("Warning: API request failed: " + message);
  diagnostics.write("Falling back to local calculation...\n\n");
  return true_locally(values, ladder, {}, kFallbackFailed, diagnostics);
}

}  // namespace

Result<TruingValues, AppError> truing_values(const commands::TrueVelocity& command) {
  const UnitConverter convert(command.units);
  auto temperature = convert.resolve_temperature(command.temperature);
  if (!temperature) return make_err(AppError::message(temperature.error()));
  auto pressure = convert.resolve_pressure(command.pressure);
  if (!pressure) return make_err(AppError::message(pressure.error()));

  const bool metric = command.units == UnitSystem::Metric;
  // Metric values are divided by the factors of the service's units.
  const auto from = [metric](double value, double factor) { return metric ? value / factor : value; };
  TruingValues v;
  v.measured_drop_mil = command.measured_drop;
  v.range_yd = from(command.range, units::kMetresPerYard);
  v.bc = command.bc;
  v.drag_model = command.drag_model;
  v.weight_gr = from(command.mass, units::kGramsPerGrainRounded);
  v.caliber_in = from(command.diameter, units::kMillimetresPerInch);
  if (command.chrono_velocity) v.chrono_velocity_fps = from(*command.chrono_velocity, units::kMetresPerFoot);
  v.zero_range_yd = from(command.zero_distance, units::kMetresPerYard);
  const double sight_height =
      command.sight_height.value_or(metric ? kTruingSightHeightMillimetres : kTruingSightHeightInches);
  v.sight_height_in = from(sight_height, units::kMillimetresPerInch);
  v.temperature_f = metric ? units::fahrenheit_from_celsius(*temperature) : *temperature;
  v.pressure_inhg = from(*pressure, units::kHpaPerInHg);
  v.humidity = command.humidity;
  v.altitude_ft = from(command.altitude, units::kMetresPerFoot);
  v.bullet_length_in = command.bullet_length;
  v.units = command.units;
  v.temperature_given = command.temperature.has_value();
  v.pressure_given = command.pressure.has_value();
  return v;
}

TrueVelocityRequest truing_request(const TruingValues& values) {
  TrueVelocityRequest request;
  request.measured_drop_mil = values.measured_drop_mil;
  request.range_yd = values.range_yd;
  request.bc = values.bc;
  request.drag_model = drag_model_name(values.drag_model);
  request.weight_gr = values.weight_gr;
  request.caliber = values.caliber_in;
  request.zero_range_yd = values.zero_range_yd;
  request.chrono_velocity_fps = values.chrono_velocity_fps;
  request.altitude_ft = values.altitude_ft;
  request.temperature_f = values.temperature_f;
  request.pressure_inhg = values.pressure_inhg;
  request.humidity = values.humidity;
  request.sight_height_in = values.sight_height_in;
  request.use_bc_enhancement = true;
  return request;
}

Outcome run(const commands::TrueVelocity& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const TruingValues values, truing_values(command));
  MARVANE_TRY(check_truing_shot(command, values));
  const std::optional<std::vector<BcSegment>> ladder = truing_bc5d_ladder(command, values, context);

  TruingReport report;
  if (command.offline) {
    MARVANE_TRY_ASSIGN(report, true_locally(values, ladder, "Calculating effective velocity locally...",
                                            "Local calculation failed: ", context.diagnostics));
  } else {
    MARVANE_TRY_ASSIGN(report, true_remotely(command, values, ladder, context));
  }

  const bool metric = command.units == UnitSystem::Metric;
  report.units = command.units;
  report.velocity_unit = metric ? "m/s" : "fps";
  if (metric) report.effective_velocity *= units::kMetresPerFoot;
  report.measured_drop_mil = command.measured_drop;
  MARVANE_TRY(display_true_velocity_result(report, command.output, context.diagnostics));
  return Unit{};
}

}  // namespace marvane
