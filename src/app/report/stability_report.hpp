#pragma once

// The report of the stability command: console box (also for PDF), JSON
// and CSV.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "cli/value_enums.hpp"

namespace marvane {

/// A rated bullet. The bullet, barrel and velocity are shown as the user
/// gave them: inches, grains and fps (imperial) or mm, grams and m/s
/// (metric); the minimum twists in inches or mm per turn.
struct StabilityReport {
  UnitSystem units = UnitSystem::Imperial;
  double mass = 0.0;
  double diameter = 0.0;
  double length = 0.0;
  double twist_rate = 0.0;
  double velocity = 0.0;
  double stability_factor = 0.0;
  std::string status;
  double min_twist_sg_1_5 = 0.0;
  double min_twist_sg_1_0 = 0.0;
};

/// An empty line, then the "Stability Analysis" box; each line ends in a
/// line feed.
std::string format_stability_table(const StabilityReport& report);

/// Every figure, keys in ascending order; the factor and the minimum twists
/// rounded to 2 decimals.
nlohmann::json stability_json(const StabilityReport& report);

/// Header and one row.
std::string format_stability_csv(const StabilityReport& report);

}  // namespace marvane
