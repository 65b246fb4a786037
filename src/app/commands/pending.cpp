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

Outcome run(const commands::EstimateBC&, const CommandContext&) { return make_err(not_available("estimate-bc")); }
Outcome run(const commands::TrueVelocity&, const CommandContext&) { return make_err(not_available("true-velocity")); }
Outcome run(const commands::Mpbr&, const CommandContext&) { return make_err(not_available("mpbr")); }
Outcome run(const commands::ComeUps&, const CommandContext&) { return make_err(not_available("come-ups")); }
Outcome run(const commands::WindCard&, const CommandContext&) { return make_err(not_available("wind-card")); }
Outcome run(const commands::RangeTable&, const CommandContext&) { return make_err(not_available("range-table")); }

}  // namespace marvane
