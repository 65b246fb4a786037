/*
 * Holds the behaviour of the command-line model. Arg has chained setters for building option
 * specs, and Command has lookups by id, long name, short name and subcommand name. Raw argument
 * text is converted to typed Values according to Arg::kind, with a ValueError carrying the
 * argument id on failure. prepare copies a definition and completes each level in a fixed order:
 * its fill body, inherited globals, help and version flags, then a help subcommand. Parents are
 * completed before their children, because children take their bin_name and globals from them. The
 * completion generator works on such a prepared copy.
 */
#include "cli/definition.hpp"

#include <cstdlib>
#include <limits>
#include <utility>

#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane::cli {

// Exact, case-sensitive comparison against the name and then each alias.
bool PossibleValue::matches(std::string_view word) const {
  if (word == name) return true;
  for (const auto& alias : aliases) {
    if (word == alias) return true;
  }
  return false;
}

// An empty long_name is derived from the id with '_' turned into '-'. For example id "wind_speeds"
// gives long name "wind-speeds".
Arg Arg::option(std::string id, std::string long_name) {
  Arg a;
  if (long_name.empty()) {
    long_name = id;
    for (char& c : long_name) {
      if (c == '_') c = '-';
    }
  }
  a.id = std::move(id);
  a.long_name = std::move(long_name);
  return a;
}

// The long name is derived as in option().
Arg Arg::flag(std::string id, std::string long_name) {
  Arg a = option(std::move(id), std::move(long_name));
  a.is_flag = true;
  a.kind = ValueKind::Bool;
  return a;
}

Arg Arg::positional(std::string id) {
  Arg a;
  a.id = std::move(id);
  return a;
}

// These setters are rvalue-qualified, so they chain on temporaries, as in
// Arg::flag("help").shrt('h').help_text(...). Each returns the same object as an rvalue for the
// next call.
Arg&& Arg::shrt(char c) && {
  short_name = c;
  return std::move(*this);
}
Arg&& Arg::value_name_is(std::string name) && {
  value_name = std::move(name);
  return std::move(*this);
}
Arg&& Arg::help_text(std::string text) && {
  help = std::move(text);
  return std::move(*this);
}
Arg&& Arg::kind_is(ValueKind k) && {
  kind = k;
  return std::move(*this);
}
// Sets kind as a side effect, as values() does, so a later kind_is call overrides it.
Arg&& Arg::parser(ValueParseFn fn) && {
  kind = ValueKind::Custom;
  custom_parser = std::move(fn);
  return std::move(*this);
}
Arg&& Arg::values(std::vector<PossibleValue> vals) && {
  kind = ValueKind::Enum;
  possible_values = std::move(vals);
  return std::move(*this);
}
Arg&& Arg::default_is(std::string text) && {
  default_value = std::move(text);
  return std::move(*this);
}
Arg&& Arg::default_missing_is(std::string text) && {
  default_missing_value = std::move(text);
  return std::move(*this);
}
Arg&& Arg::required_is(bool yes) && {
  required = yes;
  return std::move(*this);
}
Arg&& Arg::repeatable_is(bool yes) && {
  repeatable = yes;
  return std::move(*this);
}
Arg&& Arg::hyphen_values(bool yes) && {
  allow_hyphen_values = yes;
  return std::move(*this);
}
Arg&& Arg::global_is(bool yes) && {
  global = yes;
  return std::move(*this);
}

// Without an explicit value_name, the id is passed through ascii_upper. For example
// "target_distance" gives "TARGET_DISTANCE".
std::string Arg::shown_value_name() const {
  if (!value_name.empty()) return value_name;
  return ascii_upper(id);
}

std::vector<PossibleValue> Arg::shown_possible_values() const {
  if (is_flag) return {};
  // The order matters: parse_value treats index 0 as true.
  if (kind == ValueKind::Bool) return {{"true", "", {}, false}, {"false", "", {}, false}};
  if (kind == ValueKind::Enum) return possible_values;
  return {};
}

// Hidden values are left out of help and completion. parse_enum still accepts them, because it
// matches against all possible_values.
std::vector<std::string> Arg::shown_value_names() const {
  std::vector<std::string> names;
  for (const auto& pv : shown_possible_values()) {
    if (!pv.hidden) names.push_back(pv.name);
  }
  return names;
}

const Arg* Command::find_arg(std::string_view id_) const {
  for (const auto& a : args) {
    if (a.id == id_) return &a;
  }
  return nullptr;
}

const Arg* Command::find_long(std::string_view long_) const {
  for (const auto& a : args) {
    // The empty check keeps an empty query from matching positionals, which have no long name.
    if (!a.long_name.empty() && a.long_name == long_) return &a;
  }
  return nullptr;
}

const Arg* Command::find_short(char32_t c) const {
  for (const auto& a : args) {
    // Widening through unsigned char keeps bytes of 0x80 and up positive, so they compare equal to
    // the matching code point instead of a sign-extended value.
    if (a.short_name != 0 && static_cast<char32_t>(static_cast<unsigned char>(a.short_name)) == c) {
      return &a;
    }
  }
  return nullptr;
}

const Command* Command::find_subcommand(std::string_view name_) const {
  for (const auto& s : subcommands) {
    if (s.name == name_) return &s;
  }
  return nullptr;
}

Command* Command::find_subcommand(std::string_view name_) {
  // The const_cast is valid because the object is known to be non-const here.
  return const_cast<Command*>(std::as_const(*this).find_subcommand(name_));
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(bytes, pos, cp);
    // A zero length from decode_utf8 marks an invalid sequence. It is replaced by one U+FFFD
    // replacement character, and scanning moves past the bad lead byte.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++pos;
      // A truncated or broken sequence counts once: skip its continuation bytes.
      while (pos < bytes.size() && (static_cast<unsigned char>(bytes[pos]) & 0xC0) == 0x80) ++pos;
    } else {
      out.append(bytes.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

namespace {

ValueError invalid_utf8() { return {ValueErrorKind::InvalidUtf8, "", ""}; }

// An optional leading '+' is accepted and '-' is not. Digits are still checked after an overflow,
// so "99...9x" reports the invalid digit. Example: "18446744073709551616" overflows at the last
// digit, because 1844674407370955161 > (max - 6) / 10.
Result<Value, ValueError> parse_u64(std::string_view raw) {
  std::string_view body = raw;
  if (body.empty()) return make_err(ValueError{ValueErrorKind::Validation, "cannot parse integer from empty string", ""});
  if (body.front() == '+') body.remove_prefix(1);
  if (body.empty()) return make_err(ValueError{ValueErrorKind::Validation, "invalid digit found in string", ""});
  std::uint64_t value = 0;
  bool overflow = false;
  for (char c : body) {
    if (c < '0' || c > '9') {
      return make_err(ValueError{ValueErrorKind::Validation, "invalid digit found in string", ""});
    }
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Rearranged so the check itself cannot overflow: value * 10 + digit <= max exactly when value
    // <= (max - digit) / 10.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
    if (!overflow) value = value * 10 + digit;
  }
  if (overflow) return make_err(ValueError{ValueErrorKind::Validation, "number too large to fit in target type", ""});
  return Value{value};
}

Result<Value, ValueError> parse_float_value(std::string_view raw, bool single) {
  if (raw.empty()) {
    return make_err(ValueError{ValueErrorKind::Validation, "cannot parse float from empty string", ""});
  }
  // parse_number_strict validates the text for both widths. Only f32 re-reads it, below.
  const auto number = parse_number_strict(raw);
  if (!number) return make_err(ValueError{ValueErrorKind::Validation, "invalid float literal", ""});
  if (!single) return Value{*number};
  // Read the text straight into single precision, so the float is the
  // nearest one to the text rather than to an intermediate double.
  std::string text(raw);
  const float f = std::strtof(text.c_str(), nullptr);
  return Value{f};
}

// The first value whose name or alias matches wins, and its index is kept in the EnumValue.
// Invalid UTF-8 never matches, and the error text is made printable with lossy_utf8.
Result<Value, ValueError> parse_enum(const std::vector<PossibleValue>& values, std::string_view raw) {
  if (is_valid_utf8(raw)) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i].matches(raw)) return Value{EnumValue{i, values[i].name}};
    }
  }
  return make_err(ValueError{ValueErrorKind::InvalidValue, lossy_utf8(raw), ""});
}

}  // namespace

Result<Value, ValueError> parse_value(const Arg& arg, std::string_view raw) {
  // Fills in the argument id only when the error has none, so an id set by a custom parser is
  // kept.
  auto with_id = [&](Result<Value, ValueError> r) {
    if (!r.ok() && r.error().arg_id.empty()) r.error().arg_id = arg.id;
    return r;
  };
  switch (arg.kind) {
    case ValueKind::Custom:
      if (arg.custom_parser) return with_id(arg.custom_parser(&arg, raw));
      // Custom without a parser function falls through and is treated as plain text.
      [[fallthrough]];
    case ValueKind::Text:
      if (!is_valid_utf8(raw)) return with_id(make_err(invalid_utf8()));
      return Value{std::string(raw)};
    // Paths keep their raw bytes without a UTF-8 check. Only an empty path is rejected, as
    // Missing.
    case ValueKind::Path:
      if (raw.empty()) return with_id(make_err(ValueError{ValueErrorKind::Missing, "", ""}));
      return Value{PathValue{std::string(raw)}};
    case ValueKind::F64:
    case ValueKind::F32:
      if (!is_valid_utf8(raw)) return with_id(make_err(invalid_utf8()));
      return with_id(parse_float_value(raw, arg.kind == ValueKind::F32));
    case ValueKind::U64:
      if (!is_valid_utf8(raw)) return with_id(make_err(invalid_utf8()));
      return with_id(parse_u64(raw));
    case ValueKind::Bool: {
      auto r = parse_enum(arg.shown_possible_values(), raw);
      if (!r.ok()) return with_id(std::move(r));
      // Index 0 is "true" in shown_possible_values. "false" gives false, and any other word gives
      // an InvalidValue error.
      return Value{std::get<EnumValue>(r.value()).index == 0};
    }
    case ValueKind::Enum:
      return with_id(parse_enum(arg.possible_values, raw));
  }
  return with_id(make_err(ValueError{ValueErrorKind::Validation, "unsupported value kind", ""}));
}

namespace {

Arg help_arg() {
  Arg a = Arg::flag("help").shrt('h').help_text("Print help");
  a.action = ArgAction::Help;
  return a;
}

Arg version_arg() {
  Arg a = Arg::flag("version").shrt('V').help_text("Print version");
  a.action = ArgAction::Version;
  return a;
}

// Takes any number of subcommand names. It is marked so that prepare_tree and the completion
// writers treat it specially.
Command help_subcommand(const std::string& parent_bin) {
  Command c;
  c.name = "help";
  c.about = "Print this message or the help of the given subcommand(s)";
  c.is_help_subcommand = true;
  c.bin_name = parent_bin + " help";
  Arg names = Arg::positional("subcommand").value_name_is("COMMAND").repeatable_is();
  names.help = "Print help for the subcommand(s)";
  c.args.push_back(std::move(names));
  return c;
}

}  // namespace

// Order matters. The child's own arguments come first, so an own arg with the same id hides an
// inherited global. Then come the globals, then help, then version. bin_name must be set before
// the help subcommand copies it.
void prepare_level(Command& cmd, const Command* parent) {
  if (cmd.fill != nullptr) {
    // Cleared first, so a body is added once even when a level is prepared again.
    auto fill = std::exchange(cmd.fill, nullptr);
    fill(cmd);
  }
  // Own arguments first, then the inherited globals, then the parser's own.
  if (parent != nullptr) {
    cmd.bin_name = parent->bin_name + " " + cmd.name;
    // The parent was prepared first, so its args already include the globals it inherited. Globals
    // therefore reach every deeper level. help_arg and version_arg are not global and stay on
    // their own level.
    for (const auto& g : parent->args) {
      if (g.global && cmd.find_arg(g.id) == nullptr) cmd.args.push_back(g);
    }
  }
  if (cmd.find_arg("help") == nullptr) cmd.args.push_back(help_arg());
  // Version is added only at the root and only when a version string is set.
  if (parent == nullptr && !cmd.version.empty() && cmd.find_arg("version") == nullptr) {
    cmd.args.push_back(version_arg());
  }
  // Only levels with subcommands get `help`, and never a second one. Its bin_name is, for example,
  // "mv help".
  if (!cmd.subcommands.empty() && cmd.find_subcommand("help") == nullptr) {
    cmd.subcommands.push_back(help_subcommand(cmd.bin_name));
  }
}

namespace {

void prepare_tree(Command& cmd, const Command* parent) {
  prepare_level(cmd, parent);
  for (auto& sub : cmd.subcommands) {
    // The help subcommand added by prepare_level is skipped here, so it gets no help flag and no
    // inherited globals.
    if (!sub.is_help_subcommand) prepare_tree(sub, &cmd);
  }
}

}  // namespace

Command prepare(const Command& root, std::string_view bin_name) {
  // Works on a copy, so the definition, including its fill bodies, stays unchanged for later
  // calls.
  Command out = root;
  // An empty bin_name falls back to the root command's name.
  out.bin_name = bin_name.empty() ? root.name : std::string(bin_name);
  prepare_tree(out, nullptr);
  return out;
}

}  // namespace marvane::cli
