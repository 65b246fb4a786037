#pragma once

// The subcommands of marvane, each defined and decoded in its own file
// (cli/commands/<name>.cpp) and assembled, in this order, by the root
// command (cli/marvane_cli.cpp).

#include "cli/binding.hpp"
#include "cli/records.hpp"
#include "cli/value_words.hpp"

namespace marvane::commands {

extern const cli::Subcommand<Commands> trajectory_subcommand;
extern const cli::Subcommand<Commands> monte_carlo_subcommand;
extern const cli::Subcommand<Commands> zero_subcommand;
extern const cli::Subcommand<Commands> estimate_bc_subcommand;
extern const cli::Subcommand<Commands> generate_bc_segments_subcommand;
extern const cli::Subcommand<Commands> true_velocity_subcommand;
extern const cli::Subcommand<Commands> mpbr_subcommand;
extern const cli::Subcommand<Commands> come_ups_subcommand;
extern const cli::Subcommand<Commands> wind_card_subcommand;
extern const cli::Subcommand<Commands> stability_subcommand;
extern const cli::Subcommand<Commands> range_table_subcommand;
extern const cli::Subcommand<Commands> profile_subcommand;
extern const cli::Subcommand<Commands> completions_subcommand;

}  // namespace marvane::commands
