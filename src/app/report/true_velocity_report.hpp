#pragma once

// The report of true-velocity: the trued muzzle velocity, its difference
// from the chronograph, and how well the search matched the measured drop,
// as a console box, JSON or CSV.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/app_error.hpp"
#include "app/diagnostics.hpp"
#include "app/stop.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"

namespace marvane {

/// Everything the reports show, whether the local search or the service
/// trued the velocity.
struct TruingReport {
  std::string velocity_unit = "fps";  // "fps" or "m/s"
  bool has_adjustment = false;         // the adjustment from the chronograph is known
  bool has_percentage = false;         // its percentage is known
  std::string confidence;
  std::int32_t iterations = 0;
  UnitSystem units = UnitSystem::Imperial;
  double effective_velocity = 0.0;  // in the display unit
  double adjustment_fps = 0.0;      // ft/s whatever the unit system
  double adjustment_percent = 0.0;
  double final_error_mil = 0.0;
  double calculated_drop_mil = 0.0;
  double measured_drop_mil = 0.0;
  bool used_bc_table = false;
};

/// The console box between two empty lines, each line ending in a line feed.
std::string format_true_velocity_table(const TruingReport& report);

/// The JSON object (keys in ascending order; the adjustment and its
/// percentage only when known).
nlohmann::json true_velocity_json(const TruingReport& report);

/// The header and the one data line.
std::string format_true_velocity_csv(const TruingReport& report);

/// Prints the report in the format on standard output; for PDF, which this
/// report has no form of, the refusal (status 1) instead.
Outcome display_true_velocity_result(const TruingReport& report, OutputFormat format, Diagnostics& diagnostics);

}  // namespace marvane
