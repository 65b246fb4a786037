#include "engine/trajectory_sampling.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/scratch.hpp"

namespace marvane::trajectory_sampling {

namespace {

constexpr double kMinInterval = 0.1;        // m
constexpr double kRangeTolerance = 0.1;     // m, a last sample may lie this far past the range
constexpr double kMinRange = 1e-9;          // m
constexpr double kOnLine = 1e-6;            // m, |drop| within this counts as on the sight line
constexpr double kMachineEpsilon = 2.220446049250313e-16;
// Samples reserved up front at most; a longer table grows as it is filled.
constexpr std::size_t kMaxReservedSamples = std::size_t{1} << 16;

// The columns read from the points, kept per thread between calls (see
// scratch.hpp).
struct Columns {
  std::vector<double> xs, ys, zs, speeds, energies;
};

bool has_flag(const TrajectorySample& sample, SampleFlag flag) {
  return std::find(sample.flags.begin(), sample.flags.end(), flag) != sample.flags.end();
}

void mark_zero_crossings(std::vector<TrajectorySample>& samples) {
  const std::size_t n = samples.size();
  if (n < 2) {
    return;
  }
  // A sign change of the drop marks the sample after the change; a sample
  // sitting on the sight line is marked itself. Each sample keeps one mark.
  for (std::size_t k = 1; k < n; ++k) {
    const double p = samples[k - 1].drop;
    const double c = samples[k].drop;
    if ((p < -kOnLine && c >= -kOnLine) || (p > kOnLine && c <= kOnLine)) {
      samples[k].flags.push_back(SampleFlag::ZeroCrossing);
    }
  }
  for (auto& sample : samples) {
    if (std::fabs(sample.drop) <= kOnLine && !has_flag(sample, SampleFlag::ZeroCrossing)) {
      sample.flags.push_back(SampleFlag::ZeroCrossing);
    }
  }
}

void mark_mach_transitions(std::vector<TrajectorySample>& samples,
                           const std::vector<double>& transitions) {
  const std::size_t n = samples.size();
  if (n == 0) {
    return;
  }
  for (const double t : transitions) {
    // First sample at or beyond the transition, then the nearer of it and
    // its predecessor (ties to the earlier sample).
    const auto it = std::partition_point(samples.begin(), samples.end(),
                                         [t](const TrajectorySample& s) { return s.distance < t; });
    const auto lo = static_cast<std::size_t>(it - samples.begin());
    const std::size_t candidate = std::min(lo, n - 1);
    std::size_t chosen = candidate;
    if (lo > 0 &&
        std::fabs(samples[lo - 1].distance - t) <= std::fabs(samples[candidate].distance - t)) {
      chosen = lo - 1;
    }
    samples[chosen].flags.push_back(SampleFlag::MachTransition);
  }
}

void mark_apex(std::vector<TrajectorySample>& samples, double range) {
  const std::size_t n = samples.size();
  if (n <= 2) {
    return;
  }
  // The highest point above the sight line is the earliest sample of least
  // drop, and only when it rises above the first sample.
  double best = samples[0].drop;
  std::size_t apex = 0;
  for (std::size_t j = 1; j < n; ++j) {
    if (samples[j].distance > range) {
      break;
    }
    if (samples[j].drop < best) {
      best = samples[j].drop;
      apex = j;
    }
  }
  if (apex != 0) {
    samples[apex].flags.push_back(SampleFlag::Apex);
  }
}

}  // namespace

namespace {

// Where x falls on the ascending abscissae: clamped to an end, or between
// xs[lo] and xs[lo + 1] as found by bisection. One search serves every
// column sampled at the same x.
struct Bracket {
  enum Kind { First, Last, Between } kind;
  std::size_t lo;
};

Bracket locate(std::span<const double> xs, double x) {
  const std::size_t n = xs.size();
  if (x <= xs[0]) {
    return {Bracket::First, 0};
  }
  if (x >= xs[n - 1]) {
    return {Bracket::Last, n - 1};
  }
  std::size_t lo = 0;
  std::size_t hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (xs[mid] <= x) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return {Bracket::Between, lo};
}

double value_at(std::span<const double> xs, std::span<const double> ys, const Bracket& b, double x) {
  switch (b.kind) {
    case Bracket::First:
      return ys[0];
    case Bracket::Last:
      return ys[ys.size() - 1];
    case Bracket::Between:
      break;
  }
  const std::size_t lo = b.lo;
  const std::size_t hi = lo + 1;
  const double dx = xs[hi] - xs[lo];
  if (std::fabs(dx) < kMachineEpsilon) {
    return ys[lo];
  }
  return ys[lo] + (x - xs[lo]) * (ys[hi] - ys[lo]) / dx;
}

}  // namespace

double interpolate(std::span<const double> xs, std::span<const double> ys, double x) {
  if (xs.size() != ys.size() || xs.empty()) {
    return 0.0;
  }
  return value_at(xs, ys, locate(xs, x), x);
}

std::vector<TrajectorySample> sample_trajectory(const TrajectoryData& data,
                                                const SamplingReference& reference,
                                                double interval, double mass) {
  std::vector<TrajectorySample> samples;
  const double range = reference.range;
  // A non-finite interval or range has no sample grid; NaN fails every test.
  if (!(interval > 0.0) || !std::isfinite(interval) || !(range >= kMinRange) ||
      !std::isfinite(range)) {
    return samples;
  }
  interval = std::max(interval, kMinInterval);

  const std::size_t n_points = data.positions.size();
  thread_local Columns columns;
  // Plain references, not a structured binding: the lambda below captures
  // them, which clang 14 (the fuzzing build) does not allow for bindings.
  auto& xs = columns.xs;
  auto& ys = columns.ys;
  auto& zs = columns.zs;
  auto& speeds = columns.speeds;
  auto& energies = columns.energies;
  for (auto* column : {&xs, &ys, &zs, &speeds, &energies}) column->clear();
  for (const Vec3& p : data.positions) {
    xs.push_back(p.x);
    ys.push_back(p.y);
    zs.push_back(p.z);
  }
  for (const Vec3& v : data.velocities) {
    const double s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    speeds.push_back(s);
    energies.push_back(0.5 * mass * (s * s));
  }

  const double muzzle = reference.sight_line_height_at_muzzle;
  const double rise = reference.sight_line_height_at_range - muzzle;
  // The count follows from the range and the interval; only a bounded
  // number is reserved ahead, a longer table grows as it is filled.
  const double last_k = std::ceil(range / interval);
  samples.reserve(last_k < static_cast<double>(kMaxReservedSamples)
                      ? static_cast<std::size_t>(last_k) + 1
                      : kMaxReservedSamples);
  for (std::size_t k = 0; static_cast<double>(k) <= last_k; ++k) {
    // Each distance is a product, never a running sum, so no error piles up.
    const double d = interval * static_cast<double>(k);
    if (!(d <= range + kRangeTolerance)) {
      break;
    }
    TrajectorySample sample;
    sample.distance = d;
    const double sight = muzzle + d * rise / range;
    // Columns shorter or longer than the abscissa read as 0, like a
    // lookup in mismatched lists.
    if (n_points == 0) {
      sample.drop = sight;
    } else {
      const Bracket at = locate(xs, d);
      // The abscissa by an init-capture: clang 14 cannot capture a
      // structured binding by name.
      auto column = [&, &abscissa = xs](std::span<const double> ys) {
        return ys.size() == n_points ? value_at(abscissa, ys, at, d) : 0.0;
      };
      sample.drop = sight - column(ys);
      sample.wind_drift = column(zs);
      sample.velocity = column(speeds);
      sample.energy = column(energies);
      sample.time = column(data.times);
    }
    samples.push_back(std::move(sample));
  }
  for (auto* column : {&xs, &ys, &zs, &speeds, &energies}) scratch::recycle(*column);

  mark_zero_crossings(samples);
  mark_mach_transitions(samples, data.mach_transitions);
  mark_apex(samples, range);
  return samples;
}

}  // namespace marvane::trajectory_sampling
