#pragma once

// Options that several subcommands spell and show alike: the bullet, the
// air, the output format and the correction-table and service settings.
// Each subcommand binds them to its own record's fields.

#include <array>
#include <string_view>

#include "cli/binding.hpp"
#include "cli/records.hpp"

namespace marvane::commands {

/// The vocabulary of the subcommand files' field tables.
using cli::bind;
using cli::option;

namespace options {

using cli::Option;

constexpr Option velocity(std::string_view help) { return option("velocity").range(0, 6000).shrt('v').help_text(help); }
constexpr Option bc(std::string_view help = "Ballistic coefficient") {
  return option("bc").range(0.001, 2).shrt('b').help_text(help);
}
constexpr Option mass(std::string_view help = "Mass (grains for imperial, grams for metric)") {
  return option("mass").range(0.1, 2000).shrt('m').help_text(help);
}
constexpr Option diameter(std::string_view help = "Diameter (inches for imperial, mm for metric)") {
  return option("diameter").range(0.01, 60).shrt('d').help_text(help);
}
constexpr Option drag_model() { return option("drag_model").default_is("g1").help_text("Drag model (G1, G7)"); }
constexpr Option humidity(std::string_view help = "Humidity (0-100%)") {
  return option("humidity").range(0, 100).default_is("50.0").help_text(help);
}
constexpr Option temperature() {
  return option("temperature").help_text("Temperature (Fahrenheit or Celsius based on --units; default 59 F / 15 C)");
}
constexpr Option pressure() {
  return option("pressure").help_text("Pressure (inHg or hPa based on --units; default 29.92 inHg / 1013.25 hPa)");
}
constexpr Option altitude(std::string_view help = "Altitude (feet or meters based on --units)") {
  return option("altitude").default_is("0.0").help_text(help);
}
constexpr Option sight_height() {
  return option("sight_height").help_text("Sight height above bore (inches for imperial, mm for metric)");
}
constexpr Option output() { return option("output").shrt('o').default_is("table").help_text("Output format"); }
constexpr Option saved_profile() {
  return option("profile").value_name_is("NAME").help_text("Load parameters from saved profile");
}
constexpr Option zero_distance() {
  return option("zero_distance").required_is().help_text("Zero distance (yards for imperial, meters for metric)");
}
constexpr Option wind_speed() { return option("wind_speed").help_text("Wind speed (mph or m/s based on --units)"); }
constexpr Option wind_direction() {
  return option("wind_direction").help_text("Wind direction (degrees, 0=headwind, 90=from right)");
}

/// The ranges a table lists.
constexpr Option start(std::string_view default_text) {
  return option("start").default_is(default_text).help_text("Start range (yards or meters)");
}
constexpr Option end(std::string_view default_text) {
  return option("end").default_is(default_text).help_text("End range (yards or meters)");
}
constexpr Option step(std::string_view default_text) {
  return option("step").default_is(default_text).help_text("Range step (yards or meters)");
}
constexpr Option adjustment_unit() {
  return option("adjustment_unit").default_is("mil").help_text("Adjustment unit (mil or moa)");
}

/// Correction tables and the calculation service.
constexpr Option bc_table_dir() {
  return option("bc_table_dir").value_name_is("DIR").help_text("Use caliber-specific 5D BC correction tables");
}
constexpr Option bc_table_auto() { return option("bc_table_auto").help_text("Auto-download BC5D tables when needed"); }
constexpr Option bc_table_url() {
  return option("bc_table_url").default_is(kDefaultBcTableUrl).help_text("Base URL for BC5D table downloads");
}
constexpr Option api_url() { return option("api_url").default_is(kDefaultApiUrl).help_text("API endpoint URL"); }
constexpr Option offline_fallback() {
  return option("offline_fallback").help_text("Use local calculation if API fails");
}

/// The first six options of the subcommands that check a bullet given by
/// flags or by a saved profile (mpbr, come-ups, wind-card).
template <typename Record>
constexpr std::array<cli::Field<Record>, 6> checked_bullet() {
  return {
      bind<&Record::profile>(saved_profile()),
      bind<&Record::velocity>(velocity("Initial velocity (fps or m/s based on --units)")),
      bind<&Record::bc>(bc()),
      bind<&Record::mass>(mass()),
      bind<&Record::diameter>(diameter()),
      bind<&Record::drag_model>(drag_model()),
  };
}

/// The sight height and the air of the shot, in this order.
template <typename Record>
constexpr std::array<cli::Field<Record>, 5> sighted_air() {
  return {
      bind<&Record::sight_height>(sight_height()), bind<&Record::temperature>(temperature()),
      bind<&Record::pressure>(pressure()),         bind<&Record::humidity>(humidity()),
      bind<&Record::altitude>(altitude()),
  };
}

}  // namespace options
}  // namespace marvane::commands
