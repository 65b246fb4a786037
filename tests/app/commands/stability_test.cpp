// The stability command's figures: Miller's factor of known bullets in both
// unit systems, the rating's thresholds and the minimum twists.

#include "app/commands/stability.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace marvane {
namespace {

// 168 gr, 0.308 in, 1.215 in long, 1:10 in, 2700 fps, standard air.
StabilityShot match_bullet() {
  StabilityShot s;
  s.mass = 168;
  s.diameter = 0.308;
  s.length = 1.215;
  s.twist_rate = 10;
  s.velocity = 2700;
  s.temperature = 59;
  s.pressure = 29.92;
  return s;
}

TEST(StabilityStatus, ThresholdsBelongToTheHigherRating) {
  const std::pair<double, const char*> cases[] = {
      {2.47, "Fully Stable"},      {1.5, "Fully Stable"},  {1.4999, "Marginally Stable"},
      {1.0, "Marginally Stable"},  {0.9999, "UNSTABLE"},   {0.0, "UNSTABLE"},
      {-3.0, "UNSTABLE"},          {std::numeric_limits<double>::quiet_NaN(), "UNSTABLE"},
  };
  for (const auto& [sg, status] : cases) EXPECT_STREQ(stability_status(sg), status) << sg;
}

TEST(RateStability, MatchBulletInBothUnitSystems) {
  const StabilityReport imperial = rate_stability(match_bullet());
  EXPECT_NEAR(imperial.stability_factor, 2.4746, 5e-5);
  EXPECT_EQ(imperial.status, "Fully Stable");
  EXPECT_NEAR(imperial.min_twist_sg_1_5, 12.8, 0.05);
  EXPECT_NEAR(imperial.min_twist_sg_1_0, 15.7, 0.05);
  // The slowest twist for 1.0 is never faster than the one for 1.5.
  EXPECT_GT(imperial.min_twist_sg_1_0, imperial.min_twist_sg_1_5);

  // The same bullet in grams, mm and m/s, in standard air.
  StabilityShot metric;
  metric.units = UnitSystem::Metric;
  metric.mass = 168 * 0.06479891;
  metric.diameter = 0.308 * 25.4;
  metric.length = 1.215 * 25.4;
  metric.twist_rate = 254;
  metric.velocity = 2700 * 0.3048;
  metric.temperature = 15;
  metric.pressure = 29.92 * 33.8639;
  const StabilityReport m = rate_stability(metric);
  EXPECT_NEAR(m.stability_factor, imperial.stability_factor, 1e-12);
  EXPECT_NEAR(m.min_twist_sg_1_5, imperial.min_twist_sg_1_5 * 25.4, 1e-9);
  EXPECT_EQ(m.twist_rate, 254);
}

TEST(RateStability, NoFactorWithoutLengthDiameterOrTwist) {
  for (double StabilityShot::*field : {&StabilityShot::length, &StabilityShot::diameter, &StabilityShot::twist_rate}) {
    StabilityShot s = match_bullet();
    s.*field = 0;
    const StabilityReport r = rate_stability(s);
    EXPECT_EQ(r.stability_factor, 0.0);
    EXPECT_EQ(r.status, "UNSTABLE");
    if (field != &StabilityShot::twist_rate) {
      // Every factor of the search is 0 too: the twists end at the fast end.
      EXPECT_GE(r.min_twist_sg_1_5, 1.0);
      EXPECT_LT(r.min_twist_sg_1_5, 1.001);
    }
  }
  // The hand of the rifling does not matter.
  StabilityShot left = match_bullet();
  left.twist_rate = -10;
  EXPECT_EQ(rate_stability(left).stability_factor, rate_stability(match_bullet()).stability_factor);
}

}  // namespace
}  // namespace marvane
