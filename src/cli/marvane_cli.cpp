/*
 * Builds the marvane command definition and turns an argv into a decoded Cli. build_command gives
 * a root that carries the global --units option from kRootFields, with each subcommand of
 * kSubcommands in its declared() form. parse_cli runs the generic parser on that root, then
 * decode_cli reads the root fields and lets decode_chosen decode the chosen subcommand from the
 * same kSubcommands table. Help, version and usage errors come back as an Outcome, and decoding
 * failures are also turned into usage errors. completion_script maps the shell enum onto the
 * generator's and writes a script for the same definition.
 */
#include "cli/marvane_cli.hpp"

#include <array>
#include <utility>

#include "cli/commands/subcommands.hpp"
#include "cli/completion.hpp"

namespace marvane {

namespace {

// bind ties the option to Cli::units, so this one table both defines the argument and tells
// read_fields where its value goes; being global, the option can also be typed after a subcommand.
constexpr std::array kRootFields = {
    cli::bind<&Cli::units>(cli::option("units")
                               .shrt('u')
                               .default_is("imperial")
                               .global_is()
                               .help_text("Unit system for input/output (metric or imperial)")),
};

// The subcommands in the order help and completion list them.
constexpr std::array kSubcommands = {
    &commands::trajectory_subcommand,
    &commands::monte_carlo_subcommand,
    &commands::zero_subcommand,
    &commands::estimate_bc_subcommand,
    &commands::generate_bc_segments_subcommand,
    &commands::true_velocity_subcommand,
    &commands::mpbr_subcommand,
    &commands::come_ups_subcommand,
    &commands::wind_card_subcommand,
    &commands::stability_subcommand,
    &commands::range_table_subcommand,
    &commands::profile_subcommand,
    &commands::completions_subcommand,
};

}  // namespace

cli::Command Cli::build_command() {
  cli::Command root;
  root.name = "marvane";
  cli::add_fields<kRootFields>(root);
  // One slot more than kSubcommands holds, for the `help` subcommand that preparing the root adds.
  root.subcommands.reserve(kSubcommands.size() + 1);  // and the parser's `help`
  for (const auto* sub : kSubcommands) root.subcommands.push_back(sub->declared());
  root.subcommand_required = true;
  root.help_when_empty = true;
  root.version = "0.22.17";
  root.about = "High-performance marvane trajectory calculator";
  return root;
}

Result<Commands, DecodeError> commands_from_matches(cli::Matches& matches) {
  // Uses the same table that built the definition, so the decoded subcommands and the defined ones
  // stay in step.
  return cli::decode_chosen<Commands>(matches, kSubcommands);
}

Result<Cli, DecodeError> decode_cli(cli::Matches& matches) {
  cli::FieldReader reader(matches);
  Cli decoded;
  cli::read_fields(reader, decoded, kRootFields);
  // A root field error stops decoding before the subcommand is looked at.
  if (reader.error()) return make_err(*reader.error());
  auto command = commands_from_matches(matches);
  if (!command.ok()) return make_err(std::move(command.error()));
  decoded.command = std::move(command.value());
  return decoded;
}

Result<Cli, cli::Outcome> parse_cli(const std::vector<std::string>& argv) {
  auto parsed = cli::parse(Cli::build_command(), argv);
  if (!parsed.ok()) return make_err(std::move(parsed.error()));
  auto decoded = decode_cli(parsed.value());
  if (decoded.ok()) return std::move(decoded.value());
  // Every decoding failure, a type mismatch included, is reported like a
  // usage error (status 2) against a fresh definition.
  const DecodeError& e = decoded.error();
  // The program name is the last path part of argv[0], or "marvane" when argv is empty or that
  // part is empty.
  const std::string bin =
      cli::program_name(argv.empty() ? std::string_view() : std::string_view(argv.front()), "marvane");
  // A new definition is built because parse took the first one by value.
  return make_err(cli::usage_error(Cli::build_command(), bin, e.message));
}

std::string completion_script(CompletionShell shell) {
  // Starts at Bash so the variable holds a valid shell even for a value the switch does not list.
  cli::Shell s = cli::Shell::Bash;
  switch (shell) {
    case CompletionShell::Bash:
      s = cli::Shell::Bash;
      break;
    case CompletionShell::Elvish:
      s = cli::Shell::Elvish;
      break;
    case CompletionShell::Fish:
      s = cli::Shell::Fish;
      break;
    case CompletionShell::PowerShell:
      s = cli::Shell::PowerShell;
      break;
    case CompletionShell::Zsh:
      s = cli::Shell::Zsh;
      break;
  }
  return cli::generate_completion(s, Cli::build_command(), "marvane");
}

}  // namespace marvane
