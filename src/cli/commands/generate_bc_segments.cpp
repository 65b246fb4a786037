// The `generate-bc-segments` subcommand: its options, bound to commands::GenerateBCSegments.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// model and drag_model carry defaults, an empty text and G1, so the parser always supplies them
// and bind accepts them as plain fields. bc, mass and diameter must be given.
constexpr std::array kFields = {
    bind<&GenerateBCSegments::bc>(options::bc("Base ballistic coefficient").required_is()),
    bind<&GenerateBCSegments::mass>(options::mass().required_is()),
    bind<&GenerateBCSegments::diameter>(options::diameter().required_is()),
    bind<&GenerateBCSegments::model>(
        option("model").default_is("").help_text("Bullet model/name (e.g., \"SMK\", \"ELD-M\", \"VLD\")")),
    bind<&GenerateBCSegments::drag_model>(option("drag_model").default_is("G1").help_text("Drag model (G1 or G7)")),
    bind<&GenerateBCSegments::output>(options::output()),
};

}  // namespace

// Registered under generate-bc-segments; its table becomes arguments only when that name is
// reached.
constinit const cli::Subcommand<Commands> generate_bc_segments_subcommand =
    cli::record_subcommand<Commands, kFields>("generate-bc-segments", "Generate BC segments for velocity-dependent BC");

}  // namespace marvane::commands
