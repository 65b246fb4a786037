// The `range-table` subcommand: its options, bound to commands::RangeTable.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

using cli::bind;
using cli::option;

constexpr std::array kFields = {
    bind<&RangeTable::profile>(options::saved_profile()),
    bind<&RangeTable::velocity>(
        option("velocity").shrt('v').help_text("Initial velocity (fps or m/s based on --units)")),
    bind<&RangeTable::bc>(option("bc").shrt('b').help_text("Ballistic coefficient")),
    bind<&RangeTable::mass>(option("mass").shrt('m').help_text("Mass (grains for imperial, grams for metric)")),
    bind<&RangeTable::diameter>(
        option("diameter").shrt('d').help_text("Diameter (inches for imperial, mm for metric)")),
    bind<&RangeTable::drag_model>(options::drag_model()),
    bind<&RangeTable::zero_distance>(options::zero_distance()),
    bind<&RangeTable::start>(option("start").default_is("100.0").help_text("Start range (yards or meters)")),
    bind<&RangeTable::end>(option("end").default_is("1200.0").help_text("End range (yards or meters)")),
    bind<&RangeTable::step>(option("step").default_is("50.0").help_text("Range step (yards or meters)")),
    bind<&RangeTable::wind_speed>(
        option("wind_speed").default_is("10.0").help_text("Wind speed (mph or m/s based on --units)")),
    bind<&RangeTable::wind_direction>(
        option("wind_direction").default_is("90.0").help_text("Wind direction (degrees, 0=headwind, 90=from right)")),
    bind<&RangeTable::adjustment_unit>(options::adjustment_unit()),
    bind<&RangeTable::sight_height>(options::sight_height()),
    bind<&RangeTable::temperature>(options::temperature()),
    bind<&RangeTable::pressure>(options::pressure()),
    bind<&RangeTable::humidity>(options::humidity()),
    bind<&RangeTable::altitude>(options::altitude()),
    bind<&RangeTable::output>(options::output()),
};

}  // namespace

constinit const cli::Subcommand<Commands> range_table_subcommand = cli::record_subcommand<Commands, kFields>(
    "range-table", "Generate comprehensive range table (drop, wind, velocity, energy, ToF)");

}  // namespace marvane::commands
