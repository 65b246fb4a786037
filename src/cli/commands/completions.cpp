// The `completions` subcommand: the shell to write a completion script for.

#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

constexpr std::array kFields = {
    cli::bind<&Completions::shell>(
        cli::positional("shell").value_name_is("SHELL").required_is().help_text("Shell to generate completions for")),
};

}  // namespace

constinit const cli::Subcommand<Commands> completions_subcommand =
    cli::record_subcommand<Commands, kFields>("completions", "Generate shell completions");

}  // namespace marvane::commands
