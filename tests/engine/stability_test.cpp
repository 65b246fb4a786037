#include "engine/stability.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "common/units.hpp"

namespace marvane::stability {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A .308 168 gr match bullet, 1.215 in long, in a 1:10 in barrel.
constexpr MillerBullet kMatchBullet{168.0, 0.308, 1.215, 10.0};
// 59 °F and 29.92 inHg, the imperial defaults.
const MillerAir kImperialStandardAir{15.0, 29.92 * units::kHpaPerInHg};

TEST(MillerRule, KnownStabilityFactors) {
  // Static: 30·168 / (0.308³ · 32.47² · 3.945 · (1 + 3.945²)).
  const double d = 0.308;
  const double t = 10.0 / d;
  const double l = 1.215 / d;
  EXPECT_EQ(*static_stability_factor(kMatchBullet), 30.0 * 168.0 / (d * d * d * (t * t) * l * (1.0 + l * l)));
  EXPECT_NEAR(*static_stability_factor(kMatchBullet), 2.5046953159618957, 1e-14);

  // At 2700 fps in the reference air the air correction is exactly 1.
  const MillerAir reference;
  EXPECT_EQ(air_correction(reference), 1.0);
  EXPECT_NEAR(*stability_factor(kMatchBullet, 2700.0, reference), 2.4745153254127548, 1e-14);
  EXPECT_EQ(*stability_factor(kMatchBullet, 2700.0, reference),
            *stability_factor(kMatchBullet, 2700.0, std::nullopt));
  // At 29.92 inHg the air is a little thinner: 2.4746.
  EXPECT_NEAR(*stability_factor(kMatchBullet, 2700.0, kImperialStandardAir), 2.4746, 5e-5);

  // Velocity and air corrections: faster and warmer or thinner air stabilise.
  EXPECT_EQ(velocity_correction(2800.0), 1.0);
  EXPECT_NEAR(velocity_correction(2800.0 * 8.0), 2.0, 1e-15);
  EXPECT_GT(air_correction(MillerAir{35.0, 1013.25}), 1.0);
  EXPECT_GT(air_correction(MillerAir{15.0, 800.0}), 1.0);

  // The hand of the twist does not matter.
  MillerBullet left = kMatchBullet;
  left.twist_inches = -10.0;
  EXPECT_EQ(static_stability_factor(left), static_stability_factor(kMatchBullet));
}

TEST(MillerRule, NoValueWithoutDiameterLengthOrTwist) {
  for (auto change : {+[](MillerBullet& b) { b.diameter_inches = 0.0; },
                      +[](MillerBullet& b) { b.length_inches = 0.0; },
                      +[](MillerBullet& b) { b.twist_inches = 0.0; },
                      +[](MillerBullet& b) { b.diameter_inches = 1e-120; }}) {  // shape term 0
    MillerBullet b = kMatchBullet;
    change(b);
    EXPECT_FALSE(static_stability_factor(b));
    EXPECT_FALSE(stability_factor(b, 2700.0, MillerAir{}));
  }
  // A massless bullet has a factor, 0.
  MillerBullet massless = kMatchBullet;
  massless.mass_grains = 0.0;
  EXPECT_EQ(static_stability_factor(massless), 0.0);
}

TEST(MillerRule, MinimumTwistForATargetFactor) {
  const double for_1_5 = min_twist_for_sg(kMatchBullet, 2700.0, kImperialStandardAir, 1.5);
  const double for_1_0 = min_twist_for_sg(kMatchBullet, 2700.0, kImperialStandardAir, 1.0);
  EXPECT_NEAR(for_1_5, 12.8, 0.05);
  EXPECT_NEAR(for_1_0, 15.7, 0.05);
  EXPECT_GT(for_1_0, for_1_5);
  // Each lands close to its target (the answer is the middle of the last
  // bracket, next to the step that met the target within 0.001).
  MillerBullet at = kMatchBullet;
  for (const auto& [twist, target] : {std::pair{for_1_5, 1.5}, std::pair{for_1_0, 1.0}}) {
    at.twist_inches = twist;
    EXPECT_NEAR(*stability_factor(at, 2700.0, kImperialStandardAir), target, 0.01);
  }
  // The bullet's own twist plays no part.
  MillerBullet other = kMatchBullet;
  other.twist_inches = 7.0;
  EXPECT_EQ(min_twist_for_sg(other, 2700.0, kImperialStandardAir, 1.5), for_1_5);

  // Beyond the searched 1..40 in: just under 40 and just over 1.
  EXPECT_GT(min_twist_for_sg(kMatchBullet, 2700.0, kImperialStandardAir, 0.01), 39.99);
  EXPECT_LT(min_twist_for_sg(kMatchBullet, 2700.0, kImperialStandardAir, 1000.0), 1.01);
  // Without a diameter every factor of the search is 0: the bracket closes
  // on its fast end.
  MillerBullet no_diameter = kMatchBullet;
  no_diameter.diameter_inches = 0.0;
  const double none = min_twist_for_sg(no_diameter, 2700.0, kImperialStandardAir, 1.5);
  EXPECT_GE(none, 1.0);
  EXPECT_LT(none, 1.01);
}

TEST(BulletLength, EstimateFromDiameterAndMass) {
  EXPECT_EQ(estimate_bullet_length_m(0.00762, 0.01), 0.02885270820745592);
  // Light and heavy bullets are held at 2.5 and 6.5 calibers.
  EXPECT_EQ(estimate_bullet_length_m(0.00762, 0.0001), 2.5 * 0.00762);
  EXPECT_EQ(estimate_bullet_length_m(0.00762, 1.0), 6.5 * 0.00762);
}

TEST(BulletLength, InvalidInputsGiveNoEstimate) {
  const double bad[] = {0.0, -0.001, kInf, -kInf, kNaN};
  for (double v : bad) {
    EXPECT_EQ(estimate_bullet_length_m(v, 0.01), 0.0) << v;
    EXPECT_EQ(estimate_bullet_length_m(0.00762, v), 0.0) << v;
  }
}

TEST(BulletLength, GivenLengthElseEstimateElseFourAndAHalfCalibers) {
  EXPECT_EQ(length_or_estimate_m(0.03, 0.00762, 0.01), 0.03);
  EXPECT_EQ(length_or_estimate_m(0.0, 0.00762, 0.01), 0.02885270820745592);
  EXPECT_EQ(length_or_estimate_m(-1.0, 0.00762, 0.01), 0.02885270820745592);
  EXPECT_EQ(length_or_estimate_m(kNaN, 0.00762, 0.01), 0.02885270820745592);
  EXPECT_EQ(length_or_estimate_m(0.0, 0.00762, 0.0), 4.5 * 0.00762);
}

TEST(DefaultTwist, GivesMillerStabilityOfTwo) {
  const double twist = default_twist_inches(0.00762, 0.01, 800.0);
  EXPECT_NEAR(twist, 11.403346722805527, 1e-12);

  // Miller: Sg = 30 m / (t² d³ l (1 + l²)) × (v / 2800)^(1/3), t in calibers.
  const double d_in = 0.00762 / 0.0254;
  const double l = 0.02885270820745592 / 0.00762;
  const double t_cal = twist / d_in;
  const double sg = 30.0 * (0.01 * 15432.358352941432) /
                    (t_cal * t_cal * d_in * d_in * d_in * l * (1 + l * l)) *
                    std::cbrt(800.0 * 3.28084 / 2800.0);
  EXPECT_NEAR(sg, 2.0, 1e-12);
}

TEST(DefaultTwist, InvalidInputsFallBackToTwelveInches) {
  const double bad[] = {0.0, -1.0, kInf, -kInf, kNaN};
  for (double v : bad) {
    EXPECT_EQ(default_twist_inches(v, 0.01, 800.0), 12.0) << v;
    EXPECT_EQ(default_twist_inches(0.00762, v, 800.0), 12.0) << v;
    EXPECT_EQ(default_twist_inches(0.00762, 0.01, v), 12.0) << v;
  }
  // Extreme but finite inputs never give zero, infinity or NaN.
  for (const auto& [d, m, v] : {std::tuple{1e-300, 1e-300, 1e-300}, std::tuple{1e300, 1e300, 1e300},
                                std::tuple{1e-300, 1e300, 800.0}, std::tuple{5e-324, 0.01, 800.0}}) {
    const double twist = default_twist_inches(d, m, v);
    EXPECT_TRUE(std::isfinite(twist) && twist > 0.0) << d << " " << m << " " << v << " -> " << twist;
  }
}

}  // namespace
}  // namespace marvane::stability
