/*
 * Tests interpolate_powder_temp_curve, which maps a powder temperature to a value by linear
 * interpolation over a curve of (temperature, value) points. The curve may come in any order. The
 * function works on a stably sorted copy, so the caller's vector stays as it was and tied
 * temperatures keep their input order. Outside the curve the nearest end value is held, and a NaN,
 * whether in the query or in the curve, reads as lying past the last point.
 */
#include "engine/cli_api.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace marvane::cli_api {
namespace {

using Curve = std::vector<std::pair<double, double>>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PowderCurve, InterpolatesAndHoldsTheEnds) {
  struct Case {
    Curve curve;
    double temperature;
    double expected;
  };
  const Curve two = {{0, 800}, {20, 820}};
  const Curve reversed = {{20, 820}, {0, 800}};
  // At exactly 10 the first tied point wins (800). From 10 to 20 the later one, 810, starts the
  // segment, so 15 gives 815.
  const Curve repeated = {{10, 800}, {10, 810}, {20, 820}};
  // Sorted, the points run -10, 0, 10, 30, so 20 lies halfway from 810 to 840 and reads 825.
  const Curve shuffled = {{30, 840}, {-10, 780}, {10, 810}, {0, 800}};
  const Case cases[] = {
      {two, 10, 810},       {two, -5, 800},        {two, 25, 820},      {two, 0, 800},
      {two, 20, 820},       {two, kInf, 820},      {two, -kInf, 800},   {reversed, 10, 810},
      {reversed, -5, 800},  {reversed, 25, 820},   {{{5, 790}}, -40, 790}, {{{5, 790}}, 60, 790},
      {repeated, 10, 800},  {repeated, 15, 815},   {shuffled, 5, 805},  {shuffled, 20, 825},
      {shuffled, -5, 790},  {shuffled, 99, 840},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(interpolate_powder_temp_curve(c.curve, c.temperature), c.expected) << c.temperature;
  }
}

TEST(PowderCurve, SortingKeepsTheCallersCurve) {
  const Curve reversed = {{20, 820}, {0, 800}};
  const Curve before = reversed;
  (void)interpolate_powder_temp_curve(reversed, 10);
  EXPECT_EQ(reversed, before);
}

TEST(PowderCurve, EqualTemperaturesKeepTheirOrderWhenSorted) {
  // Unsorted input with a tie: the stable sort keeps 805 before 815.
  const Curve curve = {{20, 820}, {10, 805}, {10, 815}, {0, 790}};
  // Sorted: 0:790, 10:805, 10:815, 20:820, so 15 interpolates 815 to 820 and 5 interpolates 790 to
  // 805.
  EXPECT_DOUBLE_EQ(interpolate_powder_temp_curve(curve, 15), 817.5);
  EXPECT_DOUBLE_EQ(interpolate_powder_temp_curve(curve, 5), 797.5);
}

TEST(PowderCurve, NaNNeverReadsPastTheCurve) {
  // A NaN powder temperature holds the last point.
  EXPECT_EQ(interpolate_powder_temp_curve(Curve{{0, 800}, {20, 820}}, kNaN), 820);
  EXPECT_EQ(interpolate_powder_temp_curve(Curve{{20, 820}, {0, 800}, {10, 810}}, kNaN), 820);
  EXPECT_EQ(interpolate_powder_temp_curve(Curve{{5, 790}}, kNaN), 790);
  // A NaN temperature in the curve is sorted after the numbers.
  const Curve with_nan = {{kNaN, 900}, {0, 800}, {20, 820}};
  EXPECT_DOUBLE_EQ(interpolate_powder_temp_curve(with_nan, 10), 810);
  EXPECT_DOUBLE_EQ(interpolate_powder_temp_curve(with_nan, -5), 800);
  // Past 20 the last sorted point is the NaN one, so its 900 is held.
  EXPECT_DOUBLE_EQ(interpolate_powder_temp_curve(with_nan, 30), 900);
}

}  // namespace
}  // namespace marvane::cli_api
