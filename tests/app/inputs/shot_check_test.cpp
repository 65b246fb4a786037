/*
 * Tests for the shot checks: `meets` is tried against each `ShotRule` at and just past its bounds,
 * and `check_shot` is fed lists of named values. `check_shot` reports only the first value it
 * refuses, with the value's source, as an error with status 1. Values may come from flags, saved
 * profiles, CSV rows or defaults, or they may be sums of several sourced parts. The count and
 * bullet-length forms quote the value exactly as it was given.
 */
#include "app/inputs/shot_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/inputs/shot_inputs.hpp"
#include "support/profile_fixture.hpp"

namespace marvane {
namespace {

// The quiet NaN and the infinities probe how the rules treat non-finite values at their bounds.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each case is a value on a bound or one step outside it. `-0.0` is refused by Positive because it
// compares equal to zero. SimulationCount takes 0 through 1e6 but not 1000001. BulletCalibres
// takes 0.5 through 10 inclusive.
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
      {0.5, ShotRule::BulletCalibres, true},          {10.0, ShotRule::BulletCalibres, true},
      {0.4999999, ShotRule::BulletCalibres, false},   {10.000001, ShotRule::BulletCalibres, false},
      {kInf, ShotRule::BulletCalibres, false},        {kNaN, ShotRule::BulletCalibres, false},
  };
  for (const Case& c : cases) {
    // The rule is cast to int so that a failing case prints a number next to the value.
    EXPECT_EQ(meets(c.value, c.rule), c.ok) << c.value << " rule " << static_cast<int>(c.rule);
  }
  // `wind_speed_rule` picks the speed bound by unit system: mph for Imperial and m/s for Metric.
  EXPECT_EQ(wind_speed_rule(UnitSystem::Imperial), ShotRule::SpeedMph);
  EXPECT_EQ(wind_speed_rule(UnitSystem::Metric), ShotRule::SpeedMetresPerSecond);
}

// Entries are checked in order. The two absent values are skipped, and 2700 passes the velocity
// bound. The profile mass of -168 is refused, so the NaN `--bc` after it is never reached or
// reported.
TEST(ShotCheck, TheFirstRefusedValueIsNamedWithItsSource) {
  std::optional<ProfileData> profile = test_support::sample_profile("m700");
  profile->mass = -168;
  // The flag is absent, so `first_given` takes the profile's -168 and keeps the profile name and
  // field as its source.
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
  // `from_csv_row` tries the column names in order. `VELOCITY_ADJ` is missing, so `VEL_ADJ`
  // supplies -2900, and the error names that column.
  const auto adjustment =
      first_given({from_csv_row(row, "the rifle CSV row 'R' in \"r.csv\"", {"VELOCITY_ADJ", "VEL_ADJ"})},
                  by_default(0.0));
  const auto velocity = by_default(2800.0);
  // The checked value is 2800 + (-2900) = -100. The trailing list of parts makes the error show
  // each part with its source, in parentheses.
  refused = check_shot({{"velocity after adjustment", velocity.value + adjustment.value, ShotRule::MuzzleVelocity,
                         {velocity, adjustment}}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(),
            "Error: velocity after adjustment must be a finite number above 0 and at most 6000; got -100 (2800 from "
            "the default, -2900 from column VEL_ADJ of the rifle CSV row 'R' in \"r.csv\")");

  // Every entry passes here, and the result is ok.
  EXPECT_TRUE(check_shot({{"--angle", 45.0, ShotRule::Elevation}, {"mass", by_default(1.0), ShotRule::Positive}}).ok());
}

// 9007199254740993 is 2^53 + 1, which rounds to 2^53 as a double, so the count must carry its
// integer digits through to the message.
TEST(ShotCheck, CountsAndBulletLengthsShowTheValueAsGiven) {
  // A count a double cannot hold is quoted with its own digits.
  auto refused = check_shot({ShotValue::count("--num-sims", 9007199254740993u, ShotRule::SimulationCount)});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "Error: --num-sims must be a count of at most 1000000; got 9007199254740993");
  EXPECT_TRUE(check_shot({ShotValue::count("--num-sims", 1000000u, ShotRule::SimulationCount)}).ok());

  // A length is checked in calibres of the diameter, shown as given.
  const std::optional<Sourced<double>> absent;
  // Absent lengths are skipped, whether they are plain or sourced. A length of 1.2 lies inside
  // 0.154 to 3.08, which is 0.5 to 10 times the 0.308 diameter.
  EXPECT_TRUE(check_shot({ShotValue::bullet_length("--length", std::optional<double>{}, 0.308),
                          ShotValue::bullet_length("bullet length", absent, 0.308),
                          ShotValue::bullet_length("--length", 1.2, 0.308)})
                  .ok());
  // With a positive diameter, the error adds the allowed range in the diameter's own units. For
  // 0.308 this is 0.154 to 3.08, and for 7.82 it is 3.91 to 78.2. A zero diameter drops the range.
  const std::string rule = " must be a finite length from 0.5 to 10 calibres of the bullet's diameter";
  const struct {
    ShotValue value;
    std::string text;
  } cases[] = {
      {ShotValue::bullet_length("--length", 3.1, 0.308), "Error: --length" + rule + " (0.154 to 3.08); got 3.1"},
      {ShotValue::bullet_length("bullet length", Sourced<double>(2.0, ValueSource::flag("--bullet-length")), 7.82),
       "Error: bullet length" + rule + " (3.91 to 78.2); got 2 from --bullet-length"},
      // No diameter to count calibres in.
      {ShotValue::bullet_length("--length", 1.2, 0.0), "Error: --length" + rule + "; got 1.2"},
  };
  for (const auto& c : cases) {
    // Each case is checked alone, so its own value is the first refused.
    refused = check_shot({c.value});
    ASSERT_FALSE(refused.ok()) << c.text;
    EXPECT_EQ(refused.error().text(), c.text);
  }
}

}  // namespace
}  // namespace marvane
