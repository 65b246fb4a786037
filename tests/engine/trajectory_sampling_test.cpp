#include "engine/trajectory_sampling.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace marvane::trajectory_sampling {
namespace {

using Flags = std::vector<SampleFlag>;
constexpr auto Z = SampleFlag::ZeroCrossing;
constexpr auto M = SampleFlag::MachTransition;
constexpr auto A = SampleFlag::Apex;

// A path with one point every `step` metres whose heights are minus the
// given drops, so that with a level sight line at 0 the samples taken at
// the same distances have exactly those drops.
TrajectoryData path_with_drops(const std::vector<double>& drops, double step = 10.0) {
  TrajectoryData data;
  for (std::size_t i = 0; i < drops.size(); ++i) {
    const double x = step * static_cast<double>(i);
    data.times.push_back(0.01 * static_cast<double>(i));
    data.positions.push_back(Vec3{x, -drops[i], 0.001 * x});
    data.velocities.push_back(Vec3{0.0, 0.0, 800.0 - static_cast<double>(i)});
  }
  return data;
}

SamplingReference level_line(double range, double height = 0.0) {
  return SamplingReference{range, height, 0.0, 0.0, height};
}

std::vector<Flags> flags_of(const std::vector<TrajectorySample>& samples) {
  std::vector<Flags> out;
  for (const auto& s : samples) {
    out.push_back(s.flags);
  }
  return out;
}

TEST(SamplingInterpolate, PiecewiseLinearClampedAndGuarded) {
  const std::vector<double> xs{0.0, 1.0, 1.0, 3.0};
  const std::vector<double> ys{10.0, 20.0, 25.0, 45.0};
  EXPECT_EQ(interpolate(xs, ys, -1.0), 10.0);
  EXPECT_EQ(interpolate(xs, ys, 5.0), 45.0);
  EXPECT_EQ(interpolate(xs, ys, 0.5), 15.0);
  EXPECT_EQ(interpolate(xs, ys, 2.0), 35.0);
  // An interior abscissa gives its own ordinate.
  const std::vector<double> xs2{0.0, 1.0, 2.0, 3.0};
  EXPECT_EQ(interpolate(xs2, ys, 2.0), 25.0);
  // Two equal abscissae bracketing x give the lower entry's value.
  const std::vector<double> flat_x{0.0, 2.0, 2.0, 4.0};
  EXPECT_EQ(interpolate(flat_x, ys, 2.0), 25.0);
  EXPECT_EQ(interpolate(xs, std::vector<double>{1.0, 2.0}, 0.5), 0.0);
  EXPECT_EQ(interpolate(std::vector<double>{}, std::vector<double>{}, 0.5), 0.0);
}

TEST(SampleTrajectory, NoSamplesWithoutAUsableIntervalOrRange) {
  const TrajectoryData data = path_with_drops({0.0, 1.0, 2.0});
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double interval : {0.0, -1.0, nan, inf, -inf}) {
    EXPECT_TRUE(sample_trajectory(data, level_line(20.0), interval, 0.01).empty()) << interval;
  }
  for (const double range : {0.0, 5e-10, -3.0, nan, inf}) {
    EXPECT_TRUE(sample_trajectory(data, level_line(range), 10.0, 0.01).empty()) << range;
  }
}

TEST(SampleTrajectory, DistancesAreProductsOfTheInterval) {
  TrajectoryData data = path_with_drops(std::vector<double>(101, 0.5));
  struct Case {
    double range;
    double interval;
    std::size_t count;
    double last;
  };
  const Case cases[] = {
      {1000.0, 10.0, 101, 1000.0},
      {1000.05, 10.0, 101, 1000.0},  // 0.05 m past a multiple: no extra sample
      {999.95, 10.0, 101, 1000.0},   // 0.05 m short of one: still sampled
      {999.8, 10.0, 100, 990.0},     // 0.2 m short: beyond the tolerance
      {1.0, 0.05, 11, 1.0},          // interval raised to 0.1 m
  };
  for (const auto& c : cases) {
    const auto samples = sample_trajectory(data, level_line(c.range), c.interval, 0.01);
    ASSERT_EQ(samples.size(), c.count) << c.range;
    EXPECT_DOUBLE_EQ(samples.back().distance, c.last);
    for (std::size_t k = 0; k < samples.size(); ++k) {
      EXPECT_EQ(samples[k].distance, std::max(c.interval, 0.1) * static_cast<double>(k));
    }
  }
}

TEST(SampleTrajectory, ValuesInterpolatedFromThePointColumns) {
  TrajectoryData data;
  data.times = {0.0, 0.1, 0.25};
  data.positions = {{0.0, 0.0, 0.0}, {80.0, 0.04, 0.02}, {199.95, -0.1, 0.08}};
  data.velocities = {{0.0, 0.0, 800.0}, {0.0, 0.0, 780.0}, {0.0, 0.0, 750.0}};
  const double mass = 0.01;
  const auto samples = sample_trajectory(data, SamplingReference{199.95, 0.05, 0.25, 0.04, 0.05},
                                         40.0, mass);
  ASSERT_EQ(samples.size(), 6u);
  // At 40 m: halfway between the first two points.
  EXPECT_DOUBLE_EQ(samples[1].drop, 0.05 - 0.02);
  EXPECT_DOUBLE_EQ(samples[1].wind_drift, 0.01);
  EXPECT_DOUBLE_EQ(samples[1].velocity, 790.0);
  EXPECT_DOUBLE_EQ(samples[1].time, 0.05);
  // The energy column is interpolated, not recomputed from the speed.
  EXPECT_DOUBLE_EQ(samples[1].energy, 0.5 * (0.5 * mass * 800.0 * 800.0 + 0.5 * mass * 780.0 * 780.0));
  // The last sample lies 0.05 m past the last point and takes its values.
  EXPECT_EQ(samples[5].distance, 200.0);
  EXPECT_DOUBLE_EQ(samples[5].drop, 0.05 - -0.1);
  EXPECT_EQ(samples[5].wind_drift, 0.08);
  EXPECT_EQ(samples[5].velocity, 750.0);
  EXPECT_EQ(samples[5].time, 0.25);
}

TEST(SampleTrajectory, SightLineRunsFromMuzzleHeightToRangeHeight) {
  const TrajectoryData data = path_with_drops({0.0, 0.0, 0.0});
  const auto samples = sample_trajectory(data, SamplingReference{20.0, 1.0, 0.0, 0.0, 0.0}, 10.0, 0.01);
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_DOUBLE_EQ(samples[1].drop, 0.5);
  EXPECT_DOUBLE_EQ(samples[2].drop, 1.0);
}

TEST(SampleTrajectory, ZeroCrossingFlags) {
  struct Case {
    std::vector<double> drops;
    std::vector<Flags> flags;
  };
  const Case cases[] = {
      // Both rules fire on the second sample; the repeat is removed. The
      // third follows a sample inside the band and is not flagged.
      {{-0.5, -5e-7, 0.3}, {{}, {Z}, {}}},
      {{0.2, -0.3}, {{}, {Z}}},
      {{-0.2, 0.3}, {{}, {Z}}},
      {{0.2, 0.3}, {{}, {}}},
      {{-0.2, -0.3}, {{}, {}}},
      // A sample on the sight line is flagged itself; so is the start.
      {{0.0, 0.2, 0.3}, {{Z}, {}, {}}},
  };
  for (const auto& c : cases) {
    const double range = 10.0 * static_cast<double>(c.drops.size() - 1);
    const auto samples = sample_trajectory(path_with_drops(c.drops), level_line(range), 10.0, 0.01);
    // Only the zero-crossing flags are compared (an apex may be added).
    std::vector<Flags> zero_flags;
    for (const auto& f : flags_of(samples)) {
      Flags z;
      for (const auto flag : f) {
        if (flag == Z) z.push_back(flag);
      }
      zero_flags.push_back(z);
    }
    EXPECT_EQ(zero_flags, c.flags) << c.drops[0] << ", " << c.drops[1];
  }
}

TEST(SampleTrajectory, SingleSampleGetsMachMarksButNoZeroCrossing) {
  TrajectoryData data = path_with_drops({0.0, 0.0});
  data.positions[1].x = 5.0;
  data.mach_transitions = {0.0, 0.0};
  const auto samples = sample_trajectory(data, level_line(5.0), 10.0, 0.01);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].drop, 0.0);
  EXPECT_EQ(samples[0].flags, (Flags{M, M}));
}

TEST(SampleTrajectory, MachTransitionGoesToTheNearestSampleTiesEarlier) {
  TrajectoryData data = path_with_drops(std::vector<double>(21, 1.0));
  data.mach_transitions = {105.0, 106.0, -50.0, 5000.0, 104.0};
  const auto samples = sample_trajectory(data, level_line(200.0), 10.0, 0.01);
  ASSERT_EQ(samples.size(), 21u);
  EXPECT_EQ(samples[10].flags, (Flags{M, M}));  // 105 (tie) and 104
  EXPECT_EQ(samples[11].flags, (Flags{M}));     // 106
  EXPECT_EQ(samples[0].flags, (Flags{M}));      // before the first sample
  EXPECT_EQ(samples[20].flags, (Flags{M}));     // beyond the last
}

TEST(SampleTrajectory, ApexIsTheEarliestLeastDropBelowTheStart) {
  struct Case {
    std::vector<double> drops;
    int apex;  // -1: none
  };
  const Case cases[] = {
      {{0.05, -0.1}, -1},                     // two samples only
      {{0.05, 0.1, 0.2, 0.3}, -1},            // drop only grows
      {{0.05, 0.0, -0.1, -0.2, -0.2, 0.1}, 3},  // equal least drops: the first
      {{0.05, -0.1, 0.0, 0.2}, 1},
  };
  for (const auto& c : cases) {
    const double range = 10.0 * static_cast<double>(c.drops.size() - 1);
    const auto samples = sample_trajectory(path_with_drops(c.drops), level_line(range), 10.0, 0.01);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const bool has_apex =
          std::find(samples[i].flags.begin(), samples[i].flags.end(), A) != samples[i].flags.end();
      EXPECT_EQ(has_apex, static_cast<int>(i) == c.apex) << "sample " << i;
    }
  }
}

TEST(SampleTrajectory, FlagsKeepTheirOrder) {
  TrajectoryData data = path_with_drops({0.05, -0.1, 0.0, 0.1});
  data.mach_transitions = {20.0, 19.0};
  const auto samples = sample_trajectory(data, level_line(30.0), 10.0, 0.01);
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_EQ(samples[1].flags, (Flags{Z, A}));
  EXPECT_EQ(samples[2].flags, (Flags{Z, M, M}));

  // One sample with all three kinds: zero crossing, Mach marks, apex.
  TrajectoryData all = path_with_drops({0.05, 0.0, 0.1});
  all.positions[1].y = 1e-7;  // drop -1e-7: on the line and the least drop
  all.mach_transitions = {10.0, 12.0};
  const auto mixed = sample_trajectory(all, level_line(20.0), 10.0, 0.01);
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(mixed[1].flags, (Flags{Z, M, M, A}));
}

}  // namespace
}  // namespace marvane::trajectory_sampling
