#include "app/commands/stability.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "app/commands/handlers.hpp"
#include "app/inputs/shot_inputs.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/report/report_output.hpp"
#include "common/number_text.hpp"
#include "common/units.hpp"
#include "engine/stability.hpp"

namespace marvane {
namespace {

constexpr double kFullyStable = 1.5;
constexpr double kMarginallyStable = 1.0;

// The velocity when --velocity is absent (never taken from a profile).
double default_velocity(UnitSystem units) { return units == UnitSystem::Imperial ? 2700.0 : 823.0; }

// Inputs that are each finite can still take Miller's rule out of the
// doubles: a huge mass or a vanishing length overflows it, a vanishing
// diameter leaves 0 / 0. Such a factor is no rating.
std::string unrated_message(const StabilityShot& shot, double sg) {
  const bool imperial = shot.units == UnitSystem::Imperial;
  const std::string length_unit = imperial ? " in" : " mm";
  return "Error: the stability factor is not a finite number (" + format_shortest(sg) + ") for mass " +
         format_shortest(shot.mass) + (imperial ? " gr" : " g") + ", diameter " + format_shortest(shot.diameter) +
         length_unit + ", length " + format_shortest(shot.length) + length_unit + ", twist " +
         format_shortest(shot.twist_rate) + length_unit + " per turn and velocity " + format_shortest(shot.velocity) +
         (imperial ? " fps" : " m/s");
}

}  // namespace

Result<StabilityShot, Stop> stability_shot(const commands::Stability& command, const CommandContext& context) {
  const UnitConverter convert(context.units);
  StabilityShot shot;
  shot.units = context.units;
  MARVANE_TRY_ASSIGN(shot.temperature,
                     convert.resolve_temperature(command.temperature).map_error(AppError::message));
  MARVANE_TRY_ASSIGN(shot.pressure, convert.resolve_pressure(command.pressure).map_error(AppError::message));

  // The profile's numbers converted from its own unit system to the run's.
  std::optional<ProfileData> profile;
  if (command.profile) {
    MARVANE_TRY_ASSIGN(profile, require_saved_profile(*command.profile, context));
  }
  const std::optional<Sourced<double>> mass =
      first_given({from_flag("--mass", command.mass), from_profile(profile, &ProfileData::mass, "mass")});
  if (!mass) return make_err(Stop::with_line("Error: --mass is required (or use --profile)"));
  const std::optional<Sourced<double>> diameter = first_given(
      {from_flag("--diameter", command.diameter), from_profile(profile, &ProfileData::diameter, "diameter")});
  if (!diameter) return make_err(Stop::with_line("Error: --diameter is required (or use --profile)"));

  shot.mass = mass->value;
  shot.diameter = diameter->value;
  shot.length = command.length;
  shot.twist_rate = command.twist_rate;
  shot.velocity = command.velocity.value_or(default_velocity(context.units));
  // A zero mass, diameter, length or twist rates the bullet at Sg 0; a
  // negative one, or a value that is not a number, rates nothing. The
  // twist's sign is the hand of the rifling. A length of some diameter is
  // held to the lengths of bullets: far outside them Sg grows without bound.
  const bool some_length = shot.length > 0.0 && shot.diameter > 0.0;
  MARVANE_TRY(check_shot({{"mass", *mass, ShotRule::NotNegative},
                          {"diameter", *diameter, ShotRule::NotNegative},
                          {"--length", shot.length, ShotRule::NotNegative},
                          ShotValue::bullet_length("--length", some_length ? std::optional<double>(shot.length)
                                                                           : std::nullopt,
                                                   shot.diameter),
                          {"--twist-rate", shot.twist_rate, ShotRule::Finite},
                          {"--velocity", command.velocity, ShotRule::NotNegative}}));
  return shot;
}

const char* stability_status(double sg) {
  if (sg >= kFullyStable) return "Fully Stable";
  if (sg >= kMarginallyStable) return "Marginally Stable";
  return "UNSTABLE";
}

StabilityReport rate_stability(const StabilityShot& shot) {
  const UnitConverter convert(shot.units);
  // Through SI and on to the grains, inches and fps of Miller's rule.
  const stability::MillerBullet bullet{
      convert.mass_kg(shot.mass) / units::kKgPerGrain,
      convert.length_m(shot.diameter) / units::kMetresPerInch,
      convert.length_m(shot.length) / units::kMetresPerInch,
      convert.length_in(shot.twist_rate),
  };
  const double velocity_fps = convert.velocity_ms(shot.velocity) * units::kFpsPerMetrePerSecond;
  // The altitude enters no formula: the air is the given (or standard)
  // temperature and pressure.
  const stability::MillerAir air{convert.temperature_c(shot.temperature), convert.pressure_hpa(shot.pressure)};

  StabilityReport report;
  report.units = shot.units;
  report.mass = shot.mass;
  report.diameter = shot.diameter;
  report.length = shot.length;
  report.twist_rate = shot.twist_rate;
  report.velocity = shot.velocity;
  report.stability_factor = stability::stability_factor(bullet, velocity_fps, air).value_or(0.0);
  report.status = stability_status(report.stability_factor);
  // Inches per turn, shown in the user's unit.
  auto shown = [&](double inches) {
    return shot.units == UnitSystem::Imperial ? inches : inches * units::kMillimetresPerInch;
  };
  report.min_twist_sg_1_5 = shown(stability::min_twist_for_sg(bullet, velocity_fps, air, kFullyStable));
  report.min_twist_sg_1_0 = shown(stability::min_twist_for_sg(bullet, velocity_fps, air, kMarginallyStable));
  return report;
}

Outcome run(const commands::Stability& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const StabilityShot shot, stability_shot(command, context));
  const StabilityReport report = rate_stability(shot);
  if (!std::isfinite(report.stability_factor)) {
    return make_err(Stop::with_line(unrated_message(shot, report.stability_factor)));
  }
  return print_report(report, command.output, stability_json, format_stability_csv, format_stability_table);
}

}  // namespace marvane
