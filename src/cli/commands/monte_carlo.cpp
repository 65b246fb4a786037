// The `monte-carlo` subcommand: its options, bound to commands::MonteCarlo.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// Every entry except target_distance and target_radius is either required or defaulted, so those
// two pass bind only as optional, list or bool-flag fields. The 0.3 m default named in the radius
// help is not passed to the parser. Here output defaults to summary, which replaces the shared
// option's default because with() overwrites the member. The short names -a and -n belong to angle
// and num_sims.
constexpr std::array kFields = {
    bind<&MonteCarlo::velocity>(options::velocity("Base velocity (fps for imperial, m/s for metric)").required_is()),
    bind<&MonteCarlo::angle>(option("angle").shrt('a').default_is("0.0").help_text("Launch angle (degrees)")),
    bind<&MonteCarlo::bc>(options::bc().required_is()),
    bind<&MonteCarlo::mass>(options::mass().required_is()),
    bind<&MonteCarlo::diameter>(options::diameter().required_is()),
    bind<&MonteCarlo::num_sims>(option("num_sims").shrt('n').default_is("1000").help_text("Number of simulations")),
    bind<&MonteCarlo::velocity_std>(option("velocity_std")
                                        .default_is("1.0")
                                        .help_text("Velocity standard deviation (fps for imperial, m/s for metric)")),
    bind<&MonteCarlo::angle_std>(option("angle_std").default_is("0.1").help_text("Angle standard deviation (degrees)")),
    bind<&MonteCarlo::bc_std>(option("bc_std").default_is("0.01").help_text("BC standard deviation")),
    bind<&MonteCarlo::wind_std>(option("wind_std")
                                    .default_is("1.0")
                                    .help_text("Wind speed standard deviation (mph for imperial, m/s for metric)")),
    bind<&MonteCarlo::wind_speed>(
        option("wind_speed").default_is("0.0").help_text("Base wind speed (mph for imperial, m/s for metric)")),
    bind<&MonteCarlo::wind_direction>(
        option("wind_direction")
            .default_is("0.0")
            .help_text("Base wind direction (degrees; wind-FROM: 0=headwind, 90=from right, 180=tailwind)")),
    bind<&MonteCarlo::target_distance>(
        option("target_distance").help_text("Target distance (yards for imperial, meters for metric)")),
    bind<&MonteCarlo::target_radius>(
        option("target_radius")
            .help_text(
                "Hit-zone radius around the point of aim at the target plane (yards for imperial, meters for metric). "
                "A \"hit\" is a simulation landing within this radius. Default 0.3 m")),
    bind<&MonteCarlo::output>(options::output().default_is("summary")),
};

}  // namespace

// constinit makes this descriptor constant-initialised, so other translation units can use it
// during their own static initialisation without depending on the order in which units are
// initialised.
constinit const cli::Subcommand<Commands> monte_carlo_subcommand =
    cli::record_subcommand<Commands, kFields>("monte-carlo", "Run Monte Carlo simulation");

}  // namespace marvane::commands
