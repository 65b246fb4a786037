// The `mpbr` subcommand: its options, bound to commands::Mpbr.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// The local entries sit between the two shared tables, which fixes both the argument order and the
// read order. vital_zone defaults to 8.0.
constexpr auto kFields = cli::concat(
    options::checked_bullet<Mpbr>(),
    std::array{bind<&Mpbr::vital_zone>(
        option("vital_zone").default_is("8.0").help_text("Vital zone diameter (inches for imperial, cm for metric)"))},
    options::sighted_air<Mpbr>(), std::array{bind<&Mpbr::output>(options::output())});

}  // namespace

// Listed by the parent as mpbr, with its body deferred to kFields.
constinit const cli::Subcommand<Commands> mpbr_subcommand =
    cli::record_subcommand<Commands, kFields>("mpbr", "Calculate Maximum Point-Blank Range (MPBR)");

}  // namespace marvane::commands
