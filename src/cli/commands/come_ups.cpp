// The `come-ups` subcommand: its options, bound to commands::ComeUps.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

using cli::bind;
using cli::option;

constexpr auto kFields = cli::concat(
    options::checked_bullet<ComeUps>(),
    std::array{
        bind<&ComeUps::zero_distance>(options::zero_distance()),
        bind<&ComeUps::start>(option("start").default_is("100.0").help_text("Start range (yards or meters)")),
        bind<&ComeUps::end>(option("end").default_is("1200.0").help_text("End range (yards or meters)")),
        bind<&ComeUps::step>(option("step").default_is("50.0").help_text("Range step (yards or meters)")),
        bind<&ComeUps::adjustment_unit>(options::adjustment_unit()),
        bind<&ComeUps::sight_height>(options::sight_height()),
        bind<&ComeUps::temperature>(options::temperature()),
        bind<&ComeUps::pressure>(options::pressure()),
        bind<&ComeUps::humidity>(options::humidity()),
        bind<&ComeUps::altitude>(options::altitude()),
        bind<&ComeUps::wind_speed>(
            option("wind_speed").default_is("0.0").help_text("Wind speed (mph or m/s based on --units)")),
        bind<&ComeUps::wind_direction>(option("wind_direction")
                                           .default_is("0.0")
                                           .help_text("Wind direction (degrees, 0=headwind, 90=from right)")),
        bind<&ComeUps::output>(options::output()),
    });

}  // namespace

constinit const cli::Subcommand<Commands> come_ups_subcommand =
    cli::record_subcommand<Commands, kFields>("come-ups", "Generate come-up (elevation adjustment) table");

}  // namespace marvane::commands
