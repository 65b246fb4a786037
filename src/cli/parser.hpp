#pragma once

// The argument parser: matches an argv against a command definition and
// returns either the match result or what to print and the exit status
// (help, version, usage errors). It never prints or exits by itself.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/definition.hpp"
#include "cli/styled.hpp"
#include "common/result.hpp"

namespace marvane::cli {

enum class ValueSource { Default, CommandLine };

/// The values of one argument on one command level.
struct ArgMatch {
  std::vector<Value> values;     ///< typed, in command-line order
  std::vector<std::string> raw;  ///< the texts they were parsed from
  ValueSource source = ValueSource::Default;
};

struct SubcommandMatch;

/// What one command level matched.
struct Matches {
  std::map<std::string, ArgMatch> args;  ///< by argument id
  std::unique_ptr<SubcommandMatch> subcommand;

  bool contains(std::string_view id) const;
  const ArgMatch* find(std::string_view id) const;
  /// True when the argument was typed on the command line at this level (or
  /// reached it through a global argument typed elsewhere).
  bool given(std::string_view id) const;
  /// The first value of the argument, if any.
  const Value* value(std::string_view id) const;
  /// The chosen subcommand's name and matches, or null.
  const SubcommandMatch* chosen() const { return subcommand.get(); }
};

struct SubcommandMatch {
  std::string name;
  Matches matches;
};

/// What the entry point prints, where, and the exit status it ends with.
struct Outcome {
  StyledText text;
  OutStream stream = OutStream::Stderr;
  int exit_status = 2;
};

/// The outcome's text, coloured or not.
std::string render_outcome(const Outcome& outcome, bool colour);

/// Parses argv (argv[0] is the program path; its file name is the name
/// shown in usage lines) against the definition. Of the deferred bodies
/// (Command::fill) only those of the levels the command line reaches are
/// filled.
Result<Matches, Outcome> parse(Command definition, const std::vector<std::string>& argv);

/// A usage error of the root command worded from a message:
/// "error: <message>", the root usage line and the hint to try --help,
/// on standard error with status 2.
Outcome usage_error(Command definition, std::string_view bin_name, std::string_view message);

/// The file-name part of a program path, or `fallback` when it has none.
std::string program_name(std::string_view path, std::string_view fallback);

}  // namespace marvane::cli
