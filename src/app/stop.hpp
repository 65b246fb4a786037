#pragma once

// How a command branch ends when it does not succeed: the status the
// process ends with and the last line on standard error. Branches return a
// Stop; only the entry point ends the process.

#include <optional>
#include <string>

#include "app/app_error.hpp"
#include "common/result.hpp"

namespace marvane {

struct Stop {
  int status = 1;
  std::string line;               // the last line, when there is no error value
  std::optional<AppError> error;  // an error value, shown as "Error: " and its debugging form

  /// An error value: status 1, "Error: " and the error's debugging form.
  Stop(AppError error);  // NOLINT: implicit, so that an AppError can be handed up as a Stop
  /// A branch's own last line (without its line feed) and status.
  static Stop with_line(std::string line, int status = 1);

  /// The line the entry point prints on standard error.
  std::string text() const;

 private:
  Stop() = default;
};

/// What a command branch returns.
using Outcome = Result<Unit, Stop>;

}  // namespace marvane
