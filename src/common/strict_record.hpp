#pragma once

// Strict reading of a flat JSON record from outside (a server answer, a
// file the user may have edited), through the JSON library's SAX interface:
// the record is an object whose known keys each hold one scalar of an exact
// type, or an array of the values in field order. Duplicate keys and wrong
// types are refused, unknown keys are skipped with whatever they hold, only
// white space may follow the value, and every error names the line and
// column where it was found. The messages follow one pattern: "missing field
// `x`", "duplicate field `x`", "invalid type: string \"a\", expected f64",
// "invalid length 3, expected struct R with 7 elements", "trailing
// characters", each followed by " at line L column C".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.hpp"

namespace marvane::strict_record {

enum class FieldType {
  F64,      // any JSON number
  I32,      // a JSON integer (no fraction or exponent) within 32-bit signed range
  Text,     // a JSON string
  Boolean,  // true or false
};

/// Whether a field must be given.
enum class Presence {
  Required,   // present and not null
  Optional,   // may be absent or null; both read as "not given"
  Defaulted,  // may be absent (the caller's default applies); null is refused
};

struct Field {
  std::string_view name;
  FieldType type;
  Presence presence;
};

using Value = std::variant<double, std::int32_t, std::string, bool>;

/// Reads `text` as the record called `record_name` (used in messages as
/// "struct <record_name>"). Gives one entry per field, nullopt where a field
/// was not given, or the reason in words followed by " at line L column C".
/// In the array form the values up to the last required field must be
/// given; later ones may be left off, and no more values than fields may
/// come. A value of the wrong type is quoted as written ("floating point
/// `1e1`").
Result<std::vector<std::optional<Value>>, std::string> read(std::string_view text,
                                                            std::string_view record_name,
                                                            std::span<const Field> fields);

/// The JSON reader's message for a parse failure without its exception tag
/// ("[json.exception.parse_error.101] "), which says nothing to a user.
std::string reader_words(const std::string& what);

}  // namespace marvane::strict_record
