// The `wind-card` subcommand: its options, bound to commands::WindCard.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// Built at compile time (constexpr), so every default and help text is fixed in the binary. The
// checked_bullet fields for WindCard come first, then this array. The range defaults run from
// 100.0 to 1000.0 in steps of 100.0, which is ten distances. Defaults are kept as text, for
// example "5,10,15,20", and are parsed like typed input.
constexpr auto kFields = cli::concat(
    options::checked_bullet<WindCard>(),
    std::array{
        bind<&WindCard::zero_distance>(options::zero_distance()),
        bind<&WindCard::wind_speeds>(option("wind_speeds")
                                         .default_is("5,10,15,20")
                                         .help_text("Comma-separated wind speeds to calculate (mph or m/s)")),
        bind<&WindCard::start>(options::start("100.0")),
        bind<&WindCard::end>(options::end("1000.0")),
        bind<&WindCard::step>(options::step("100.0")),
        bind<&WindCard::adjustment_unit>(options::adjustment_unit()),
        bind<&WindCard::sight_height>(options::sight_height()),
        bind<&WindCard::temperature>(options::temperature()),
        bind<&WindCard::pressure>(options::pressure()),
        // Unlike the other commands' humidity, any number.
        bind<&WindCard::humidity>(option("humidity").default_is("50.0").help_text("Humidity (0-100%)")),
        bind<&WindCard::altitude>(options::altitude()),
        bind<&WindCard::output>(options::output()),
    });

}  // namespace

// constinit requires constant initialization, so the `wind-card` entry exists before any dynamic
// initializer runs and cannot depend on initialization order.
constinit const cli::Subcommand<Commands> wind_card_subcommand = cli::record_subcommand<Commands, kFields>(
    "wind-card", "Generate wind drift card (wind deflection at multiple speeds)");

}  // namespace marvane::commands
