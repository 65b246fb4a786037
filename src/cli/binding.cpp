/*
 * Implements the non-template half of the field binding: moving values out of one level's Matches,
 * recording decode failures, naming value types for messages, and building a parser Arg from an
 * Option and a FieldShape. Each read erases its id from the matches, so an id is consumed once.
 * After the first failure, every later read returns empty.
 */
#include "cli/binding.hpp"

#include "cli/range_parser.hpp"

namespace marvane::cli {

// A value of another type records a mismatch and returns an empty list. An absent id returns an
// empty list with no error, since a repeatable option may be left out.
std::vector<std::string> FieldReader::list(std::string_view id) {
  std::vector<std::string> out;
  if (error_) return out;
  auto it = m_.args.find(std::string(id));
  if (it == m_.args.end()) return out;
  for (auto& value : it->second.values) {
    auto* s = std::get_if<std::string>(&value);
    if (s == nullptr) {
      mismatch(id, value, "String");
      return {};
    }
    out.push_back(std::move(*s));
  }
  m_.args.erase(it);
  return out;
}

// Only the first value is kept, and erasing the entry drops the rest. An entry with no values
// counts as absent, so required() then reports it missing.
std::optional<Value> FieldReader::take_value(std::string_view id) {
  if (error_) return std::nullopt;
  auto it = m_.args.find(std::string(id));
  if (it == m_.args.end() || it->second.values.empty()) return std::nullopt;
  Value value = std::move(it->second.values.front());
  m_.args.erase(it);
  return value;
}

// Keeps only the first failure: once error_ is set, later reports are dropped, and mismatch
// behaves the same way.
void FieldReader::missing(std::string_view id) {
  if (error_) return;
  error_ = DecodeError{DecodeError::Kind::MissingRequiredArgument,
                       "the following required argument was not provided: " + std::string(id)};
}

void FieldReader::mismatch(std::string_view id, const Value& value, std::string_view wanted) {
  if (error_) return;
  error_ = DecodeError{DecodeError::Kind::Mismatch, "Mismatch between definition and access of `" + std::string(id) +
                                                        "`. Could not downcast to " + std::string(wanted) +
                                                        ", need to downcast to " + std::string(value_type_name(value))};
}

// Maps by index, so it relies on Value's alternatives standing in this order; any index past 5 is
// named enum.
std::string_view value_type_name(const Value& value) {
  switch (value.index()) {
    case 0:
      return "bool";
    case 1:
      return "f64";
    case 2:
      return "f32";
    case 3:
      return "u64";
    case 4:
      return "String";
    case 5:
      return "PathBuf";
    default:
      return "enum";
  }
}

// A positional stays positional even with a flag shape, and a flag keeps the kind Arg::flag gives
// it. A range replaces the kind with Custom and a parser bounded to [min, max], e.g. range(0, 100)
// on humidity; bind allows a range only on a double field.
Arg make_arg(const Option& option, const FieldShape& shape) {
  const std::string id(option.id);
  Arg a = option.is_positional ? Arg::positional(id) : shape.flag ? Arg::flag(id) : Arg::option(id);
  if (!shape.flag) a.kind = shape.kind;
  if (shape.values != nullptr) a.possible_values = shape.values();
  if (option.bounds) {
    a.kind = ValueKind::Custom;
    a.custom_parser = F64RangeParser{option.bounds->first, option.bounds->second}.as_value_parser();
  }
  a.short_name = option.short_name;
  a.value_name = option.value_name;
  a.help = option.help;
  if (option.default_value) a.default_value = std::string(*option.default_value);
  if (option.default_missing_value) a.default_missing_value = std::string(*option.default_missing_value);
  a.required = option.required;
  a.repeatable = shape.list;
  a.allow_hyphen_values = option.allow_hyphen_values;
  a.global = option.global;
  return a;
}

DecodeError missing_subcommand() {
  return {DecodeError::Kind::MissingSubcommand, "a subcommand is required but one was not provided"};
}

DecodeError unrecognized_subcommand(const std::string& name) {
  return {DecodeError::Kind::UnrecognizedSubcommand, "the subcommand '" + name + "' wasn't recognized"};
}

}  // namespace marvane::cli
