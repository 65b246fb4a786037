#pragma once

// The reports of the come-up table, the range table and the wind card:
// console table (also shown for PDF output), JSON with sorted keys, CSV.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "cli/value_enums.hpp"

namespace marvane {

/// One row of come-ups: the grid range (run's distance unit), the elevation
/// adjustment, its change from the previous row, velocity and energy in the
/// run's units, time of flight (s).
struct ComeUpRow {
  double range = 0.0;
  double drop = 0.0;
  double come_up = 0.0;
  double velocity = 0.0;
  double energy = 0.0;
  double time = 0.0;
};

struct ComeUpReport {
  UnitSystem units = UnitSystem::Imperial;
  AdjustmentUnit adjustment_unit = AdjustmentUnit::Mil;
  double zero_distance = 0.0;  // as given
  std::vector<ComeUpRow> rows;
};

/// One row of the range table: grid range, linear drop (in or mm) and its
/// angle, linear drift (in or mm, signed as the engine gives it) and its
/// angle, velocity, energy, time of flight (s).
struct RangeTableRow {
  double range = 0.0;
  double drop = 0.0;
  double drop_adj = 0.0;
  double wind_drift = 0.0;
  double wind_adj = 0.0;
  double velocity = 0.0;
  double energy = 0.0;
  double time = 0.0;
};

struct RangeTableReport {
  UnitSystem units = UnitSystem::Imperial;
  AdjustmentUnit adjustment_unit = AdjustmentUnit::Mil;
  double zero_distance = 0.0;   // as given
  double wind_speed = 0.0;      // as given, mph or m/s
  double wind_direction = 0.0;  // as given, degrees
  std::vector<RangeTableRow> rows;
};

/// One row of the wind card: the grid range and one windage angle per wind
/// speed, in the order of the speeds; empty for a speed whose flight falls
/// short of the range.
struct WindRow {
  double range = 0.0;
  std::vector<std::optional<double>> adjustments;
};

struct WindCardReport {
  UnitSystem units = UnitSystem::Imperial;
  AdjustmentUnit adjustment_unit = AdjustmentUnit::Mil;
  double zero_distance = 0.0;      // as given
  std::vector<double> wind_speeds;  // as given, in order, duplicates kept
  std::vector<WindRow> rows;
};

/// Each report's console table (lines ending in a line feed, starting with
/// an empty line), JSON object and CSV text (header and one line per row).
std::string format_come_up_table(const ComeUpReport& report);
nlohmann::json come_up_json(const ComeUpReport& report);
std::string format_come_up_csv(const ComeUpReport& report);

std::string format_range_table(const RangeTableReport& report);
nlohmann::json range_table_json(const RangeTableReport& report);
std::string format_range_table_csv(const RangeTableReport& report);

std::string format_wind_card_table(const WindCardReport& report);
nlohmann::json wind_card_json(const WindCardReport& report);
std::string format_wind_card_csv(const WindCardReport& report);

}  // namespace marvane
