#pragma once

// Options bound to the fields of a record. One entry per field names the
// option, says how it is spelled and shown, and points at the field; the
// command definition and the decoding of a match result both follow from
// that entry, so an option is written once. The field's type decides how
// the value is read and whether the decoder expects it:
//   T                       a value the parser always supplies (required or defaulted)
//   std::optional<T>        absent unless given
//   std::vector<std::string> every occurrence, in order (a repeatable option)
//   bool                    a flag (present or not), unless Option::takes_bool_value
// with T one of double, float, std::uint64_t, bool, std::string,
// std::filesystem::path or an enum with a WordSet.
//
// Entries live in constexpr tables, so a subcommand costs nothing until a
// command line reaches it; see Subcommand.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/definition.hpp"
#include "cli/parser.hpp"
#include "common/result.hpp"

namespace marvane::cli {

/// A failure to decode a match result. Only a definition and a decoder that
/// disagree produce one; the command line itself is checked by the parser.
struct DecodeError {
  enum class Kind {
    MissingSubcommand,
    UnrecognizedSubcommand,
    MissingRequiredArgument,
    Mismatch,  ///< an id read with another type than its parser yields
  };
  Kind kind = Kind::MissingRequiredArgument;
  std::string message;
};

/// One word of an enum's closed value set: the variant, its canonical word
/// (shown in help and errors), its help (long help only) and up to three
/// aliases (accepted, never shown; unused entries empty).
template <typename E>
struct Word {
  E value{};
  std::string_view name;
  std::string_view help = {};
  std::array<std::string_view, 3> aliases = {};
};

/// The closed word set of an enum used as an option value, specialised next
/// to the enum with
///   static constexpr std::array<Word<E>, N> words;  // in listing order
///   static constexpr std::string_view type;         // the enum's name in mismatch messages
/// A parsed word's index points into `words`.
template <typename E>
struct WordSet;

/// The possible value of one variant, as the parser lists it.
template <typename E>
PossibleValue possible_value_of(E v) {
  for (const Word<E>& w : WordSet<E>::words) {
    if (w.value != v) continue;
    PossibleValue pv{std::string(w.name), std::string(w.help), {}, false};
    for (std::string_view alias : w.aliases) {
      if (!alias.empty()) pv.aliases.emplace_back(alias);
    }
    return pv;
  }
  return {};
}

/// The canonical word of a variant.
template <typename E>
constexpr std::string_view word_of(E v) {
  for (const Word<E>& w : WordSet<E>::words) {
    if (w.value == v) return w.name;
  }
  return {};
}

/// The possible values of an enum option, in listing order.
template <typename E>
std::vector<PossibleValue> possible_values() {
  std::vector<PossibleValue> out;
  out.reserve(WordSet<E>::words.size());
  for (const Word<E>& w : WordSet<E>::words) out.push_back(possible_value_of(w.value));
  return out;
}

/// Reads typed values out of one level's match result, moving them out. The
/// first failure sticks and every later read returns an empty value.
class FieldReader {
 public:
  explicit FieldReader(Matches& m) : m_(m) {}

  /// The value of `id`; a failure when there is none.
  template <typename T>
  T required(std::string_view id) {
    auto v = take<T>(id);
    if (v) return std::move(*v);
    missing(id);
    return T{};
  }

  /// The value of `id`, if any.
  template <typename T>
  std::optional<T> optional(std::string_view id) {
    return take<T>(id);
  }

  /// Every text value of `id`, in command-line order.
  std::vector<std::string> list(std::string_view id);

  const std::optional<DecodeError>& error() const { return error_; }

 private:
  template <typename T>
  std::optional<T> take(std::string_view id) {
    auto value = take_value(id);
    if (!value) return std::nullopt;
    return convert<T>(id, *value);
  }

  template <typename T>
  std::optional<T> convert(std::string_view id, Value& value);

  /// The first value of `id`, removed from the matches; none after a failure.
  std::optional<Value> take_value(std::string_view id);
  void missing(std::string_view id);
  void mismatch(std::string_view id, const Value& value, std::string_view wanted);

  Matches& m_;
  std::optional<DecodeError> error_;
};

/// How one option is spelled and shown, independent of the field it fills.
/// Built by chaining, usable in constant expressions:
///   option("humidity").range(0, 100).default_is("50.0").help_text("Humidity (0-100%)")
struct Option {
  std::string_view id;  ///< also the long name, with '-' for '_'
  bool is_positional = false;
  char short_name = 0;
  std::string_view value_name;
  std::string_view help;
  std::optional<std::string_view> default_value;
  std::optional<std::string_view> default_missing_value;
  bool required = false;
  bool allow_hyphen_values = false;
  bool global = false;
  bool bool_value = false;                          ///< a bool field read as "true"/"false", not a flag
  std::optional<std::pair<double, double>> bounds;  ///< a real number within [min, max]

  /// A copy with one member set. Defined ahead of the builders, so that
  /// constant evaluation sees it.
  template <typename T, typename V>
  constexpr Option with(T Option::*field, V value) const {
    Option copy = *this;
    copy.*field = std::move(value);
    return copy;
  }

  constexpr Option shrt(char c) const { return with(&Option::short_name, c); }
  constexpr Option value_name_is(std::string_view name) const { return with(&Option::value_name, name); }
  constexpr Option help_text(std::string_view text) const { return with(&Option::help, text); }
  constexpr Option default_is(std::string_view text) const {
    return with(&Option::default_value, std::optional<std::string_view>(text));
  }
  constexpr Option default_missing_is(std::string_view text) const {
    return with(&Option::default_missing_value, std::optional<std::string_view>(text));
  }
  constexpr Option required_is() const { return with(&Option::required, true); }
  constexpr Option hyphen_values() const { return with(&Option::allow_hyphen_values, true); }
  constexpr Option global_is() const { return with(&Option::global, true); }
  constexpr Option takes_bool_value() const { return with(&Option::bool_value, true); }
  constexpr Option range(double min, double max) const {
    return with(&Option::bounds, std::optional<std::pair<double, double>>(std::pair{min, max}));
  }
};

/// An option named by id (`--velocity` for "velocity").
constexpr Option option(std::string_view id) {
  Option o;
  o.id = id;
  return o;
}

/// A positional argument.
constexpr Option positional(std::string_view id) {
  Option o = option(id);
  o.is_positional = true;
  return o;
}

/// How a field's type reads: the value kind, and whether the field is a
/// flag or a list. Shared by every record; see bind.
struct FieldShape {
  ValueKind kind = ValueKind::Text;
  bool flag = false;
  bool list = false;
  std::vector<PossibleValue> (*values)() = nullptr;  ///< an enum's words
};

/// The argument an option and a field's shape make.
Arg make_arg(const Option& option, const FieldShape& shape);

/// One option bound to one field of Record.
template <typename Record>
struct Field {
  using RecordType = Record;

  Option option;
  FieldShape shape;
  void (*read)(FieldReader& reader, Record& record, std::string_view id) = nullptr;

  Arg to_arg() const { return make_arg(option, shape); }
};

namespace detail {

template <typename M>
struct MemberOf;
template <typename R, typename T>
struct MemberOf<T R::*> {
  using Record = R;
  using Type = T;
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename V>
constexpr FieldShape shape_of_value() {
  FieldShape shape;
  if constexpr (std::is_same_v<V, double>) {
    shape.kind = ValueKind::F64;
  } else if constexpr (std::is_same_v<V, float>) {
    shape.kind = ValueKind::F32;
  } else if constexpr (std::is_same_v<V, std::uint64_t>) {
    shape.kind = ValueKind::U64;
  } else if constexpr (std::is_same_v<V, bool>) {
    shape.kind = ValueKind::Bool;
  } else if constexpr (std::is_same_v<V, std::string>) {
    shape.kind = ValueKind::Text;
  } else if constexpr (std::is_same_v<V, std::filesystem::path>) {
    shape.kind = ValueKind::Path;
  } else {
    static_assert(std::is_enum_v<V>, "no value kind reads into this field type");
    shape.kind = ValueKind::Enum;
    shape.values = &possible_values<V>;
  }
  return shape;
}

}  // namespace detail

/// Binds an option to the field `Member` points at (`&Record::field`).
template <auto Member>
constexpr Field<typename detail::MemberOf<decltype(Member)>::Record> bind(Option option) {
  using Record = typename detail::MemberOf<decltype(Member)>::Record;
  using T = typename detail::MemberOf<decltype(Member)>::Type;
  Field<Record> f;
  f.option = option;
  if constexpr (detail::IsOptional<T>::value) {
    using V = typename T::value_type;
    f.shape = detail::shape_of_value<V>();
    f.read = [](FieldReader& r, Record& record, std::string_view id) { record.*Member = r.optional<V>(id); };
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    f.shape.kind = ValueKind::Text;
    f.shape.list = true;
    f.read = [](FieldReader& r, Record& record, std::string_view id) { record.*Member = r.list(id); };
  } else {
    f.shape = detail::shape_of_value<T>();
    f.shape.flag = std::is_same_v<T, bool> && !option.bool_value;
    f.read = [](FieldReader& r, Record& record, std::string_view id) { record.*Member = r.required<T>(id); };
    // Stops the constant evaluation of a table: the decoder expects this
    // field on every command line the parser accepts.
    if (!f.shape.flag && !option.required && !option.default_value) {
      throw std::logic_error("a field without a default must be required or optional");
    }
  }
  if (option.bounds && f.shape.kind != ValueKind::F64) throw std::logic_error("only real numbers take a range");
  return f;
}

/// Adds the arguments of a field table to a command, in table order.
template <const auto& Fields>
void add_fields(Command& cmd) {
  cmd.args.reserve(cmd.args.size() + std::size(Fields));
  for (const auto& f : Fields) cmd.args.push_back(f.to_arg());
}

/// Field tables one after the other, as one.
template <typename Record, std::size_t... N>
constexpr std::array<Field<Record>, (N + ...)> concat(const std::array<Field<Record>, N>&... tables) {
  std::array<Field<Record>, (N + ...)> out{};
  auto next = out.begin();
  ((next = std::copy(tables.begin(), tables.end(), next)), ...);
  return out;
}

/// Reads every field of a table into `record`, in table order.
template <typename Record, typename Table>
void read_fields(FieldReader& reader, Record& record, const Table& fields) {
  for (const auto& f : fields) f.read(reader, record, f.option.id);
}

/// A subcommand as one alternative of Variant: declared by name and about,
/// its body added (fill) and its matches decoded only when a command line
/// reaches it.
template <typename Variant>
struct Subcommand {
  std::string_view name;
  std::string_view about;
  void (*fill)(Command& cmd) = nullptr;
  Result<Variant, DecodeError> (*decode)(Matches& matches) = nullptr;

  /// The command as its parent lists it: name, about, and the deferred body.
  Command declared() const {
    Command c;
    c.name = std::string(name);
    c.about = std::string(about);
    c.fill = fill;
    return c;
  }
};

/// Decodes a level's matches into the record of a field table.
template <typename Variant, const auto& Fields>
Result<Variant, DecodeError> decode_fields(Matches& matches) {
  using Record = typename std::remove_cvref_t<decltype(Fields)>::value_type::RecordType;
  FieldReader reader(matches);
  Record record;
  read_fields(reader, record, Fields);
  if (reader.error()) return make_err(*reader.error());
  return Variant{std::move(record)};
}

/// The subcommand whose arguments are the fields of one record.
template <typename Variant, const auto& Fields>
constexpr Subcommand<Variant> record_subcommand(std::string_view name, std::string_view about) {
  return {name, about, &add_fields<Fields>, &decode_fields<Variant, Fields>};
}

DecodeError missing_subcommand();
DecodeError unrecognized_subcommand(const std::string& name);

/// Decodes the chosen subcommand of a level with the one of that name.
template <typename Variant>
Result<Variant, DecodeError> decode_chosen(Matches& matches, std::span<const Subcommand<Variant>* const> subcommands) {
  if (!matches.subcommand) return make_err(missing_subcommand());
  auto chosen = std::move(matches.subcommand);
  for (const auto* s : subcommands) {
    if (s->name == chosen->name) return s->decode(chosen->matches);
  }
  return make_err(unrecognized_subcommand(chosen->name));
}

/// The name of a value's type in mismatch messages ("f64", "String", ...).
std::string_view value_type_name(const Value& value);

template <typename T>
std::optional<T> FieldReader::convert(std::string_view id, Value& value) {
  if constexpr (std::is_enum_v<T>) {
    const auto* e = std::get_if<EnumValue>(&value);
    if (e == nullptr || e->index >= WordSet<T>::words.size()) {
      mismatch(id, value, WordSet<T>::type);
      return std::nullopt;
    }
    return WordSet<T>::words[e->index].value;
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    auto* p = std::get_if<PathValue>(&value);
    if (p == nullptr) {
      mismatch(id, value, "PathBuf");
      return std::nullopt;
    }
    return std::filesystem::path(std::move(p->bytes));
  } else {
    auto* x = std::get_if<T>(&value);
    if (x == nullptr) {
      mismatch(id, value, value_type_name(Value{T{}}));
      return std::nullopt;
    }
    return std::move(*x);
  }
}

}  // namespace marvane::cli
