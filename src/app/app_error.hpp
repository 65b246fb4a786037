#pragma once

// The error value a command branch hands back to the entry point, which
// prints "Error: " followed by its debugging form and ends with status 1.

#include <string>
#include <string_view>

#include "engine/records.hpp"

namespace marvane {

struct AppError {
  std::string display;  // the error's own text, as shown in warnings
  std::string debug;    // the form the entry point prints after "Error: "

  /// An error made from a plain message: shown as the quoted, escaped text.
  static AppError message(std::string_view text);
  /// The engine's error: shown as MarvaneError { message: "…" }.
  static AppError engine(const MarvaneError& error);
  /// Any other error value with its own debugging form.
  static AppError with_debug(std::string display, std::string debug);
};

}  // namespace marvane
