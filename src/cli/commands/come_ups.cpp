// The `come-ups` subcommand: its options, bound to commands::ComeUps.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// Concatenated tables keep their order, which is both the order arguments are added and the order
// fields are read. Wind speed and direction get a default of 0.0 here, which replaces any default
// the shared option carries because with() overwrites the member. Bind therefore accepts them as
// plain non-optional fields.
constexpr auto kFields = cli::concat(options::checked_bullet<ComeUps>(),
                                     std::array{
                                         bind<&ComeUps::zero_distance>(options::zero_distance()),
                                         bind<&ComeUps::start>(options::start("100.0")),
                                         bind<&ComeUps::end>(options::end("1200.0")),
                                         bind<&ComeUps::step>(options::step("50.0")),
                                         bind<&ComeUps::adjustment_unit>(options::adjustment_unit()),
                                     },
                                     options::sighted_air<ComeUps>(),
                                     std::array{
                                         bind<&ComeUps::wind_speed>(options::wind_speed().default_is("0.0")),
                                         bind<&ComeUps::wind_direction>(options::wind_direction().default_is("0.0")),
                                         bind<&ComeUps::output>(options::output()),
                                     });

}  // namespace

// Declares come-ups by name and about only; its arguments are added and decoded through kFields
// once a command line reaches it.
constinit const cli::Subcommand<Commands> come_ups_subcommand =
    cli::record_subcommand<Commands, kFields>("come-ups", "Generate come-up (elevation adjustment) table");

}  // namespace marvane::commands
