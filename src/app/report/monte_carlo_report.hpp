#pragma once

// The report of the monte-carlo command: the summary box, the full JSON
// record and the statistics CSV, always in metres and m/s.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace marvane {

/// The dispersion figures of the summary and of the JSON record, in this
/// order. NaN where a list was empty.
struct MonteCarloReport {
  double mean_range = 0.0;            ///< m
  double std_range = 0.0;             ///< m
  double mean_impact_velocity = 0.0;  ///< m/s
  double std_impact_velocity = 0.0;   ///< m/s
  double cep = 0.0;                   ///< m
  std::optional<double> hit_probability;  ///< 0..1; only with a target distance
};

/// The report's figures and the extremes the statistics CSV adds.
struct MonteCarloStatistics {
  MonteCarloReport report;
  double range_min = 0.0;     ///< m
  double range_max = 0.0;     ///< m
  double velocity_min = 0.0;  ///< m/s
  double velocity_max = 0.0;  ///< m/s
};

/// The "MONTE CARLO RESULTS" box for `requested` runs; the hit-probability
/// row only when there is one. Each line ends in a line feed.
std::string format_monte_carlo_summary(const MonteCarloReport& report, std::uint64_t requested);

/// The record, fields in order; NaN and an absent hit probability as null.
nlohmann::ordered_json monte_carlo_json(const MonteCarloReport& report);

/// Header and the line of the eight statistics.
std::string format_monte_carlo_statistics(const MonteCarloStatistics& statistics);

}  // namespace marvane
