// The `estimate-bc` subcommand: its options, bound to commands::EstimateBC.

#include "cli/commands/shared_options.hpp"
#include "cli/commands/subcommands.hpp"

namespace marvane::commands {
namespace {

// Entries are added, shown and read in this order. Only velocity, mass and diameter are required,
// and drag_model defaults to the text both. Every other locally spelled entry has neither, so bind
// accepts it only for an optional, list or bool-flag field. The defaults named in the help of
// sight_height, temperature and pressure are not passed to the parser. drop1 and drop2 allow
// hyphen values, so that a negative drop such as -12.5 can be taken as a value.
constexpr std::array kFields = {
    bind<&EstimateBC::velocity>(options::velocity("Initial velocity (fps for imperial, m/s for metric)").required_is()),
    bind<&EstimateBC::mass>(options::mass().required_is()),
    bind<&EstimateBC::diameter>(options::diameter().required_is()),
    bind<&EstimateBC::data>(option("data").help_text(
        "Drop data: \"dist,drop;dist,drop;...\" (distance in yd/m, drop in in/m). n-point alternative to "
        "--distance1/--drop1/--distance2/--drop2")),
    bind<&EstimateBC::velocity_data>(
        option("velocity_data")
            .help_text("Velocity data: \"dist,vel;dist,vel;...\" (distance in yd/m, velocity in fps/mps). Enables the "
                       "velocity-retention fit variants")),
    bind<&EstimateBC::drag_model>(
        option("drag_model").default_is("both").help_text("Drag model to estimate: g1, g7, or both")),
    bind<&EstimateBC::zero_range>(
        option("zero_range")
            .help_text(
                "Zero range of the drop data, in yd/m (dope cards are zeroed). Given → drop is fit as "
                "drop-below-line-of-sight from a rifle zeroed here. Omitted → drop is treated as bore-referenced "
                "(flat-fire drop below the extended bore axis)")),
    bind<&EstimateBC::sight_height>(
        option("sight_height")
            .help_text("Sight height above bore (inches/mm) for the zeroed drop fit [default 2 in / 50 mm]")),
    bind<&EstimateBC::temperature>(
        option("temperature")
            .help_text("Air temperature the data was measured at (°F imperial / °C metric) [default 59 F / 15 C]")),
    bind<&EstimateBC::pressure>(
        option("pressure")
            .help_text(
                "Barometric pressure the data was measured at (inHg imperial / hPa metric) [default 29.92 / 1013.25]")),
    bind<&EstimateBC::humidity>(options::humidity("Relative humidity the data was measured at (percent, 0–100)")),
    bind<&EstimateBC::altitude>(options::altitude("Altitude the data was measured at (feet imperial / meters metric)")),
    bind<&EstimateBC::distance1>(option("distance1").help_text("Distance 1 (yd/m) — legacy 2-point drop input")),
    bind<&EstimateBC::drop1>(option("drop1").hyphen_values().help_text(
        "Drop at distance 1 (inches for imperial, meters for metric) — legacy")),
    bind<&EstimateBC::distance2>(option("distance2").help_text("Distance 2 (yd/m) — legacy 2-point drop input")),
    bind<&EstimateBC::drop2>(option("drop2").hyphen_values().help_text(
        "Drop at distance 2 (inches for imperial, meters for metric) — legacy")),
    bind<&EstimateBC::output>(options::output()),
};

}  // namespace

// constinit makes the descriptor, with its fill and decode pointers, constant-initialised. The
// estimate-bc argument table becomes arguments only when a command line reaches this name.
constinit const cli::Subcommand<Commands> estimate_bc_subcommand = cli::record_subcommand<Commands, kFields>(
    "estimate-bc", "Estimate BC from trajectory data (drop and/or velocity), for G1, G7, or both");

}  // namespace marvane::commands
