// The `profile` subcommand: its actions save, list, show and delete, each
// bound to its profile_action record.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"
#include "cli/marvane_cli.hpp"

namespace marvane::commands {
namespace {

using profile_action::Delete;
using profile_action::List;
using profile_action::Save;
using profile_action::Show;

// Shared base for the name positional. help_text returns a copy, so each table below sets its own
// help without changing kName.
constexpr cli::Option kName = cli::positional("name").value_name_is("NAME").required_is();

// Only name, velocity, bc, mass and diameter are required. The locally spelled options without
// required_is, such as temperature and pressure, carry no default, so bind accepts them only for
// optional, list or bool-flag fields. shooting_angle allows hyphen values so that a negative,
// downhill angle can be taken as a value.
constexpr std::array kSaveFields = {
    bind<&Save::name>(kName.help_text("Profile name (used for recall)")),
    bind<&Save::velocity>(options::velocity("Initial velocity (fps or m/s based on --units)").required_is()),
    bind<&Save::bc>(options::bc().required_is()),
    bind<&Save::mass>(options::mass().required_is()),
    bind<&Save::diameter>(options::diameter().required_is()),
    bind<&Save::drag_model>(options::drag_model()),
    // A metric run stores the twist in millimetres per turn.
    bind<&Save::twist_rate>(
        option("twist_rate").help_text("Barrel twist rate (inches/turn for imperial, mm/turn for metric)")),
    bind<&Save::sight_height>(options::sight_height()),
    bind<&Save::zero_distance>(
        option("zero_distance").help_text("Default zero distance (yards for imperial, meters for metric)")),
    bind<&Save::temperature>(
        option("temperature")
            .help_text("Default temperature (Fahrenheit for imperial, Celsius for metric; default 59 F / 15 C)")),
    bind<&Save::pressure>(
        option("pressure")
            .help_text("Default pressure (inHg for imperial, hPa for metric; default 29.92 inHg / 1013.25 hPa)")),
    bind<&Save::humidity>(options::humidity("Default humidity")),
    bind<&Save::altitude>(options::altitude("Default altitude")),
    bind<&Save::bullet_name>(option("bullet_name").help_text("Bullet name/description")),
    bind<&Save::wind_speed>(options::wind_speed()),
    bind<&Save::wind_direction>(options::wind_direction()),
    bind<&Save::shooting_angle>(option("shooting_angle")
                                    .hyphen_values()
                                    .help_text("Shooting angle (degrees, positive = uphill, negative = downhill)")),
    bind<&Save::auto_zero>(option("auto_zero").help_text("Auto-zero / zero distance for trajectory")),
    bind<&Save::twist_right>(option("twist_right").help_text("Right-hand twist (default: true)")),
    bind<&Save::use_bc_segments>(option("use_bc_segments").help_text("Enable velocity-based BC segmentation")),
    // A metric profile keeps its length in millimetres.
    bind<&Save::bullet_length>(option("bullet_length").help_text(
        "Bullet length (inches for imperial, mm for metric; for BC table lookup)")),
};
// The element type must be spelled out, because std::array cannot deduce it from empty braces.
// Decoding this table reads nothing and yields a default List.
constexpr std::array<cli::Field<List>, 0> kListFields{};
constexpr std::array kShowFields = {bind<&Show::name>(kName.help_text("Profile name"))};
constexpr std::array kDeleteFields = {bind<&Delete::name>(kName.help_text("Profile name"))};

// Each action is a record subcommand of ProfileAction rather than Commands; decode_profile wraps
// the result.
constexpr auto kSave = cli::record_subcommand<ProfileAction, kSaveFields>("save", "Save a new profile");
constexpr auto kList = cli::record_subcommand<ProfileAction, kListFields>("list", "List all saved profiles");
constexpr auto kShow = cli::record_subcommand<ProfileAction, kShowFields>("show", "Show details of a saved profile");
constexpr auto kDelete = cli::record_subcommand<ProfileAction, kDeleteFields>("delete", "Delete a saved profile");
// Gives the listing order in help and the search order in decode_chosen; an action must appear
// here to be decoded.
constexpr std::array kActions = {&kSave, &kList, &kShow, &kDelete};

// Adds only each action's declared form, so an action's own fields are added through its fill only
// when reached. It also marks this level as needing an action.
void fill_profile(cli::Command& profile) {
  for (const auto* action : kActions) profile.subcommands.push_back(action->declared());
  profile.subcommand_required = true;
  profile.help_when_empty = true;
}

// A DecodeError from the action passes through unchanged. A decoded action is wrapped first in
// Profile, then in Commands.
Result<Commands, DecodeError> decode_profile(cli::Matches& matches) {
  auto action = profile_action_from_matches(matches);
  if (!action.ok()) return make_err(std::move(action.error()));
  return Commands{Profile{std::move(action.value())}};
}

}  // namespace

// Built by hand rather than with record_subcommand, because profile holds nested actions instead
// of a field table.
constinit const cli::Subcommand<Commands> profile_subcommand = {"profile", "Manage saved ballistic profiles",
                                                                &fill_profile, &decode_profile};

}  // namespace marvane::commands

namespace marvane {

// decode_chosen returns MissingSubcommand when the matches hold no subcommand. Otherwise it moves
// the subcommand out and decodes it with the action of that name, or returns
// UnrecognizedSubcommand when no action matches.
Result<ProfileAction, DecodeError> profile_action_from_matches(cli::Matches& matches) {
  return cli::decode_chosen<ProfileAction>(matches, commands::kActions);
}

}  // namespace marvane
