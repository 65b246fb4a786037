#pragma once

// Dispatch: one branch per subcommand of the decoded command line.

#include "app/context.hpp"
#include "app/stop.hpp"
#include "cli/marvane_cli.hpp"

namespace marvane {

/// Runs the handler of the decoded subcommand.
Outcome dispatch(const Cli& cli, const CommandContext& context);

}  // namespace marvane
