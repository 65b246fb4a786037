// The `stability` subcommand: its options, bound to commands::Stability.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// Mass and diameter are spelled here rather than taken from options::mass and options::diameter,
// so they carry no range check. length and twist_rate must be given. The velocity help names a
// 2700 fps / 823 m/s default, but the option itself sets no default_is. The air is described only
// by temperature, pressure and altitude, and altitude defaults to 0.0.
constexpr std::array kFields = {
    bind<&Stability::profile>(options::saved_profile()),
    bind<&Stability::mass>(option("mass").shrt('m').help_text("Bullet mass (grains for imperial, grams for metric)")),
    bind<&Stability::diameter>(
        option("diameter").shrt('d').help_text("Bullet diameter (inches for imperial, mm for metric)")),
    bind<&Stability::length>(
        option("length").shrt('l').required_is().help_text("Bullet length (inches for imperial, mm for metric)")),
    bind<&Stability::twist_rate>(option("twist_rate")
                                     .shrt('t')
                                     .required_is()
                                     .help_text("Barrel twist rate (inches/turn for imperial, mm/turn for metric)")),
    bind<&Stability::velocity>(
        option("velocity")
            .shrt('v')
            .help_text("Muzzle velocity (fps for imperial, m/s for metric; default: 2700 fps / 823 m/s)")),
    bind<&Stability::temperature>(options::temperature()),
    bind<&Stability::pressure>(options::pressure()),
    bind<&Stability::altitude>(options::altitude()),
    bind<&Stability::output>(options::output()),
};

}  // namespace

// This builds the stability subcommand from the field table above during constant initialization,
// like the other subcommands declared in subcommands.hpp.
constinit const cli::Subcommand<Commands> stability_subcommand =
    cli::record_subcommand<Commands, kFields>("stability", "Analyze gyroscopic stability (Miller stability factor)");

}  // namespace marvane::commands
