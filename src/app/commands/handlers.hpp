#pragma once

// One handler per subcommand, in declaration order. Dispatch visits the
// decoded command with these overloads, so a subcommand without its
// handler does not compile. Each returns nothing on success or a Stop.


#include "app/context.hpp"
#include "app/stop.hpp"
#include "cli/marvane_cli.hpp"

namespace marvane {

Outcome run(const commands::Trajectory& command, const CommandContext& context);           // trajectory.cpp
Outcome run(const commands::MonteCarlo& command, const CommandContext& context);           // monte_carlo.cpp
Outcome run(const commands::Zero& command, const CommandContext& context);                 // zero.cpp
Outcome run(const commands::EstimateBC& command, const CommandContext& context);           // estimate_bc.cpp
Outcome run(const commands::GenerateBCSegments& command, const CommandContext& context);   // generate_bc_segments.cpp
Outcome run(const commands::TrueVelocity& command, const CommandContext& context);         // true_velocity.cpp
Outcome run(const commands::Mpbr& command, const CommandContext& context);                 // mpbr.cpp
Outcome run(const commands::ComeUps& command, const CommandContext& context);              // come_ups.cpp
Outcome run(const commands::WindCard& command, const CommandContext& context);             // wind_card.cpp
Outcome run(const commands::Stability& command, const CommandContext& context);            // stability.cpp
Outcome run(const commands::RangeTable& command, const CommandContext& context);           // range_table.cpp
Outcome run(const commands::Profile& command, const CommandContext& context);              // profile.cpp
Outcome run(const commands::Completions& command, const CommandContext& context);          // completions.cpp

}  // namespace marvane
