// The monte-carlo command: the run it hands the engine and the statistics
// it draws from the engine's lists, on hand-made results.

#include "app/commands/monte_carlo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace marvane {
namespace {

// Non-finite values used to feed the NaN-skipping extremes and the CEP.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The metric case expects a bullet_mass of 0.168, so a mass of 168 is read as grams there, while
// in imperial runs it is read as grains.
commands::MonteCarlo shot_command() {
  commands::MonteCarlo c;
  c.velocity = 2700;
  c.bc = 0.475;
  c.mass = 168;
  c.diameter = 0.308;
  return c;
}

// Three parallel lists with one entry per simulated run.
MonteCarloResults results(std::vector<double> ranges, std::vector<double> velocities, std::vector<Vec3> offsets) {
  MonteCarloResults r;
  r.ranges = std::move(ranges);
  r.impact_velocities = std::move(velocities);
  r.impact_positions = std::move(offsets);
  return r;
}

TEST(MonteCarloShot, ConvertsTheOptionsAndSpreads) {
  commands::MonteCarlo c = shot_command();
  c.angle = 1;
  c.target_distance = 300;
  c.target_radius = 1;
  c.wind_speed = 10;
  c.wind_direction = 90;
  const auto imperial = monte_carlo_shot(c, UnitSystem::Imperial);
  ASSERT_TRUE(imperial.ok());
  const MonteCarloShot& s = *imperial;
  EXPECT_DOUBLE_EQ(s.inputs.muzzle_velocity, 2700 * 0.3048);
  // A 1° launch angle converted to radians.
  EXPECT_DOUBLE_EQ(s.inputs.muzzle_angle, 0.017453292519943295);
  // The bore height of 1.5 and the ground threshold of 0 are the same under either unit system.
  EXPECT_EQ(s.inputs.bore_height, 1.5);
  EXPECT_EQ(s.inputs.ground_threshold, 0.0);
  // 300 yd times 0.9144 gives 274.32 m, and the 1 yd radius becomes 0.9144 m.
  EXPECT_DOUBLE_EQ(*s.params.target_distance, 274.32);
  EXPECT_DOUBLE_EQ(s.hit_radius, 0.9144);
  // The velocity spread is 1 ft/s, or 0.3048 m/s. The angle spread is 0.1° in radians, and the
  // azimuth spread is half of that.
  EXPECT_DOUBLE_EQ(s.params.velocity_std, 0.3048);
  EXPECT_DOUBLE_EQ(s.params.angle_std, 0.1 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(s.params.azimuth_std, s.params.angle_std / 2);
  // The wind spread is 1 mph (0.44704 m/s). The 10 mph wind becomes 4.4704 m/s, and 90° becomes
  // π/2.
  EXPECT_DOUBLE_EQ(s.params.wind_speed_std, 0.44704);
  EXPECT_DOUBLE_EQ(s.wind_speed, 4.4704);
  EXPECT_DOUBLE_EQ(s.wind_direction, std::numbers::pi / 2);
  EXPECT_EQ(s.params.num_simulations, 1000u);

  // Metric: metres and m/s as typed; without --target-radius 0.3 m.
  c.target_radius.reset();
  const auto metric = monte_carlo_shot(c, UnitSystem::Metric);
  ASSERT_TRUE(metric.ok());
  EXPECT_EQ(*metric->params.target_distance, 300.0);
  EXPECT_EQ(metric->hit_radius, 0.3);
  EXPECT_EQ(metric->params.wind_speed_std, 1.0);
  EXPECT_DOUBLE_EQ(metric->inputs.bullet_mass, 0.168);
  // When no target distance is given, params carries none.
  EXPECT_FALSE(monte_carlo_shot(shot_command(), UnitSystem::Metric)->params.target_distance.has_value());
}

TEST(MonteCarloStatistics, MeansSpreadsAndExtremes) {
  const MonteCarloStatistics s =
      monte_carlo_statistics(results({400, 410, 420, 430}, {580, 590, 600, 610}, {{}, {}, {}, {}}), std::nullopt);
  EXPECT_DOUBLE_EQ(s.report.mean_range, 415);
  // Population deviation: divided by n, not n - 1.
  EXPECT_DOUBLE_EQ(s.report.std_range, std::sqrt(125.0));
  EXPECT_DOUBLE_EQ(s.report.mean_impact_velocity, 595);
  EXPECT_EQ(s.range_min, 400);
  EXPECT_EQ(s.range_max, 430);
  EXPECT_EQ(s.velocity_min, 580);
  EXPECT_EQ(s.velocity_max, 610);
  EXPECT_FALSE(s.report.hit_probability.has_value());

  // One run: no spread.
  const MonteCarloStatistics one = monte_carlo_statistics(results({400}, {580}, {{}}), std::nullopt);
  EXPECT_EQ(one.report.std_range, 0.0);
  EXPECT_EQ(one.report.std_impact_velocity, 0.0);

  // NaN entries are skipped by the extremes, wherever they stand.
  EXPECT_EQ(dispersion::min_skipping_nan({kNaN, 5, kNaN, 3, 7}), 3);
  EXPECT_EQ(dispersion::max_skipping_nan({kNaN, 5, kNaN, 3, 7}), 7);
  EXPECT_TRUE(std::isnan(dispersion::min_skipping_nan({kNaN, kNaN})));
  EXPECT_TRUE(std::isnan(dispersion::max_skipping_nan({})));
  EXPECT_TRUE(std::isnan(dispersion::mean({})));
  EXPECT_TRUE(std::isnan(dispersion::population_std({}, kNaN)));
}

TEST(MonteCarloStatistics, CepIsTheUpperMiddleFiniteLength) {
  struct Case {
    const char* what;
    std::vector<Vec3> offsets;
    double cep;
  };
  // The lengths are ordered and the upper of the middle pair is taken. For example, 0.3 and 0.1
  // sort to 0.1, 0.3, so the result is 0.3, and 0.5, 0.1, 0.2 sort to a middle of 0.2. Any
  // non-finite length is dropped, so the fourth case keeps only 0.4 and 0.2.
  const Case cases[] = {
      {"two runs: the upper of the middle pair", {{0, 0.3, 0}, {0, 0, 0.1}}, 0.3},
      {"three runs, unordered", {{0, 0.5, 0}, {0, -0.1, 0}, {0, 0, 0.2}}, 0.2},
      {"a miss counts as 1e9 m", {{0, 0.1, 0}, {0, -1e9, 0}}, 1e9},
      // Non-finite lengths are dropped before ordering.
      {"not-a-number and infinite offsets", {{0, kNaN, 0}, {0, 0.4, 0}, {kInf, 0, 0}, {0, 0.2, 0}, {0, 0, kNaN}}, 0.4},
      {"nothing finite", {{0, kNaN, 0}}, 0.0},
      {"no runs", {}, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(dispersion::circular_error_probable(c.offsets), c.cep) << c.what;
}

TEST(MonteCarloStatistics, HitProbabilityWithinTheRadius) {
  const MonteCarloResults r =
      results({1, 1, 1, 1}, {1, 1, 1, 1}, {{0, 0.1, 0}, {0, 0.2, 0}, {0, 0.3, 0}, {0, -1e9, 0}});
  // With a radius of 0.3, only the lengths 0.1 and 0.2 count, since 0.3 is not strictly inside,
  // giving 2/4. With 0.9144, three of the four runs are inside, and the 1e9 miss never is.
  EXPECT_EQ(*monte_carlo_statistics(r, 0.3).report.hit_probability, 0.5);  // strictly inside
  EXPECT_EQ(*monte_carlo_statistics(r, 0.9144).report.hit_probability, 0.75);
}

}  // namespace
}  // namespace marvane
