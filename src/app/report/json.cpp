/*
 * Turns JSON values into pretty text or writes them to standard output, wraps a library failure as
 * an application error, and rounds numbers for reports.
 */
#include "app/report/json.hpp"

#include <cmath>

#include "app/report/streams.hpp"
#include "common/text.hpp"

namespace marvane {
namespace {

template <typename Json>
Result<std::string, AppError> dump_pretty(const Json& value) {
  try {
    // Strict handling makes invalid UTF-8 in a string throw instead of being replaced; false keeps
    // non-ASCII characters unescaped.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception& e) {
    return make_err(AppError::with_debug(e.what(), "JsonError { message: " + debug_quote(e.what()) + " }"));
  }
}

template <typename Json>
Result<Unit, AppError> print_pretty(const Json& value) {
  // A dump failure returns before anything is written, so no partial JSON reaches the output.
  MARVANE_TRY_ASSIGN(const std::string text, dump_pretty(value));
  out_write(text);
  out_write("\n");
  return Unit{};
}

}  // namespace

Result<std::string, AppError> json_text(const nlohmann::ordered_json& value) { return dump_pretty(value); }
Result<std::string, AppError> json_text(const nlohmann::json& value) { return dump_pretty(value); }
Result<Unit, AppError> print_json(const nlohmann::ordered_json& value) { return print_pretty(value); }
Result<Unit, AppError> print_json(const nlohmann::json& value) { return print_pretty(value); }

double round_half_away(double value, int decimals) {
  // std::round takes halves away from zero: 1.25 with one decimal scales to 12.5, rounds to 13,
  // then gives 1.3; -1.25 gives -1.3.
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace marvane
