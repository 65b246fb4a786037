#pragma once

// Shell completion scripts generated from a command definition: the
// subcommands (nested ones too), the options of each level with the global
// ones resolved into every subcommand, and the possible values of
// word-valued options.

#include <string>
#include <string_view>

#include "cli/definition.hpp"

namespace marvane::cli {

enum class Shell { Bash, Elvish, Fish, PowerShell, Zsh };

/// The complete script for `shell` that completes the command as `bin_name`.
std::string generate_completion(Shell shell, const Command& definition, std::string_view bin_name);

}  // namespace marvane::cli
