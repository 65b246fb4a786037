// The `true-velocity` subcommand: its options, bound to commands::TrueVelocity.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// The bullet options reuse the shared builders and add required_is. bc, mass and diameter must
// therefore be given and keep the shared ranges of 0.001 to 2, 0.1 to 2000 and 0.01 to 60, with
// new help text for mass and diameter. measured_drop and range are also required, and the drop is
// read in mils at that range. Unlike range-table, zero_distance defaults to 100 instead of being
// required. units, defaulting to imperial, is a field of this record, which the unit-dependent
// help texts refer to.
constexpr std::array kFields = {
    bind<&TrueVelocity::measured_drop>(
        option("measured_drop").required_is().help_text("Measured drop in MILs at the target range")),
    bind<&TrueVelocity::range>(option("range").required_is().help_text(
        "Range at which drop was measured (yards for imperial, meters for metric)")),
    bind<&TrueVelocity::bc>(options::bc().required_is()),
    bind<&TrueVelocity::drag_model>(options::drag_model()),
    bind<&TrueVelocity::mass>(options::mass("Bullet weight (grains for imperial, grams for metric)").required_is()),
    bind<&TrueVelocity::diameter>(
        options::diameter("Bullet diameter/caliber (inches for imperial, mm for metric)").required_is()),
    bind<&TrueVelocity::chrono_velocity>(
        option("chrono_velocity").help_text("Chronograph velocity for comparison (fps for imperial, m/s for metric)")),
    bind<&TrueVelocity::zero_distance>(
        option("zero_distance").default_is("100.0").help_text("Zero distance (yards for imperial, meters for metric)")),
    bind<&TrueVelocity::sight_height>(
        option("sight_height").help_text("Sight height above bore (inches for imperial, mm for metric) [default 2 in / 50 mm]")),
    bind<&TrueVelocity::temperature>(
        option("temperature")
            .help_text("Temperature (Fahrenheit for imperial, Celsius for metric; default 59 F / 15 C)")),
    bind<&TrueVelocity::pressure>(
        option("pressure").help_text("Pressure (inHg for imperial, hPa for metric; default 29.92 inHg / 1013.25 hPa)")),
    bind<&TrueVelocity::humidity>(options::humidity()),
    bind<&TrueVelocity::altitude>(options::altitude("Altitude (feet for imperial, meters for metric)")),
    bind<&TrueVelocity::units>(option("units").default_is("imperial").help_text("Unit system")),
    bind<&TrueVelocity::bc_table_dir>(options::bc_table_dir()),
    bind<&TrueVelocity::bc_table_auto>(options::bc_table_auto()),
    bind<&TrueVelocity::bc_table_url>(options::bc_table_url()),
    bind<&TrueVelocity::offline>(option("offline").help_text("Force offline mode using local calculation")),
    bind<&TrueVelocity::offline_fallback>(options::offline_fallback()),
    bind<&TrueVelocity::api_url>(options::api_url()),
    bind<&TrueVelocity::api_timeout>(
        option("api_timeout").default_is("10").help_text("API request timeout in seconds")),
    bind<&TrueVelocity::bullet_length>(
        option("bullet_length")
            .help_text("Bullet length in inches (for BC table lookup; estimated from diameter if not provided)")),
    bind<&TrueVelocity::output>(options::output()),
};

}  // namespace

// This registers the table as the true-velocity subcommand during constant initialization. kFields
// sits in an unnamed namespace, so each subcommand file can give its own table the same name
// without a clash at link time.
constinit const cli::Subcommand<Commands> true_velocity_subcommand = cli::record_subcommand<Commands, kFields>(
    "true-velocity", "Calculate effective muzzle velocity from observed drop");

}  // namespace marvane::commands
