#include "engine/monte_carlo.hpp"

#include "engine/trajectory_solver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace marvane {
namespace {

using cli_api::run_monte_carlo_with_solver;
using cli_api::run_monte_carlo_with_wind;
using cli_api::ShotSolver;

// A stand-in solver whose paths are straight lines, so every offset can be
// worked out by hand: the shot flies muzzle_velocity metres downrange,
// falling 8 m per 800 m at 800 m/s (less when faster) and drifting with the
// wind. It logs every call.
struct LineRange {
  struct Call {
    BallisticInputs shot;
    double wind_speed;
    double wind_direction;
    StationConditions station;
    double max_range;
  };
  std::vector<Call> calls;
  std::function<bool(std::size_t call)> fails = [](std::size_t) { return false; };
  // Calls whose flight overflows: infinite range and impact velocity.
  std::function<bool(std::size_t call)> overflows = [](std::size_t) { return false; };
  bool single_point_runs = false;

  static double height(double x, double mv) { return -x * 8.0 / mv; }
  static double drift(double x, double wind) { return wind * x / 100.0; }

  ShotSolver solver() {
    return [this](BallisticInputs shot, double ws, double wd, const StationConditions& st,
                  double max_range) -> Result<TrajectoryResult, MarvaneError> {
      calls.push_back({shot, ws, wd, st, max_range});
      if (fails(calls.size() - 1)) return make_err(MarvaneError("run failed"));
      const double mv = shot.muzzle_velocity;
      TrajectoryResult r;
      const bool one = single_point_runs && calls.size() > 1;
      for (double x = 0.0;; x += 50.0) {
        const double xe = std::min(x, mv);
        TrajectoryPoint p;
        p.position = {xe, height(xe, mv), drift(xe, ws)};
        p.velocity = mv / 2.0;
        r.points.push_back(p);
        if (xe >= mv || one) break;
      }
      r.max_range = r.points.back().position.x;
      r.impact_velocity = r.points.back().velocity;
      if (overflows(calls.size() - 1)) r.max_range = r.impact_velocity = HUGE_VAL;
      return r;
    };
  }
};

BallisticInputs line_shot() {
  BallisticInputs in;
  in.muzzle_velocity = 800.0;
  return in;
}

bool is_miss(const Vec3& v) { return v.x == 0.0 && v.y == -1e9 && v.z == 0.0; }

TEST(MonteCarlo, RunsShortOfAGivenTargetAreMisses) {
  LineRange range;
  MonteCarloParams params;
  params.target_distance = 790.0;
  params.num_simulations = 300;
  params.velocity_std = 10.0;
  auto r = run_monte_carlo_with_solver(range.solver(), line_shot(), params, 2.0, 0.0, 1);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(r->ranges.size(), 300u);
  ASSERT_EQ(range.calls.size(), 301u);
  std::size_t misses = 0;
  for (std::size_t i = 0; i < 300; ++i) {
    const double mv = range.calls[i + 1].shot.muzzle_velocity;
    EXPECT_EQ(r->ranges[i], mv);
    EXPECT_EQ(r->impact_velocities[i], mv / 2.0);
    if (mv < 790.0) {
      ++misses;
      EXPECT_TRUE(is_miss(r->impact_positions[i]));
    } else {
      EXPECT_NEAR(r->impact_positions[i].y,
                  LineRange::height(790.0, mv) - LineRange::height(790.0, 800.0), 1e-9);
      EXPECT_EQ(r->impact_positions[i].x, 0.0);
    }
  }
  EXPECT_GT(misses, 0u);
  EXPECT_LT(misses, 300u);
  EXPECT_LT(r->hit_probability(1e9), 1.0);
}

TEST(MonteCarlo, WithoutTargetOnlyRunsJustShortAreCarriedToTheBaselineRange) {
  // The evaluation distance is the baseline's own range (800 m); about half
  // of the runs end short of it. Those within 5 % of it (40 m) are compared
  // there along their last segment; those further short are misses, not
  // carried over a stretch they never flew.
  LineRange range;
  MonteCarloParams params;
  params.num_simulations = 400;
  params.velocity_std = 40.0;
  auto r = run_monte_carlo_with_solver(range.solver(), line_shot(), params, 0.0, 0.0, 1);
  ASSERT_TRUE(r.ok()) << r.error().message;
  std::size_t carried = 0;
  std::size_t missed = 0;
  for (std::size_t i = 0; i < r->impact_positions.size(); ++i) {
    const double mv = range.calls[i + 1].shot.muzzle_velocity;
    EXPECT_EQ(r->ranges[i], mv);
    if (mv < 760.0) {
      ++missed;
      EXPECT_TRUE(is_miss(r->impact_positions[i])) << mv;
      continue;
    }
    if (mv < 800.0) ++carried;
    EXPECT_FALSE(is_miss(r->impact_positions[i])) << mv;
    EXPECT_NEAR(r->impact_positions[i].y,
                LineRange::height(800.0, mv) - LineRange::height(800.0, 800.0), 1e-6);
  }
  EXPECT_GT(carried, 50u);
  EXPECT_GT(missed, 20u);
  EXPECT_LT(r->hit_probability(1.0), 1.0);

  // Exactly 5 % short is still carried; a hair more is a miss. The baseline
  // flies 800 m, the one run as far as the velocity set here.
  for (const auto& [mv, miss] : {std::pair{760.0, false}, std::pair{759.999, true}}) {
    LineRange one;
    const ShotSolver line = one.solver();
    const ShotSolver run_at_mv = [&, mv = mv](BallisticInputs shot, double ws, double wd,
                                              const StationConditions& st, double limit) {
      if (!one.calls.empty()) shot.muzzle_velocity = mv;
      return line(std::move(shot), ws, wd, st, limit);
    };
    MonteCarloParams single_run;
    single_run.num_simulations = 1;
    auto single = run_monte_carlo_with_solver(run_at_mv, line_shot(), single_run, 0.0, 0.0, 1);
    ASSERT_TRUE(single.ok());
    EXPECT_EQ(is_miss(single->impact_positions[0]), miss) << mv;
  }
}

TEST(MonteCarlo, AShortRunWithoutASegmentToExtendIsAMiss) {
  LineRange range;
  range.single_point_runs = true;
  MonteCarloParams params;
  params.num_simulations = 2;
  auto r = run_monte_carlo_with_solver(range.solver(), line_shot(), params, 0.0, 0.0, 1);
  ASSERT_TRUE(r.ok());
  for (const Vec3& p : r->impact_positions) EXPECT_TRUE(is_miss(p));
  EXPECT_EQ(r->ranges, (std::vector<double>{0.0, 0.0}));
}

TEST(MonteCarlo, StationAndRangeLimitComeFromTheInputs) {
  struct Case {
    double humidity;
    double expected_humidity;
    std::optional<double> target;
    double inputs_target;
    double expected_limit;
  };
  const Case cases[] = {
      {0.5, 50.0, 300.0, 100.0, 2000.0},          {1.7, 100.0, 1500.0, 100.0, 3000.0},
      {-0.2, 0.0, std::nullopt, 1200.0, 2400.0},  {0.25, 25.0, NAN, 100.0, 2000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected_limit);
    LineRange range;
    BallisticInputs in = line_shot();
    in.humidity = c.humidity;
    in.temperature = -5.0;
    in.pressure = 900.0;
    in.altitude = 1200.0;
    in.target_distance = c.inputs_target;
    MonteCarloParams params;
    params.target_distance = c.target;
    params.num_simulations = 1;
    ASSERT_TRUE(run_monte_carlo_with_solver(range.solver(), in, params, 0.0, 0.0, 1).ok());
    ASSERT_EQ(range.calls.size(), 2u);
    for (const auto& call : range.calls) {
      EXPECT_EQ(call.max_range, c.expected_limit);
      EXPECT_EQ(call.station.humidity, c.expected_humidity);
      EXPECT_EQ(call.station.temperature, -5.0);
      EXPECT_EQ(call.station.pressure, 900.0);
      EXPECT_EQ(call.station.altitude, 1200.0);
    }
  }
}

TEST(MonteCarlo, ZeroSpreadsRepeatTheMeansWithTheirFloors) {
  LineRange range;
  BallisticInputs in = line_shot();
  in.bc_value = 0.004;  // floored at 0.01 in the runs
  in.muzzle_angle = 0.002;
  in.azimuth_angle = -0.001;
  MonteCarloParams params;
  params.num_simulations = 3;
  auto r = run_monte_carlo_with_solver(range.solver(), in, params, -3.0, 0.7, 1);
  ASSERT_TRUE(r.ok());
  // A negative wind is its size blowing from the other side, for the
  // baseline and the runs alike.
  const double opposite = 0.7 + std::numbers::pi;
  EXPECT_EQ(range.calls[0].wind_speed, 3.0);
  EXPECT_EQ(range.calls[0].wind_direction, opposite);
  EXPECT_EQ(range.calls[0].shot.bc_value, 0.004);
  for (std::size_t i = 1; i < range.calls.size(); ++i) {
    const auto& call = range.calls[i];
    EXPECT_EQ(call.shot.muzzle_velocity, 800.0);
    EXPECT_EQ(call.shot.muzzle_angle, 0.002);
    EXPECT_EQ(call.shot.azimuth_angle, -0.001);
    EXPECT_EQ(call.shot.bc_value, 0.01);
    EXPECT_EQ(call.wind_speed, 3.0);
    EXPECT_EQ(call.wind_direction, opposite);
  }
  for (const Vec3& offset : r->impact_positions) EXPECT_EQ(offset.z, 0.0);

  LineRange slow;
  BallisticInputs stopped = line_shot();
  stopped.muzzle_velocity = -5.0;
  params.num_simulations = 1;
  auto s = run_monte_carlo_with_solver(slow.solver(), stopped, params, 0.0, 0.0, 1);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(slow.calls[1].shot.muzzle_velocity, 0.0);
}

TEST(MonteCarlo, SpreadsAreCheckedInOrderAfterTheBaseline) {
  const std::string bad = "variation parameter is non-finite in (log)normal distribution";
  struct Case {
    std::function<void(MonteCarloParams&)> spoil;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](MonteCarloParams& p) { p.velocity_std = NAN; }, "Invalid velocity distribution: " + bad},
      {[](MonteCarloParams& p) { p.angle_std = INFINITY; }, "Invalid angle distribution: " + bad},
      {[](MonteCarloParams& p) { p.bc_std = -INFINITY; }, "Invalid BC distribution: " + bad},
      {[](MonteCarloParams& p) { p.wind_speed_std = NAN; },
       "Invalid wind speed distribution: " + bad},
      {[](MonteCarloParams& p) { p.azimuth_std = NAN; }, "Invalid azimuth distribution: " + bad},
      // Several bad spreads: the first in the order velocity, angle, BC,
      // wind speed, azimuth is reported.
      {[](MonteCarloParams& p) {
         p.azimuth_std = NAN;
         p.bc_std = NAN;
       },
       "Invalid BC distribution: " + bad},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    LineRange range;
    MonteCarloParams params;
    params.num_simulations = 5;
    c.spoil(params);
    auto r = run_monte_carlo_with_solver(range.solver(), line_shot(), params, 0.0, 0.0, 1);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(range.calls.size(), 1u);  // the baseline only

    // A failing baseline is reported before any spread is looked at.
    LineRange broken;
    broken.fails = [](std::size_t) { return true; };
    auto b = run_monte_carlo_with_solver(broken.solver(), line_shot(), params, 0.0, 0.0, 1);
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error().message, "run failed");
  }

  // A negative spread acts like its size.
  LineRange range;
  MonteCarloParams params;
  params.num_simulations = 5;
  params.velocity_std = -1.0;
  EXPECT_TRUE(run_monte_carlo_with_solver(range.solver(), line_shot(), params, 0.0, 0.0, 1).ok());
}

TEST(MonteCarlo, FailedRunsLeaveNoEntry) {
  MonteCarloParams params;
  params.num_simulations = 0;
  LineRange none;
  auto zero = run_monte_carlo_with_solver(none.solver(), line_shot(), params, 0.0, 0.0, 1);
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().message, "No successful simulations");
  EXPECT_EQ(none.calls.size(), 1u);

  params.num_simulations = 10;
  LineRange every_other;
  every_other.fails = [](std::size_t call) { return call > 0 && call % 2 == 0; };
  auto half = run_monte_carlo_with_solver(every_other.solver(), line_shot(), params, 0.0, 0.0, 1);
  ASSERT_TRUE(half.ok());
  EXPECT_EQ(half->ranges.size(), 5u);
  EXPECT_EQ(half->impact_velocities.size(), 5u);
  EXPECT_EQ(half->impact_positions.size(), 5u);

  // A run whose flight overflowed failed as surely as one that erred.
  LineRange overflowing;
  overflowing.overflows = [](std::size_t call) { return call > 0 && call % 2 == 1; };
  auto finite = run_monte_carlo_with_solver(overflowing.solver(), line_shot(), params, 0.0, 0.0, 1);
  ASSERT_TRUE(finite.ok());
  EXPECT_EQ(finite->ranges.size(), 5u);
  for (const double v : finite->impact_velocities) EXPECT_TRUE(std::isfinite(v));

  LineRange all_runs;
  all_runs.fails = [](std::size_t call) { return call > 0; };
  auto lost = run_monte_carlo_with_solver(all_runs.solver(), line_shot(), params, 0.0, 0.0, 1);
  ASSERT_FALSE(lost.ok());
  EXPECT_EQ(lost.error().message, "No successful simulations");
  EXPECT_EQ(all_runs.calls.size(), 11u);
}

TEST(MonteCarlo, WorkersShareTheRunsAndEachDrawsItsOwnValues) {
  // A solver without state, safe to call from several threads at once: the
  // path flies as far as its drawn velocity, and slow draws fail. It notes
  // the threads and the velocities it was called with.
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<double> velocities;
  const ShotSolver solver = [&](BallisticInputs shot, double, double, const StationConditions&,
                                double) -> Result<TrajectoryResult, MarvaneError> {
    {
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
      velocities.push_back(shot.muzzle_velocity);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (shot.muzzle_velocity < 790.0) return make_err(MarvaneError("run failed"));
    TrajectoryResult r;
    r.points = {TrajectoryPoint{}, TrajectoryPoint{1.0, {shot.muzzle_velocity, 0.0, 0.0}, 1.0, 1.0}};
    r.max_range = shot.muzzle_velocity;
    r.impact_velocity = shot.muzzle_velocity / 2.0;
    return r;
  };
  MonteCarloParams params;
  params.target_distance = 500.0;
  params.num_simulations = 200;
  params.velocity_std = 10.0;
  auto r = run_monte_carlo_with_solver(solver, line_shot(), params, 0.0, 0.0, 4);
  ASSERT_TRUE(r.ok()) << r.error().message;

  EXPECT_GT(threads.size(), 1u);
  EXPECT_LE(threads.size(), 4u);
  ASSERT_EQ(velocities.size(), 201u);  // the baseline and every run
  // Generators seeded apart never repeat each other's draws.
  EXPECT_EQ(std::set<double>(velocities.begin() + 1, velocities.end()).size(), 200u);
  const auto kept = static_cast<std::size_t>(
      std::count_if(velocities.begin() + 1, velocities.end(), [](double v) { return v >= 790.0; }));
  ASSERT_EQ(r->ranges.size(), kept);
  ASSERT_EQ(r->impact_velocities.size(), kept);
  ASSERT_EQ(r->impact_positions.size(), kept);
  // The three lists stay paired entry by entry.
  for (std::size_t i = 0; i < kept; ++i) {
    EXPECT_EQ(r->impact_velocities[i], r->ranges[i] / 2.0);
    EXPECT_GE(r->ranges[i], 790.0);
  }
}

TEST(MonteCarlo, HitProbabilityCountsStrictlyInside) {
  MonteCarloResults r;
  EXPECT_EQ(r.hit_probability(1.0), 0.0);
  r.impact_positions = {{0.0, 0.0, 0.0}, {0.0, 0.3, 0.4}, {0.0, -1e9, 0.0}, {0.0, NAN, 0.0}};
  struct Case {
    double radius;
    double share;
  };
  const Case cases[] = {{0.0, 0.0}, {1e-12, 0.25}, {0.5, 0.25}, {0.5000001, 0.5},
                        {1e9, 0.5}, {INFINITY, 0.75}, {NAN, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    EXPECT_EQ(r.hit_probability(c.radius), c.share);
  }
}

// The dispersion command's shot: 1.5 m above level ground, flat.
BallisticInputs field_shot() {
  BallisticInputs in;
  in.bc_value = 0.45;
  in.muzzle_velocity = 823.0;
  in.bullet_mass = 168.0 * 6.479891e-5;
  in.bullet_diameter = 0.308 * 0.0254;
  in.bore_height = 1.5;
  in.ground_threshold = 0.0;
  return in;
}

TEST(MonteCarloSolve, ZeroSpreadsRepeatTheBaselineOnEveryThread) {
  MonteCarloParams params;
  params.target_distance = 300.0;
  params.num_simulations = 8;
  for (const std::size_t threads : {1u, 4u}) {
    auto r = run_monte_carlo_with_wind(field_shot(), params, 4.0, 1.2, threads);
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_EQ(r->impact_positions.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(r->impact_positions[i].y, 0.0);
      EXPECT_EQ(r->impact_positions[i].z, 0.0);
      EXPECT_EQ(r->ranges[i], r->ranges[0]);
    }
    EXPECT_GT(r->ranges[0], 300.0);
    EXPECT_EQ(r->hit_probability(0.0), 0.0);
    EXPECT_EQ(r->hit_probability(0.1), 1.0);
  }
}

TEST(MonteCarloSolve, ANegativeWindIsTheSameWindFromTheOtherSide) {
  // A rifle with no dispersion in a negative crosswind hits every shot, and
  // flies exactly as in the same wind typed with its size and the opposite
  // direction.
  MonteCarloParams params;
  params.target_distance = 300.0;
  params.num_simulations = 6;
  auto negative = run_monte_carlo_with_wind(field_shot(), params, -4.47, std::numbers::pi / 2.0, 2);
  auto opposite = run_monte_carlo_with_wind(field_shot(), params, 4.47, std::numbers::pi / 2.0 + std::numbers::pi, 1);
  ASSERT_TRUE(negative.ok()) << negative.error().message;
  ASSERT_TRUE(opposite.ok()) << opposite.error().message;
  EXPECT_EQ(negative->hit_probability(0.01), 1.0);
  EXPECT_EQ(negative->ranges, opposite->ranges);
  EXPECT_EQ(negative->impact_velocities, opposite->impact_velocities);
}

TEST(MonteCarloSolve, WithoutTargetOnlyRunsFarShortAreMisses) {
  // The shot comes down to the ground a few hundred metres out; without a
  // target every run is compared where the baseline landed. Runs landing
  // within 5 % of that range are carried there; runs landing further short
  // are misses.
  TrajectorySolver baseline(field_shot(), 2.0, 1.5, StationConditions{15.0, 1013.25, 50.0, 0.0});
  baseline.max_range = 2000.0;
  auto base = baseline.solve();
  ASSERT_TRUE(base.ok());
  const double landed = base->max_range;
  ASSERT_LT(landed, 1000.0);

  MonteCarloParams params;
  params.num_simulations = 60;
  params.velocity_std = 3.0;
  params.angle_std = 0.0005;
  params.bc_std = 0.01;
  params.wind_speed_std = 1.0;
  params.azimuth_std = 0.00025;
  auto r = run_monte_carlo_with_wind(field_shot(), params, 2.0, 1.5);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(r->impact_positions.size(), 60u);
  bool any_offset = false;
  for (std::size_t i = 0; i < 60; ++i) {
    const Vec3& p = r->impact_positions[i];
    if (r->ranges[i] < 0.95 * landed) {
      EXPECT_TRUE(is_miss(p)) << r->ranges[i];
      continue;
    }
    EXPECT_FALSE(is_miss(p)) << r->ranges[i];
    EXPECT_LT(std::abs(p.y), 3.0);
    EXPECT_LT(std::abs(p.z), 3.0);
    any_offset = any_offset || p.y != 0.0;
  }
  EXPECT_TRUE(any_offset);
}

}  // namespace
}  // namespace marvane
