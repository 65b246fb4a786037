// The `zero` subcommand: its options, bound to commands::Zero.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// The fields are joined in this order: the required projectile and target fields, then the
// sighted_air group for Zero, then output. target_height sets allow_hyphen_values, so a value that
// starts with '-', such as a target below the line, can be given. It defaults to "0.0" when
// omitted.
constexpr auto kFields = cli::concat(
    std::array{
        bind<&Zero::velocity>(options::velocity("Initial velocity (fps for imperial, m/s for metric)").required_is()),
        bind<&Zero::bc>(options::bc().required_is()),
        bind<&Zero::mass>(options::mass().required_is()),
        bind<&Zero::diameter>(options::diameter().required_is()),
        bind<&Zero::target_distance>(option("target_distance")
                                         .required_is()
                                         .help_text("Target distance (yards for imperial, meters for metric)")),
        bind<&Zero::target_height>(option("target_height")
                                       .default_is("0.0")
                                       .hyphen_values()
                                       .help_text("Target height (yards for imperial, meters for metric)")),
    },
    options::sighted_air<Zero>(), std::array{bind<&Zero::output>(options::output())});

}  // namespace

// constinit gives the `zero` entry constant initialization, so no dynamic initializer can run
// before it is set.
constinit const cli::Subcommand<Commands> zero_subcommand =
    cli::record_subcommand<Commands, kFields>("zero", "Calculate zero angle for a target");

}  // namespace marvane::commands
