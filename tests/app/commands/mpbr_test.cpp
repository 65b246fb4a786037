#include "app/commands/mpbr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace marvane {
namespace {

// Samples of a path given by its height above the line of sight h(x) (m),
// every metre out to `end`.
template <typename Height>
std::vector<TrajectorySample> path(double end, Height h) {
  std::vector<TrajectorySample> samples;
  for (double x = 0; x <= end; x += 1.0) {
    TrajectorySample s;
    s.distance = x;
    s.drop = -h(x);
    s.velocity = 1000.0 - x;
    s.energy = 4000.0 - x;
    samples.push_back(s);
  }
  return samples;
}

// Starts 5 cm below the line, rises through it near 20 m, tops out near
// 100 m at 10 cm, falls back through it near 180 m.
double arc(double x) { return 0.1 - 0.15 * (x - 100.0) * (x - 100.0) / 10000.0 * (x < 100 ? 1.0 : 1.875); }

TEST(Mpbr, MaxOrdinateAboveTheLineElseTheDeepestDrop) {
  const MaxOrdinate top = max_ordinate(path(300, arc));
  EXPECT_NEAR(top.height, 0.1, 1e-12);
  EXPECT_EQ(top.distance, 100.0);
  // Never above the line by 1 mm: the greatest drop and where it is.
  const MaxOrdinate low = max_ordinate(path(10, [](double x) { return -0.01 * x; }));
  EXPECT_NEAR(low.height, 0.1, 1e-12);
  EXPECT_EQ(low.distance, 10.0);
  const MaxOrdinate none = max_ordinate({});
  EXPECT_EQ(none.height, 0.0);
  EXPECT_EQ(none.distance, 0.0);
}

TEST(Mpbr, SearchBisectsTowardsTheRadius) {
  // Ordinate grows with the zero distance: 1 mm per metre.
  int calls = 0;
  const OptimalZero found = search_optimal_zero(
      [&calls](double zero) -> std::optional<MaxOrdinate> {
        ++calls;
        return MaxOrdinate{zero * 0.001, zero / 2};
      },
      0.1016, 45.72, 1828.8);
  EXPECT_NEAR(found.zero_distance, 101.6, 1.0);
  EXPECT_LT(std::fabs(found.ordinate.height - 0.1016), 0.001);
  EXPECT_DOUBLE_EQ(found.ordinate.distance, found.zero_distance / 2);
  EXPECT_LT(calls, 60);

  struct Case {
    const char* what;
    ZeroEvaluation evaluate;
    double zero;  // expected, within 1e-9
  };
  const Case cases[] = {
      // Always too low: lo rises 60 times, the zero ends just under hi.
      {"low", [](double z) { return std::optional<MaxOrdinate>(MaxOrdinate{0.0, z}); }, 2000.0},
      // Always too high: just above lo.
      {"high", [](double z) { return std::optional<MaxOrdinate>(MaxOrdinate{1.0, z}); }, 50.0},
      {"NaN", [](double z) { return std::optional<MaxOrdinate>(MaxOrdinate{std::nan(""), z}); }, 2000.0},
      // Nothing succeeds: zeros.
      {"failing", [](double) { return std::optional<MaxOrdinate>(); }, 0.0},
  };
  for (const Case& c : cases) {
    const OptimalZero z = search_optimal_zero(c.evaluate, 0.04, 50.0, 2000.0);
    EXPECT_NEAR(z.zero_distance, c.zero, 1e-9) << c.what;
  }
  // Failures move the zero closer.
  const OptimalZero near_only = search_optimal_zero(
      [](double z) { return z > 300 ? std::optional<MaxOrdinate>() : std::optional<MaxOrdinate>({0.0, z}); }, 0.04,
      50.0, 2000.0);
  EXPECT_NEAR(near_only.zero_distance, 300.0, 1e-6);
}

TEST(Mpbr, CrossingsOfTheLineOfSight) {
  const auto samples = path(400, arc);
  const MpbrCrossings c = analyse_crossings(samples, 0.1);
  // Rises through the line where arc(x) = 0 before 100 m, falls through it after.
  const double near = 100.0 - std::sqrt(0.1 * 10000.0 / 0.15);
  const double far = 100.0 + std::sqrt(0.1 * 10000.0 / (0.15 * 1.875));
  const double mpbr = 100.0 + std::sqrt(0.2 * 10000.0 / (0.15 * 1.875));
  EXPECT_NEAR(c.near_zero, near, 0.05);
  EXPECT_NEAR(c.far_zero, far, 0.05);
  EXPECT_NEAR(c.mpbr, mpbr, 0.05);
  // Velocity and energy of the first sample past the MPBR.
  EXPECT_EQ(c.impact_velocity, 1000.0 - std::ceil(mpbr));
  EXPECT_EQ(c.impact_energy, 4000.0 - std::ceil(mpbr));

  // A path that never falls the radius below the line: no MPBR, no impact.
  const MpbrCrossings shallow = analyse_crossings(samples, 10.0);
  EXPECT_NEAR(shallow.far_zero, far, 0.05);
  EXPECT_EQ(shallow.mpbr, 0.0);
  EXPECT_EQ(shallow.impact_velocity, 0.0);
  EXPECT_EQ(shallow.impact_energy, 0.0);

  // A crossing within the first 5 m is not the near zero; the next one is.
  const auto early = path(400, [](double x) { return x < 4 ? x - 2.0 : (x < 8 ? -1.0 : arc(x)); });
  EXPECT_NEAR(analyse_crossings(early, 0.1).near_zero, near, 0.05);

  // Fewer than two samples: nothing found.
  const MpbrCrossings single = analyse_crossings({samples.front()}, 0.1);
  EXPECT_EQ(single.near_zero, 0.0);
  EXPECT_EQ(single.mpbr, 0.0);
}

}  // namespace
}  // namespace marvane
