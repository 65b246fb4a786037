// The `range-table` subcommand: its options, bound to commands::RangeTable.
// Its bullet options take any number, where the other table commands
// check their range.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// The field table is joined in this order: the thirteen bullet, zero, range and wind fields, then
// the five sight-height and air fields from options::sighted_air, then the output format.
// zero_distance stays required. The wind options gain defaults of 10 and 90 that the shared
// builders lack, so a run with no wind flags has a 10 mph or m/s wind from the right.
constexpr auto kFields = cli::concat(
    std::array{
        bind<&RangeTable::profile>(options::saved_profile()),
        bind<&RangeTable::velocity>(
            option("velocity").shrt('v').help_text("Initial velocity (fps or m/s based on --units)")),
        bind<&RangeTable::bc>(option("bc").shrt('b').help_text("Ballistic coefficient")),
        bind<&RangeTable::mass>(option("mass").shrt('m').help_text("Mass (grains for imperial, grams for metric)")),
        bind<&RangeTable::diameter>(
            option("diameter").shrt('d').help_text("Diameter (inches for imperial, mm for metric)")),
        bind<&RangeTable::drag_model>(options::drag_model()),
        bind<&RangeTable::zero_distance>(options::zero_distance()),
        bind<&RangeTable::start>(options::start("100.0")),
        bind<&RangeTable::end>(options::end("1200.0")),
        bind<&RangeTable::step>(options::step("50.0")),
        bind<&RangeTable::wind_speed>(options::wind_speed().default_is("10.0")),
        bind<&RangeTable::wind_direction>(options::wind_direction().default_is("90.0")),
        bind<&RangeTable::adjustment_unit>(options::adjustment_unit()),
    },
    options::sighted_air<RangeTable>(), std::array{bind<&RangeTable::output>(options::output())});

}  // namespace

// constinit forces this object to be built during constant initialization. The root command can
// then read it through the extern declaration in subcommands.hpp without depending on the order in
// which translation units run their dynamic initializers.
constinit const cli::Subcommand<Commands> range_table_subcommand = cli::record_subcommand<Commands, kFields>(
    "range-table", "Generate comprehensive range table (drop, wind, velocity, energy, ToF)");

}  // namespace marvane::commands
