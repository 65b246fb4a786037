#pragma once

// The marvane command line, for the layers above: the decoded records
// (cli/records.hpp), the words of the value enums (cli/value_words.hpp),
// and parsing an argv into a Cli. The command's definition is assembled in
// cli/marvane_cli.cpp from one file per subcommand (cli/commands/).

#include <string>
#include <vector>

#include "cli/definition.hpp"
#include "cli/parser.hpp"
#include "cli/records.hpp"
#include "cli/styled.hpp"
#include "cli/value_enums.hpp"
#include "cli/value_words.hpp"
#include "common/result.hpp"

namespace marvane {

/// The default text of trajectory's --twist-right, made once per process.
const std::string& twist_right_default_text();

/// Decoding; values are moved out of the match result.
Result<Commands, DecodeError> commands_from_matches(cli::Matches& matches);
Result<ProfileAction, DecodeError> profile_action_from_matches(cli::Matches& matches);
/// Takes `units` from the root, then the subcommand.
Result<Cli, DecodeError> decode_cli(cli::Matches& matches);

/// Parses the process arguments (argv[0] the program path) and decodes them.
/// The error is what to print and the exit status: help and version (0, on
/// standard output), usage errors and decoding failures of any kind (2,
/// standard error). Only the subcommand the command line names is defined.
Result<Cli, cli::Outcome> parse_cli(const std::vector<std::string>& argv);

/// The completion script for `shell`, completing the command "marvane".
std::string completion_script(CompletionShell shell);

}  // namespace marvane
