#include "engine/stability.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace marvane::stability {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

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
