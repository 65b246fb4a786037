#pragma once

// Command-line definitions as data: a command with its arguments and
// subcommands, an argument with its names, value kind and rules. The parser
// (cli/parser.hpp) matches an argv against them; the help and completion
// writers read the same definitions.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.hpp"

namespace marvane::cli {

/// One accepted word of a closed value set.
struct PossibleValue {
  std::string name;                  ///< the canonical word, shown in help and errors
  std::string help;                  ///< optional per-word help (long help only)
  std::vector<std::string> aliases;  ///< also accepted, never shown
  bool hidden = false;

  bool matches(std::string_view word) const;
};

/// A path: any bytes, not necessarily UTF-8.
struct PathValue {
  std::string bytes;
  bool operator==(const PathValue&) const = default;
};

/// A word of a possible-value set: its position in the set and its canonical word.
struct EnumValue {
  std::size_t index = 0;
  std::string name;
  bool operator==(const EnumValue&) const = default;
};

/// A typed value as produced by an argument's value parser.
using Value = std::variant<bool, double, float, std::uint64_t, std::string, PathValue, EnumValue>;

enum class ValueErrorKind {
  InvalidUtf8,   ///< the argument is not UTF-8 and the parser needs text
  InvalidValue,  ///< a word outside the possible values (message: the word as shown)
  Validation,    ///< the value does not read; message is the reason
  Missing,       ///< the value is empty where one is required (e.g. an empty path)
  Raw,           ///< a parser's own message, shown in place of the value, alone
};

/// A value parser's refusal.
struct ValueError {
  ValueErrorKind kind = ValueErrorKind::Validation;
  std::string message;
  std::string arg_id;  ///< the argument's id when the parser was given one
};

struct Arg;

/// A value parser of one's own: gets the argument (or null) and the raw bytes.
using ValueParseFn = std::function<Result<Value, ValueError>(const Arg* arg, std::string_view raw)>;

enum class ValueKind {
  Text,    ///< any UTF-8 text, the empty text included
  Path,    ///< any non-empty bytes
  F64,     ///< a double (inf/nan words accepted)
  F32,     ///< a float
  U64,     ///< unsigned 64-bit decimal integer, optional leading '+'
  Bool,    // exactly "true" or "false"
  Enum,    ///< one of possible_values (or an alias)
  Custom,  ///< custom_parser decides
};

/// What the parser does when it meets the argument.
enum class ArgAction {
  Store,    ///< keep the value(s)
  Help,     ///< print the help and stop (status 0)
  Version,  ///< print the version line and stop (status 0)
};

/// One argument: an option (has a short or long name), a flag (option
/// without value) or a positional (neither name).
struct Arg {
  std::string id;
  char short_name = 0;
  std::string long_name;
  std::string value_name;  ///< defaults to the id in upper case
  std::string help;
  ValueKind kind = ValueKind::Text;
  ValueParseFn custom_parser;
  std::vector<PossibleValue> possible_values;  ///< for Enum (Bool fills true/false itself)
  std::optional<std::string> default_value;
  std::optional<std::string> default_missing_value;  ///< value when given without one
  bool required = false;
  bool repeatable = false;  ///< a list: one value per occurrence
  bool is_flag = false;     ///< takes no value; true when present
  bool allow_hyphen_values = false;
  bool global = false;
  ArgAction action = ArgAction::Store;

  /// Builders, so that definitions read as one expression per argument.
  static Arg option(std::string id, std::string long_name = {});
  static Arg flag(std::string id, std::string long_name = {});
  static Arg positional(std::string id);

  Arg&& shrt(char c) &&;
  Arg&& value_name_is(std::string name) &&;
  Arg&& help_text(std::string text) &&;
  Arg&& kind_is(ValueKind k) &&;
  Arg&& parser(ValueParseFn fn) &&;
  Arg&& values(std::vector<PossibleValue> values) &&;
  Arg&& default_is(std::string text) &&;
  Arg&& default_missing_is(std::string text) &&;
  Arg&& required_is(bool yes = true) &&;
  Arg&& repeatable_is(bool yes = true) &&;
  Arg&& hyphen_values(bool yes = true) &&;
  Arg&& global_is(bool yes = true) &&;

  bool is_positional() const { return short_name == 0 && long_name.empty(); }
  bool takes_value() const { return !is_flag; }
  bool optional_value() const { return default_missing_value.has_value(); }
  /// The value name as shown: the given one, else the id in upper case.
  std::string shown_value_name() const;
  /// Possible values of Enum and Bool arguments (Bool: true, false).
  std::vector<PossibleValue> shown_possible_values() const;
  /// The words of those values that are not hidden, in order.
  std::vector<std::string> shown_value_names() const;
};

struct Command {
  std::string name;
  std::string version;  ///< non-empty only on the root: adds -V/--version
  std::string about;
  std::vector<Arg> args;
  std::vector<Command> subcommands;
  bool subcommand_required = false;
  bool help_when_empty = false;  ///< no arguments at all: help on stderr, status 2

  /// Full invocation name ("marvane profile save"), set when prepared.
  std::string bin_name;
  /// Set on the help subcommand the parser adds.
  bool is_help_subcommand = false;
  /// Adds the arguments and subcommands of a command first declared by name
  /// and about alone; run once, when a command line reaches the command or
  /// the whole definition is prepared. Null when the command is complete.
  /// Deferring the bodies keeps a command line from building the levels it
  /// never reaches.
  void (*fill)(Command&) = nullptr;

  const Arg* find_arg(std::string_view id) const;
  const Arg* find_long(std::string_view long_name) const;
  const Arg* find_short(char32_t c) const;
  const Command* find_subcommand(std::string_view name) const;
  Command* find_subcommand(std::string_view name);
};

/// The argument's value parsed as the argument would parse it (its kind or
/// its own parser); used for typed values and for defaults alike.
Result<Value, ValueError> parse_value(const Arg& arg, std::string_view raw);

/// The display text of a word that may not be UTF-8: invalid sequences become
/// U+FFFD.
std::string lossy_utf8(std::string_view bytes);

/// The resolved definition the parser, help and completion writers work on:
/// deferred bodies filled, global arguments copied into every subcommand
/// that has no argument of the same id, -h/--help on every level,
/// -V/--version on the root, a `help` subcommand beside other subcommands,
/// and the full bin names.
Command prepare(const Command& root, std::string_view bin_name);

/// Resolves one level in place as `prepare` does, leaving its subcommands
/// as they are: `parent` is the prepared level above (null for the root,
/// whose bin name the caller sets). The parser resolves only the levels a
/// command line reaches.
void prepare_level(Command& cmd, const Command* parent);

}  // namespace marvane::cli
