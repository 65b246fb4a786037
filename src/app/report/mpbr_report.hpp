#pragma once

// The report of the maximum point-blank range: console box (also shown for
// PDF output), JSON with sorted keys, CSV.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "cli/value_enums.hpp"

namespace marvane {

/// The results in metres, m/s and joules; the vital zone as given (inches
/// or centimetres).
struct MpbrReport {
  UnitSystem units = UnitSystem::Imperial;
  double vital_zone = 0.0;
  double mpbr = 0.0;
  double optimal_zero = 0.0;
  double near_zero = 0.0;
  double far_zero = 0.0;
  double max_ordinate = 0.0;  // above the line of sight
  double max_ordinate_distance = 0.0;
  double impact_velocity = 0.0;
  double impact_energy = 0.0;
};

/// The box, each line ending in a line feed, after an empty line.
std::string format_mpbr_table(const MpbrReport& report);
/// The shown values and their units, keys in ascending order.
nlohmann::json mpbr_json(const MpbrReport& report);
/// "metric,value,unit" and one line per result.
std::string format_mpbr_csv(const MpbrReport& report);

}  // namespace marvane
