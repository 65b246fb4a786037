/*
 * Builds the AppError pair of shown text and debugging form, either from a plain message, from an
 * engine error, or from both forms given directly.
 */
#include "app/app_error.hpp"

#include "common/text.hpp"

namespace marvane {

AppError AppError::message(std::string_view text) {
  // The display keeps the raw text; only the debugging form is quoted and escaped.
  return AppError{std::string(text), debug_quote(text)};
}

AppError AppError::engine(const MarvaneError& error) {
  return AppError{error.display(), error.debug()};
}

AppError AppError::with_debug(std::string display, std::string debug) {
  return AppError{std::move(display), std::move(debug)};
}

}  // namespace marvane
