#pragma once

// The report of the zero command: console box, JSON and CSV.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "cli/value_enums.hpp"

namespace marvane {

/// A solved zero. Lengths in metres whatever the unit system.
struct ZeroReport {
  double target_distance = 0.0;
  double target_height = 0.0;
  double sight_height = 0.0;
  double angle_degrees = 0.0;
  double angle_moa = 0.0;
  double angle_mrad = 0.0;
  double sight_adjustment_moa = 0.0;
  double max_ordinate = 0.0;
  double point_blank_range = 0.0;
};

/// The "ZERO CALCULATION" box, each line ending in a line feed; lengths in
/// yards (imperial) or metres (metric).
std::string format_zero_table(const ZeroReport& report, UnitSystem units);

/// The six figures, keys in ascending order, lengths in metres.
nlohmann::json zero_json(const ZeroReport& report);

/// Header and four metric rows (angles and the max ordinate in metres).
std::string format_zero_csv(const ZeroReport& report);

}  // namespace marvane
