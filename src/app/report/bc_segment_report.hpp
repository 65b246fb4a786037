#pragma once

// The report of generate-bc-segments: the velocity bands of a ballistic
// coefficient as a console box, JSON or CSV.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// Everything the reports show. Velocities in ft/s whatever the unit system.
struct BcSegmentReport {
  double base_bc = 0.0;
  double caliber_inches = 0.0;
  double mass_grains = 0.0;
  std::string model;       // bullet name, may be empty
  std::string drag_model;  // shown only; the bands do not depend on it
  std::vector<BcSegment> segments;
};

/// The console box, each line ending in a line feed; band velocities in fps
/// (imperial) or m/s (metric).
std::string format_bc_segment_table(const BcSegmentReport& report, UnitSystem units);

/// The JSON object (keys in ascending order).
nlohmann::json bc_segment_json(const BcSegmentReport& report);

/// Header and one line per band, velocities in ft/s.
std::string format_bc_segment_csv(const BcSegmentReport& report);

}  // namespace marvane
