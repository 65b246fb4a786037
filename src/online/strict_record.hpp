#pragma once

// Strict reading of a flat JSON record received from outside (a server
// answer, a file the user may have edited): the record is an object whose
// known keys each hold one scalar of an exact type, or an array of the values
// in field order. Duplicate keys and wrong types are refused, unknown keys are
// skipped with whatever they hold, only white space may follow the value, and
// every error names the line and column where it was found.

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

struct Field {
  std::string_view name;
  FieldType type;
  /// A required field must be present and not null. An optional one may be
  /// absent or null; both read as "not given".
  bool required;
};

using Value = std::variant<double, std::int32_t, std::string, bool>;

/// Reads `text` as the record called `record_name` (used in messages as
/// "struct <record_name>"). Gives one entry per field, nullopt where an
/// optional field was not given, or the reason in words followed by
/// " at line L column C". In the array form every field must be given.
Result<std::vector<std::optional<Value>>, std::string> read(std::string_view text,
                                                            std::string_view record_name,
                                                            std::span<const Field> fields);

}  // namespace marvane::strict_record
