/*
 * Runs the profile command by handing its action to one of four handlers through std::visit. Save
 * turns the options into a ProfileData record, checks it and writes it to the user's ProfileStore.
 * List and show format stored records to standard output, and delete checks the name and then
 * removes the record. Each step returns its failure at once through the MARVANE_TRY macros, so a
 * failed step means nothing later runs: nothing is stored, printed or confirmed.
 */
#include "app/commands/profile.hpp"

#include <variant>

#include "app/commands/handlers.hpp"
#include "app/inputs/model_choice.hpp"
#include "app/inputs/shot_check.hpp"
#include "app/inputs/shot_inputs.hpp"
#include "app/report/profile_report.hpp"
#include "app/report/streams.hpp"
#include "common/text.hpp"

namespace marvane {

namespace {

// One handler per action. Results go to standard output, the confirmations
// of save and delete to the diagnostics; every failure is handed back.
Outcome run_action(const profile_action::Save& options, const CommandContext& context) {
  // The record is built before any check, and building it can already fail on a bad temperature or
  // pressure.
  MARVANE_TRY_ASSIGN(const ProfileData profile, profile_from_save_options(options, context.units));
  MARVANE_TRY(check_profile_for_saving(profile));
  // A length no run would fly is refused now, not at every later use.
  MARVANE_TRY(check_shot({ShotValue::bullet_length("--bullet-length", options.bullet_length, options.diameter)}));
  // The store is opened only once every check has passed, so a refused profile never reaches it.
  MARVANE_TRY_ASSIGN(const ProfileStore store, user_profile_store(context));
  MARVANE_TRY_ASSIGN(const std::string path, store.save(profile));
  context.diagnostics.line("Profile '" + options.name + "' saved to " + debug_quote(path));
  return Unit{};
}

// The unnamed List action carries no options; it only selects this overload.
Outcome run_action(const profile_action::List&, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const ProfileStore store, user_profile_store(context));
  MARVANE_TRY_ASSIGN(const std::vector<ProfileData> profiles, store.list());
  out_write(format_profile_list(profiles));
  return Unit{};
}

Outcome run_action(const profile_action::Show& options, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const ProfileData profile, load_saved_profile(options.name, context));
  out_write(format_profile_show(profile));
  return Unit{};
}

Outcome run_action(const profile_action::Delete& options, const CommandContext& context) {
  // The name is checked before the store is opened, so a bad name fails without touching the
  // store.
  MARVANE_TRY(check_profile_name(options.name));
  MARVANE_TRY_ASSIGN(const ProfileStore store, user_profile_store(context));
  MARVANE_TRY(store.remove(options.name));
  context.diagnostics.line("Profile '" + options.name + "' deleted.");
  return Unit{};
}

}  // namespace

Result<ProfileData, AppError> profile_from_save_options(const profile_action::Save& save, UnitSystem units) {
  const UnitConverter convert(units);
  // Temperature is resolved before pressure, so when both are bad the temperature's message is the
  // one returned.
  MARVANE_TRY_ASSIGN(const double temperature,
                     convert.resolve_temperature(save.temperature).map_error(AppError::message));
  MARVANE_TRY_ASSIGN(const double pressure, convert.resolve_pressure(save.pressure).map_error(AppError::message));

  ProfileData p;
  p.name = save.name;
  p.velocity = save.velocity;
  p.bc = save.bc;
  p.mass = save.mass;
  p.diameter = save.diameter;
  p.drag_model = drag_model_name(save.drag_model);
  p.twist_rate = save.twist_rate;
  p.sight_height = save.sight_height;
  p.zero_distance = save.zero_distance;
  // The unit system is stored with the numbers, since they stay in the units of the run that saved
  // them.
  p.units = units;
  p.temperature = temperature;
  p.pressure = pressure;
  p.humidity = save.humidity;
  p.altitude = save.altitude;
  p.bullet_name = save.bullet_name;
  // The creation time is taken when the record is built; it is not one of the save options.
  p.created = timestamp_string();
  p.wind_speed = save.wind_speed;
  p.wind_direction = save.wind_direction;
  p.shooting_angle = save.shooting_angle;
  p.auto_zero = save.auto_zero;
  p.twist_right = save.twist_right;
  p.use_bc_segments = save.use_bc_segments;
  p.bullet_length = save.bullet_length;
  return p;
}

Outcome run(const commands::Profile& command, const CommandContext& context) {
  // The generic lambda calls the run_action overload that matches the action's type, so an action
  // with no overload fails to compile.
  return std::visit([&context](const auto& action) { return run_action(action, context); }, command.action);
}

}  // namespace marvane
