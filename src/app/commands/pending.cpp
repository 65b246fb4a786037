// The subcommands this build does not have yet: each answers with a short
// error (status 1). A subcommand that lands moves its handler to a file of
// its own.

#include <string>
#include <string_view>

#include "app/commands/handlers.hpp"

namespace marvane {

Stop not_available(std::string_view what) {
  return AppError::message(std::string(what) + " is not yet available in this build");
}


}  // namespace marvane
