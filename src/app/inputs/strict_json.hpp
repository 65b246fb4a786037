#pragma once

// Strict reading of a flat JSON record: an object whose known keys each hold
// one scalar of an exact type, or an array of the values in field order.
// Duplicate keys are refused, unknown keys skipped with their values, and
// every error names the line and column where it was found.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.hpp"

namespace marvane::strict_json {

enum class FieldType { Number, Text, Boolean };

struct FieldSpec {
  std::string_view name;
  FieldType type;
  bool nullable;  // null reads as "absent" instead of being a type error
};

/// std::monostate stands for an explicit null.
using FieldValue = std::variant<std::monostate, double, std::string, bool>;

struct ReadError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  /// "<message> at line L column C".
  std::string display() const;
};

/// Reads `text` as the record `struct_name` with the given fields. The first
/// `required_count` fields must be present (object form) or given (array
/// form). Each field comes back as nullopt when it was not given.
Result<std::vector<std::optional<FieldValue>>, ReadError> read_struct(
    std::string_view text, std::string_view struct_name, std::span<const FieldSpec> fields,
    std::size_t required_count);

}  // namespace marvane::strict_json
