#pragma once

// JSON reports: pretty-printed text with the keys in the order they were
// written (or sorted, for the reports that use nlohmann::json).

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_error.hpp"
#include "common/result.hpp"

namespace marvane {

/// Pretty-printed JSON text with two-space indentation, non-finite numbers
/// as null, without a final line feed. Fails on text that is not UTF-8.
Result<std::string, AppError> json_text(const nlohmann::ordered_json& value);
Result<std::string, AppError> json_text(const nlohmann::json& value);

/// The pretty-printed JSON and a line feed on standard output.
Result<Unit, AppError> print_json(const nlohmann::ordered_json& value);
Result<Unit, AppError> print_json(const nlohmann::json& value);

/// The value rounded to `decimals` places, halves away from zero (x × 10^n
/// rounded, ÷ 10^n); non-finite values pass through and are written as null.
double round_half_away(double value, int decimals);

/// The value, or null when absent.
template <typename T>
nlohmann::ordered_json json_or_null(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

/// Sets `key` only when the value is present.
template <typename T>
void set_if_present(nlohmann::ordered_json& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = *value;
}

}  // namespace marvane
