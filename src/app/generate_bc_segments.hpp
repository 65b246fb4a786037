#pragma once

// The generate-bc-segments command: velocity bands of a ballistic
// coefficient estimated from the bullet's description, printed as a console
// box, JSON or CSV.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_error.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

// Everything the reports show. Velocities in ft/s whatever the unit system.
struct BcSegmentReport {
  double base_bc = 0.0;
  double caliber_inches = 0.0;
  double mass_grains = 0.0;
  std::string model;       // bullet name, may be empty
  std::string drag_model;  // shown only; the bands do not depend on it
  std::vector<BcSegment> segments;
};

// Converts mass (grains or grams) and diameter (inches or mm) and asks the
// estimator for the bands.
BcSegmentReport build_bc_segment_report(double bc, double mass, double diameter, std::string model,
                                        std::string drag_model, UnitSystem units);

// The console box, each line ending in a line feed; band velocities in fps
// (imperial) or m/s (metric).
std::string format_bc_segment_table(const BcSegmentReport& report, UnitSystem units);

// The JSON object (keys in ascending order).
nlohmann::json bc_segment_json(const BcSegmentReport& report);

// Header and one line per band, velocities in ft/s.
std::string format_bc_segment_csv(const BcSegmentReport& report);

// The command: builds the report and prints it in the chosen format on
// standard output; PDF is refused on standard error and still succeeds.
Result<Unit, AppError> run_generate_bc_segments(double bc, double mass, double diameter,
                                                std::string model, std::string drag_model,
                                                OutputFormat output, UnitSystem units);

}  // namespace marvane
