/*
 * Checks the two bullet-length estimates, one in metres and one in inches. Both clamp their result
 * between 2.5 and 6.5 calibers. When the mass is unusable they fall back to a fixed caliber
 * multiple, which is 4.5 for fallback_bullet_length_m and 3.5 for bc5d_estimated_length_in.
 */
#include "app/inputs/bullet_length.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace marvane {
namespace {

TEST(BulletLength, FallbackCylinderHeldBetweenTwoAndAHalfAndSixAndAHalfCalibers) {
  const double d = 0.00762;
  const double length = fallback_bullet_length_m(d, 0.0108);
  EXPECT_NEAR(length / d, 4.09, 0.005);
  EXPECT_NEAR(length, 0.0312, 0.0001);
  // 0.0001 kg gives a length below 2.5 calibers and 1 kg gives one above 6.5, so each pins the
  // result at a clamp bound exactly.
  EXPECT_DOUBLE_EQ(fallback_bullet_length_m(d, 0.0001), 2.5 * d);
  EXPECT_DOUBLE_EQ(fallback_bullet_length_m(d, 1.0), 6.5 * d);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double mass : {0.0, -0.01, nan, inf}) {
    EXPECT_DOUBLE_EQ(fallback_bullet_length_m(d, mass), 4.5 * d) << mass;
  }
  // The diameter is only scaled, never checked: zero gives 0 and −0.001 m gives 4.09 calibers of
  // −0.001, which is −0.0045 after the clamp.
  EXPECT_DOUBLE_EQ(fallback_bullet_length_m(0.0, 0.01), 0.0);
  EXPECT_DOUBLE_EQ(fallback_bullet_length_m(-0.001, 0.01), -0.0045);
}

TEST(Bc5dLengthEstimate, SteelCylinderClampedElseThreeAndAHalfCalibers) {
  // 0.308 in, 175 gr: 4.02 calibers, inside the clamp.
  const double d = 0.308 * 0.0254;
  const double m = 175 * 6.479891e-5;
  // The expected length is the mass divided by the cross-section area times 7600, then turned back
  // from metres to inches.
  EXPECT_NEAR(bc5d_estimated_length_in(0.308, 175), m / (d * d * M_PI / 4 * 7600) / 0.0254, 1e-12);
  EXPECT_NEAR(bc5d_estimated_length_in(0.308, 20), 0.308 * 2.5, 1e-12);    // clamped short
  EXPECT_NEAR(bc5d_estimated_length_in(0.308, 2000), 0.308 * 6.5, 1e-12);  // clamped long
  EXPECT_DOUBLE_EQ(bc5d_estimated_length_in(0.308, 0), 0.308 * 3.5);
  EXPECT_DOUBLE_EQ(bc5d_estimated_length_in(0.308, NAN), 0.308 * 3.5);
}

}  // namespace
}  // namespace marvane
