#include "app/inputs/shot_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/inputs/shot_inputs.hpp"
#include "support/profile_fixture.hpp"

namespace marvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ShotCheck, RulesAndTheirEdges) {
  struct Case {
    double value;
    ShotRule rule;
    bool ok;
  };
  const Case cases[] = {
      {0.0, ShotRule::Finite, true},           {-1e308, ShotRule::Finite, true},
      {kNaN, ShotRule::Finite, false},         {-kInf, ShotRule::Finite, false},
      {1e-300, ShotRule::Positive, true},      {0.0, ShotRule::Positive, false},
      {-0.0, ShotRule::Positive, false},       {kInf, ShotRule::Positive, false},
      {6000.0, ShotRule::MuzzleVelocity, true}, {6000.000001, ShotRule::MuzzleVelocity, false},
      {1e308, ShotRule::MuzzleVelocity, false}, {0.0, ShotRule::MuzzleVelocity, false},
      {90.0, ShotRule::Elevation, true},       {-90.0, ShotRule::Elevation, true},
      {90.000001, ShotRule::Elevation, false}, {kNaN, ShotRule::Elevation, false},
      {0.0, ShotRule::NotNegative, true},      {-1e-300, ShotRule::NotNegative, false},
      {kInf, ShotRule::NotNegative, false},
      // Speeds either way up to 150 m/s; mph rounded down to 335.54.
      {150.0, ShotRule::SpeedMetresPerSecond, true},  {-150.0, ShotRule::SpeedMetresPerSecond, true},
      {150.000001, ShotRule::SpeedMetresPerSecond, false}, {-1e9, ShotRule::SpeedMetresPerSecond, false},
      {kNaN, ShotRule::SpeedMetresPerSecond, false},  {335.54, ShotRule::SpeedMph, true},
      {-335.54, ShotRule::SpeedMph, true},            {335.55, ShotRule::SpeedMph, false},
      {-kInf, ShotRule::SpeedMph, false},             {1e6, ShotRule::SimulationCount, true},
      {0.0, ShotRule::SimulationCount, true},         {1000001.0, ShotRule::SimulationCount, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(meets(c.value, c.rule), c.ok) << c.value << " rule " << static_cast<int>(c.rule);
  }
  EXPECT_EQ(wind_speed_rule(UnitSystem::Imperial), ShotRule::SpeedMph);
  EXPECT_EQ(wind_speed_rule(UnitSystem::Metric), ShotRule::SpeedMetresPerSecond);
}

TEST(ShotCheck, TheFirstRefusedValueIsNamedWithItsSource) {
  std::optional<ProfileData> profile = test_support::sample_profile("m700");
  profile->mass = -168;
  const auto mass = first_given({from_flag("--mass", std::nullopt), from_profile(profile, &ProfileData::mass, "mass")},
                                by_default(0.0));
  const std::optional<Sourced<double>> absent;

  auto refused = check_shot({{"--wind-speed", std::optional<double>{}, ShotRule::Finite},
                             {"bullet length", absent, ShotRule::Finite},
                             {"--velocity", 2700.0, ShotRule::MuzzleVelocity},
                             {"mass", mass, ShotRule::Positive},
                             {"--bc", kNaN, ShotRule::Positive}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().status, 1);
  EXPECT_EQ(refused.error().text(),
            "Error: mass must be a finite number above 0; got -168 from \"mass\" of the saved profile 'm700'");

  CsvRow row{{"VEL_ADJ", "-2900"}};
  const auto adjustment =
      first_given({from_csv_row(row, "the rifle CSV row 'R' in \"r.csv\"", {"VELOCITY_ADJ", "VEL_ADJ"})},
                  by_default(0.0));
  const auto velocity = by_default(2800.0);
  refused = check_shot({{"velocity after adjustment", velocity.value + adjustment.value, ShotRule::MuzzleVelocity,
                         {velocity, adjustment}}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(),
            "Error: velocity after adjustment must be a finite number above 0 and at most 6000; got -100 (2800 from "
            "the default, -2900 from column VEL_ADJ of the rifle CSV row 'R' in \"r.csv\")");

  EXPECT_TRUE(check_shot({{"--angle", 45.0, ShotRule::Elevation}, {"mass", by_default(1.0), ShotRule::Positive}}).ok());
}

}  // namespace
}  // namespace marvane
