// The monte-carlo reports on fixed figures: the summary box with and
// without its hit-probability row, the JSON record and the statistics CSV.

#include "app/report/monte_carlo_report.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "app/report/json.hpp"

namespace marvane {
namespace {

// Fixed figures shared by the tests; cep is 1e9, so its cell is wider than the column and is
// printed in full. hit_probability is left unset.
MonteCarloReport figures() {
  MonteCarloReport r;
  r.mean_range = 404.656;
  r.std_range = 82.77;
  r.mean_impact_velocity = 585.68;
  r.std_impact_velocity = 43.94;
  r.cep = 1e9;
  return r;
}

// The simulation count is an argument, not a field, and 0 is printed as it is. Without a hit
// probability the box ends after the CEP row, and means round to two decimals (404.656 → 404.66).
TEST(MonteCarloReport, SummaryBoxHasTheHitRowOnlyWithAProbability) {
  MonteCarloReport r = figures();
  EXPECT_EQ(format_monte_carlo_summary(r, 1000),
            "╔════════════════════════════════════════╗\n"
            "║      MONTE CARLO RESULTS               ║\n"
            "║      1000 simulations                   ║\n"
            "╠════════════════════════════════════════╣\n"
            "║ Mean Range:          404.66 m          ║\n"
            "║ Std Dev Range:        82.77 m          ║\n"
            "║ Mean Impact Vel:     585.68 m/s        ║\n"
            "║ Std Dev Velocity:     43.94 m/s        ║\n"
            "║ CEP (approx):      1000000000.00 m          ║\n"
            "╚════════════════════════════════════════╝\n");
  // A probability of 0.375 shows as 37.5 % in a last row just above the bottom frame.
  r.hit_probability = 0.375;
  const std::string box = format_monte_carlo_summary(r, 0);
  EXPECT_NE(box.find("║      0 simulations                   ║\n"), std::string::npos);
  EXPECT_NE(box.find("║ Hit Probability:       37.5 %          ║\n╚"), std::string::npos) << box;
}

// monte_carlo_json keeps field order; the NaN std_range and the unset hit_probability are both
// null, and cep is written as 1000000000.0.
TEST(MonteCarloReport, JsonKeepsFieldOrderAndWritesNull) {
  MonteCarloReport r = figures();
  r.std_range = std::numeric_limits<double>::quiet_NaN();
  auto text = json_text(monte_carlo_json(r));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text,
            "{\n"
            "  \"mean_range\": 404.656,\n"
            "  \"std_range\": null,\n"
            "  \"mean_impact_velocity\": 585.68,\n"
            "  \"std_impact_velocity\": 43.94,\n"
            "  \"cep\": 1000000000.0,\n"
            "  \"hit_probability\": null\n"
            "}");
  r.hit_probability = 1.0;
  EXPECT_EQ(monte_carlo_json(r)["hit_probability"], 1.0);
}

// One header and one line of two-decimal figures, with mean and deviation taken from the nested
// report; a NaN minimum is written as NaN here, not left empty.
TEST(MonteCarloReport, StatisticsLine) {
  MonteCarloStatistics s;
  s.report = figures();
  s.range_min = 205.2;
  s.range_max = 673.924;
  s.velocity_min = std::numeric_limits<double>::quiet_NaN();
  s.velocity_max = 692.68;
  EXPECT_EQ(format_monte_carlo_statistics(s),
            "range_min,range_max,range_mean,range_std,vel_min,vel_max,vel_mean,vel_std\n"
            "205.20,673.92,404.66,82.77,NaN,692.68,585.68,43.94\n");
}

}  // namespace
}  // namespace marvane
