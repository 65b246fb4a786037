#include "app/dispatch.hpp"

#include <variant>

#include "app/commands/handlers.hpp"

namespace marvane {

Outcome dispatch(const Cli& cli, const CommandContext& context) {
  // Overload resolution picks the handler; a subcommand without one fails
  // to compile.
  return std::visit([&context](const auto& command) { return run(command, context); }, cli.command);
}

}  // namespace marvane
