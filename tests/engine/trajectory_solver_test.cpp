/*
 * Pins down the trajectory solver's observable behaviour: a reference shot at standard station
 * conditions fixes the end state, and the adaptive, fixed-step RK4 and Euler integrators are
 * checked against it and against each other. Each test builds inputs with reference_shot,
 * constructs a TrajectorySolver from inputs, wind speed, wind direction and station conditions,
 * adjusts public members such as max_range, time_step or stop_distance, and calls solve; solve_ok
 * unwraps the result and records a failure if it carries an error. Further tests cover each way a
 * run ends, repeated solves on one solver, air remembered between solves compared against fresh
 * threads, sampled output, the powder model applied at construction, and the interpolating lookups
 * position_at_range and point_at_range.
 */
#include "engine/trajectory_solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace marvane {
namespace {

// Used as the ground threshold so that the ground never ends a run.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Temperature, pressure, humidity and altitude in that order, as the constructor test near the end
// confirms field by field.
const StationConditions kStandard{15.0, 1013.25, 50.0, 0.0};

// Mapped onto two input flags: Adaptive sets both, Rk4 sets only use_rk4, Euler sets neither.
enum class Integrator { Adaptive, Rk4, Euler };

BallisticInputs reference_shot(Integrator integrator = Integrator::Adaptive) {
  BallisticInputs in;  // G1, BC 0.5, 800 m/s, 10 g, 7.62 mm, bore 0, angle 0
  // With no ground, only the range limit, the time cap, a stop distance or a non-finite state can
  // end the run.
  in.ground_threshold = -kInf;
  in.use_rk4 = integrator != Integrator::Euler;
  in.use_adaptive = integrator == Integrator::Adaptive;
  return in;
}

// On an error the message is reported and a default result is returned, so the calling test keeps
// running with the failure already recorded.
TrajectoryResult solve_ok(const TrajectorySolver& solver) {
  auto result = solver.solve();
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
  return result.ok() ? std::move(result).value() : TrajectoryResult{};
}

// The adaptive run ends on 1000 m to within 1e-9, so it interpolates onto the range limit rather
// than stopping at its last step.
TEST(TrajectorySolver, ReferenceShotAt1000Metres) {
  TrajectorySolver solver(reference_shot(), 0.0, 0.0, kStandard);
  const TrajectoryResult result = solve_ok(solver);
  const TrajectoryPoint& end = result.points.back();
  EXPECT_NEAR(end.position.x, 1000.0, 1e-9);
  EXPECT_NEAR(end.position.y, -14.418, 0.005);
  EXPECT_NEAR(end.velocity, 346.15, 0.1);
  EXPECT_NEAR(end.time, 1.9545, 0.0005);
  EXPECT_EQ(end.position.z, 0.0);
  // The summary fields are copied from the last stored point, not computed separately.
  EXPECT_EQ(result.max_range, end.position.x);
  EXPECT_EQ(result.time_of_flight, end.time);
  EXPECT_EQ(result.impact_velocity, end.velocity);
  EXPECT_EQ(result.impact_energy, end.energy);
  // Energy is half the 0.01 kg mass times speed squared: at 346.15 m/s that is 0.005 × 119,820 ≈
  // 599 J.
  EXPECT_DOUBLE_EQ(end.energy, 0.5 * 0.01 * end.velocity * end.velocity);
  // A level launch from height 0 only falls, so the highest point is the start.
  EXPECT_EQ(result.max_height, 0.0);
  EXPECT_EQ(result.end, TrajectoryEnd::RangeLimit);
  EXPECT_FALSE(result.sampled_points);
  // With the feature flags left at their defaults, none of the optional outputs is produced.
  EXPECT_FALSE(result.min_pitch_damping);
  EXPECT_FALSE(result.angular_motion);
  EXPECT_FALSE(result.aerodynamic_jump);

  // Fixed-step Runge-Kutta 4 at a small step lands within a millimetre.
  TrajectorySolver rk4(reference_shot(Integrator::Rk4), 0.0, 0.0, kStandard);
  // Five times finer than the default 0.001 s checked in the constructor test, so fixed-step error
  // stays small.
  rk4.time_step = 0.0002;
  const TrajectoryResult fixed = solve_ok(rk4);
  // 999 m rather than 1000 m because the fixed-step run stops short of the limit and has no point
  // to interpolate at 1000 m.
  for (const double d : {100.0, 500.0, 999.0}) {
    EXPECT_NEAR(fixed.position_at_range(d)->y, result.position_at_range(d)->y, 1e-3) << d;
  }
  // Euler is first order, yet at this step still within a few centimetres.
  TrajectorySolver euler(reference_shot(Integrator::Euler), 0.0, 0.0, kStandard);
  euler.time_step = 0.0002;
  EXPECT_NEAR(solve_ok(euler).position_at_range(999.0)->y, result.position_at_range(999.0)->y, 0.05);
}

// Every integrator must store the exact muzzle state first, even with wind, and then strictly
// increasing times.
TEST(TrajectorySolver, PointsStartAtTheMuzzleAndTimeIncreases) {
  for (const auto integrator : {Integrator::Adaptive, Integrator::Rk4, Integrator::Euler}) {
    BallisticInputs in = reference_shot(integrator);
    in.bore_height = 1.2;
    in.muzzle_angle = 0.002;
    TrajectorySolver solver(in, 3.0, 1.0, kStandard);
    solver.max_range = 300.0;
    const TrajectoryResult result = solve_ok(solver);
    const TrajectoryPoint& first = result.points.front();
    EXPECT_EQ(first.time, 0.0);
    EXPECT_EQ(first.position.x, 0.0);
    EXPECT_EQ(first.position.y, 1.2);
    EXPECT_EQ(first.position.z, 0.0);
    // The bore height of 1.2 m only lifts the start; the speed is the unmodified launch speed.
    EXPECT_DOUBLE_EQ(first.velocity, 800.0);
    EXPECT_DOUBLE_EQ(first.energy, 0.5 * 0.01 * 800.0 * 800.0);
    double highest = -kInf;
    for (std::size_t i = 1; i < result.points.size(); ++i) {
      EXPECT_GT(result.points[i].time, result.points[i - 1].time);
      highest = std::max(highest, result.points[i].position.y);
    }
    // The maximum height counts the start as well as every later point.
    EXPECT_EQ(result.max_height, std::max(highest, 1.2));
    // The 0.002 rad upward angle makes the bullet climb above the bore before it falls.
    EXPECT_GT(result.max_height, 1.2);
  }
}

// The adaptive integrator and the two fixed-step ones report an empty run with different wording,
// and the tests hold each to its own.
TEST(TrajectorySolver, FailuresNameTheIntegrator) {
  struct Case {
    Integrator integrator;
    const char* message;
  };
  const Case cases[] = {
      {Integrator::Adaptive, "No trajectory points calculated"},
      {Integrator::Rk4, "No trajectory points generated"},
      {Integrator::Euler, "No trajectory points generated"},
  };
  for (const auto& c : cases) {
    // A range limit of zero, below zero or NaN leaves no step to take, so no points are stored and
    // solve fails.
    for (const double range : {0.0, -5.0, std::nan("")}) {
      TrajectorySolver solver(reference_shot(c.integrator), 0.0, 0.0, kStandard);
      solver.max_range = range;
      const auto result = solver.solve();
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().message, c.message);
    }
    // Starting at the ground threshold (the test stops at equality), or
    // from a height that is not a number.
    for (const double bore : {-100.0, std::nan("")}) {
      BallisticInputs in = reference_shot(c.integrator);
      // With the threshold equal to the bore height the start point already counts as grounded, so
      // nothing is stored.
      in.ground_threshold = -100.0;
      in.bore_height = bore;
      const auto result = TrajectorySolver(in, 0.0, 0.0, kStandard).solve();
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().message, c.message);
    }
  }
}

// Both fixed-step integrators reject a step that is zero, negative, NaN or infinite with the same
// message before stepping.
TEST(TrajectorySolver, FixedStepMustAdvanceTime) {
  for (const auto integrator : {Integrator::Rk4, Integrator::Euler}) {
    for (const double step : {0.0, -0.001, std::nan(""), kInf}) {
      TrajectorySolver solver(reference_shot(integrator), 0.0, 0.0, kStandard);
      solver.time_step = step;
      const auto result = solver.solve();
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().message, "Time step must be a positive finite number");
    }
  }
  // The adaptive integrator ignores the fixed step.
  TrajectorySolver adaptive(reference_shot(), 0.0, 0.0, kStandard);
  adaptive.time_step = 0.0;
  // A short range keeps this check fast; only success matters here.
  adaptive.max_range = 50.0;
  EXPECT_TRUE(adaptive.solve().ok());
}

// Compares a run cut at 100 m with an uncut run to show the final point is a linear blend of the
// two states around 100 m.
TEST(TrajectorySolver, AdaptiveLandsOnTheRangeLimitByInterpolation) {
  TrajectorySolver shorter(reference_shot(), 0.0, 0.0, kStandard);
  shorter.max_range = 100.0;
  const TrajectoryResult cut = solve_ok(shorter);
  // The steps do not depend on the range limit, so the longer run holds the
  // state just past 100 m that the short run interpolated towards.
  TrajectorySolver longer(reference_shot(), 0.0, 0.0, kStandard);
  const TrajectoryResult full = solve_ok(longer);

  // In the cut run, index n-2 is the last real state below 100 m and n-1 the interpolated end; in
  // the full run, n-1 is the real state past 100 m.
  const std::size_t n = cut.points.size();
  ASSERT_GE(n, 3u);
  const TrajectoryPoint& last = cut.points[n - 2];
  const TrajectoryPoint& end = cut.points[n - 1];
  const TrajectoryPoint& next = full.points[n - 1];
  // Equal times here confirm the two runs took identical steps up to the cut.
  EXPECT_EQ(last.time, full.points[n - 2].time);
  EXPECT_LT(last.position.x, 100.0);
  EXPECT_GE(next.position.x, 100.0);
  EXPECT_NEAR(end.position.x, 100.0, 1e-9);

  // Fraction of the step needed to reach 100 m: with last.x 99.2 and next.x 100.8, f is 0.5 and
  // the end lies midway in time, height and speed.
  const double f = (100.0 - last.position.x) / (next.position.x - last.position.x);
  EXPECT_NEAR(end.time, last.time + (next.time - last.time) * f, 1e-12);
  EXPECT_NEAR(end.position.y, last.position.y + (next.position.y - last.position.y) * f, 1e-12);
  EXPECT_NEAR(end.velocity, last.velocity + (next.velocity - last.velocity) * f, 1e-9);
  // Energy is recomputed from the interpolated speed, not interpolated itself, since it grows with
  // the square of speed.
  EXPECT_DOUBLE_EQ(end.energy, 0.5 * 0.01 * end.velocity * end.velocity);
  EXPECT_GT(end.time, last.time);
  EXPECT_LT(end.time, next.time);
  EXPECT_EQ(cut.max_range, end.position.x);

  // The fixed-step integrators stop at the last state short of the limit.
  for (const auto integrator : {Integrator::Rk4, Integrator::Euler}) {
    TrajectorySolver fixed(reference_shot(integrator), 0.0, 0.0, kStandard);
    fixed.max_range = 100.0;
    const TrajectoryResult r = solve_ok(fixed);
    EXPECT_LT(r.points.back().position.x, 100.0);
    // One default step of 0.001 s at up to 800 m/s covers at most 0.8 m; with 1 % slack the last
    // point must lie above 99.192 m.
    EXPECT_GT(r.points.back().position.x, 100.0 - 800.0 * 0.001 * 1.01);
    EXPECT_EQ(r.end, TrajectoryEnd::RangeLimit);
  }
}

// A run ended by the ground keeps only points strictly above the threshold and drops the first one
// at or below it.
TEST(TrajectorySolver, GroundThresholdEndsAtTheLastPointAbove) {
  for (const auto integrator : {Integrator::Adaptive, Integrator::Rk4, Integrator::Euler}) {
    BallisticInputs in = reference_shot(integrator);
    in.bore_height = 1.0;
    // Starting 1 m up with the ground at 0, the level shot falls to the ground before 1000 m.
    in.ground_threshold = 0.0;
    const TrajectoryResult grounded = solve_ok(TrajectorySolver(in, 0.0, 0.0, kStandard));
    for (const auto& p : grounded.points) {
      ASSERT_GT(p.position.y, 0.0);
    }
    // The same shot below the ground shows the state that was not stored.
    in.ground_threshold = -kInf;
    const TrajectoryResult free = solve_ok(TrajectorySolver(in, 0.0, 0.0, kStandard));
    const std::size_t n = grounded.points.size();
    ASSERT_LT(n, free.points.size());
    // The grounded run matches the free run point for point, and the free run's next point is the
    // one at or below the ground that was not stored.
    EXPECT_EQ(grounded.points.back().time, free.points[n - 1].time);
    EXPECT_LE(free.points[n].position.y, 0.0);
    EXPECT_LT(grounded.max_range, 1000.0);
    EXPECT_EQ(grounded.end, TrajectoryEnd::Ground);
    EXPECT_EQ(free.end, TrajectoryEnd::RangeLimit);
  }
}

// A near-vertical launch climbs and falls for a long time without reaching 1000 m, so the 100 s
// time cap ends the run.
TEST(TrajectorySolver, TimeCapEndsAShotThatNeverReachesTheRange) {
  for (const auto integrator : {Integrator::Adaptive, Integrator::Euler}) {
    BallisticInputs in = reference_shot(integrator);
    in.muzzle_angle = std::numbers::pi / 2.0 - 0.01;
    TrajectorySolver solver(in, 0.0, 0.0, kStandard);
    // Only Euler uses this coarser step; the adaptive integrator ignores the fixed step.
    solver.time_step = 0.01;
    const TrajectoryResult result = solve_ok(solver);
    // The last stored time lies within two 0.01 s steps below the 100 s cap, never on or past it.
    EXPECT_LT(result.time_of_flight, 100.0);
    EXPECT_GT(result.time_of_flight, 99.98);
    EXPECT_LT(result.max_range, 1000.0);
    EXPECT_EQ(result.end, TrajectoryEnd::TimeCap);
  }
}

TEST(TrajectorySolver, NotANumberStateEndsTheRun) {
  // A launch speed that is not a number turns the state into NaN after the
  // first step; the stop tests must end the run there instead of looping.
  for (const auto integrator : {Integrator::Adaptive, Integrator::Rk4, Integrator::Euler}) {
    BallisticInputs in = reference_shot(integrator);
    in.muzzle_velocity = std::nan("");
    const auto result = TrajectorySolver(in, 0.0, 0.0, kStandard).solve();
    ASSERT_TRUE(result.ok());
    // Only the muzzle point is stored; the NaN state after the first step is dropped, and the
    // range stays 0.
    ASSERT_EQ(result->points.size(), 1u);
    EXPECT_EQ(result->max_range, 0.0);
    EXPECT_EQ(result->end, TrajectoryEnd::NotFinite);
  }
}

// Solving twice on one solver, with every optional feature and two wind bands, must give
// bit-identical results, so nothing left over from the first solve may change the second.
TEST(TrajectorySolver, SolvingTwiceGivesIdenticalResults) {
  BallisticInputs in = reference_shot();
  in.sample_trajectory = true;
  in.enable_spin_drift = true;
  in.enable_pitch_damping = true;
  in.enable_precession = true;
  in.enable_aerodynamic_jump = true;
  TrajectorySolver solver(in, 4.0, 1.2, kStandard);
  solver.wind_segments = WindSegmentState::from_segments({{10.0, 45.0, 400.0}, {20.0, 270.0, 900.0}});
  const TrajectoryResult a = solve_ok(solver);
  const TrajectoryResult b = solve_ok(solver);
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    EXPECT_EQ(a.points[i].time, b.points[i].time);
    EXPECT_EQ(a.points[i].position.x, b.points[i].position.x);
    EXPECT_EQ(a.points[i].position.y, b.points[i].position.y);
    EXPECT_EQ(a.points[i].position.z, b.points[i].position.z);
    EXPECT_EQ(a.points[i].velocity, b.points[i].velocity);
  }
  ASSERT_TRUE(a.sampled_points && b.sampled_points);
  ASSERT_EQ(a.sampled_points->size(), b.sampled_points->size());
  for (std::size_t i = 0; i < a.sampled_points->size(); ++i) {
    EXPECT_EQ((*a.sampled_points)[i].wind_drift, (*b.sampled_points)[i].wind_drift);
    EXPECT_EQ((*a.sampled_points)[i].flags, (*b.sampled_points)[i].flags);
  }
  EXPECT_EQ(a.angular_motion->yaw_angle, b.angular_motion->yaw_angle);
  EXPECT_EQ(a.min_pitch_damping, b.min_pitch_damping);
}

// Unlike the range limit, a stop distance keeps the first real point at or past it and does not
// interpolate.
TEST(TrajectorySolver, StopDistanceEndsAtTheFirstPointPastIt) {
  for (const Integrator integrator : {Integrator::Adaptive, Integrator::Rk4, Integrator::Euler}) {
    TrajectorySolver solver(reference_shot(integrator), 3.0, 1.0, kStandard);
    const TrajectoryResult full = solve_ok(solver);
    // 300.3 m is unlikely to fall on a step, so the last stored point lies strictly past it.
    solver.stop_distance = 300.3;
    const TrajectoryResult stopped = solve_ok(solver);
    // The points are the full run's, bit for bit, up to the first one at or
    // beyond the distance.
    const std::size_t n = stopped.points.size();
    ASSERT_GE(n, 2u);
    ASSERT_LT(n, full.points.size());
    EXPECT_GE(stopped.points[n - 1].position.x, 300.3);
    EXPECT_LT(stopped.points[n - 2].position.x, 300.3);
    EXPECT_EQ(stopped.end, TrajectoryEnd::StopDistance);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(stopped.points[i].time, full.points[i].time);
      EXPECT_EQ(stopped.points[i].position.y, full.points[i].position.y);
      EXPECT_EQ(stopped.points[i].position.z, full.points[i].position.z);
      EXPECT_EQ(stopped.points[i].velocity, full.points[i].velocity);
    }
    // A stop beyond the range limit changes nothing.
    solver.stop_distance = 5000.0;
    // Each call solves again from scratch, so both reads come from fresh runs.
    EXPECT_EQ(solve_ok(solver).points.size(), full.points.size());
    EXPECT_EQ(solve_ok(solver).end, TrajectoryEnd::RangeLimit);
  }
}

// The order long, short, long checks that a shorter solve neither inherits the longer list's
// length nor leaves it truncated.
TEST(TrajectorySolver, SolvesInTurnEachGetTheirOwnExactLists) {
  // A long sampled run, a short one, then the long one again: each result
  // owns exactly its own points and samples.
  BallisticInputs long_shot = reference_shot(Integrator::Rk4);
  long_shot.sample_trajectory = true;
  TrajectorySolver long_solver(long_shot, 0.0, 0.0, kStandard);
  TrajectorySolver short_solver(reference_shot(), 0.0, 0.0, kStandard);
  short_solver.max_range = 50.0;

  const TrajectoryResult first = solve_ok(long_solver);
  const TrajectoryResult brief = solve_ok(short_solver);
  const TrajectoryResult again = solve_ok(long_solver);
  // Size equal to capacity means each list is sized to its own contents and holds no spare room
  // left from an earlier, longer run.
  EXPECT_EQ(first.points.size(), first.points.capacity());
  EXPECT_EQ(brief.points.size(), brief.points.capacity());
  EXPECT_NEAR(brief.points.back().position.x, 50.0, 1e-9);
  ASSERT_EQ(first.points.size(), again.points.size());
  for (std::size_t i = 0; i < first.points.size(); ++i) {
    EXPECT_EQ(first.points[i].position.y, again.points[i].position.y);
  }
  ASSERT_EQ(first.sampled_points->size(), again.sampled_points->size());
  for (std::size_t i = 0; i < first.sampled_points->size(); ++i) {
    EXPECT_EQ((*first.sampled_points)[i].drop, (*again.sampled_points)[i].drop);
  }
}

// Each station differs from the first in one value, so any cached air reused across stations would
// show up as a height mismatch.
TEST(TrajectorySolver, AirRememberedBetweenSolvesNeverCrossesStations) {
  // Stations that differ from the first in one value each: every solve in
  // this thread, after all the others, matches the same solve in a fresh
  // thread bit for bit.
  const std::vector<StationConditions> stations{{15.0, 1013.25, 50.0, 0.0},
                                                {16.0, 1013.25, 50.0, 0.0},
                                                {15.0, 990.0, 50.0, 0.0},
                                                {15.0, 1013.25, 80.0, 0.0},
                                                {15.0, 1013.25, 50.0, 1500.0},
                                                {20.0, 900.0, 50.0, 0.0},
                                                // the same rounded heights, 0.4 m higher
                                                {20.0, 900.0, 50.0, 0.4},
                                                // station 4's values, measured rather than left
                                                {15.0, 1013.25, 50.0, 1500.0, true, false},
                                                {15.0, 1013.25, 50.0, 1500.0, false, true}};
  BallisticInputs in = reference_shot();
  in.muzzle_angle = 0.01;  // climbs through a few rounded heights
  auto heights = [&](const StationConditions& station) {
    TrajectorySolver solver(in, 0.0, 0.0, station);
    solver.max_range = 200.0;
    std::vector<double> y;
    for (const auto& point : solve_ok(solver).points) {
      y.push_back(point.position.y);
    }
    return y;
  };
  std::vector<std::vector<double>> fresh(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) {
    // A new thread starts with nothing remembered; joining before the next iteration keeps the
    // runs apart.
    std::thread([&, i] { fresh[i] = heights(stations[i]); }).join();
  }
  // Two rounds make every station run after every other one, including itself, in the same thread.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < stations.size(); ++i) {
      EXPECT_EQ(heights(stations[i]), fresh[i]) << "station " << i;
    }
  }
  // Stations 5 and 6 differ only by 0.4 m of altitude; the heights must still differ, so whatever
  // is remembered is not keyed on the rounded heights alone.
  EXPECT_NE(fresh[5], fresh[6]);
  // Stations 7 and 8 repeat station 4's numbers with only the two trailing flags changed, and each
  // flag alone must change the result.
  EXPECT_NE(fresh[4], fresh[7]);
  EXPECT_NE(fresh[4], fresh[8]);
  EXPECT_NE(fresh[7], fresh[8]);
}

// Counts MachTransition flags over the samples: a launch already below a transition speed records
// it on the muzzle sample, later crossings on later samples.
TEST(TrajectorySolver, MachTransitionsReachTheSamples) {
  using Flags = std::vector<SampleFlag>;
  const double sound = 340.3;  // about the station's speed of sound
  struct Case {
    double launch;
    std::size_t at_muzzle;  // MachTransition flags on the first sample
    std::size_t total;
  };
  const Case cases[] = {
      {0.9 * sound, 2, 2},  // subsonic launch: both entries at x = 0
      {1.1 * sound, 1, 2},  // the 1.2 entry at x = 0, the 1.0 entry later
      {800.0, 0, 1},        // still above Mach 1.0 at 1000 m
  };
  for (const auto& c : cases) {
    BallisticInputs in = reference_shot();
    in.muzzle_velocity = c.launch;
    in.sample_trajectory = true;
    TrajectorySolver solver(in, 0.0, 0.0, kStandard);
    const TrajectoryResult result = solve_ok(solver);
    ASSERT_TRUE(result.sampled_points);
    auto count = [](const Flags& f) {
      return static_cast<std::size_t>(std::count(f.begin(), f.end(), SampleFlag::MachTransition));
    };
    std::size_t total = 0;
    // The total covers every sample, so a transition flagged twice would fail the count.
    for (const auto& s : *result.sampled_points) {
      total += count(s.flags);
    }
    EXPECT_EQ(count(result.sampled_points->front().flags), c.at_muzzle) << c.launch;
    EXPECT_EQ(total, c.total) << c.launch;
  }
}

TEST(TrajectorySolver, SamplesFollowTheLevelSightLine) {
  BallisticInputs in = reference_shot();
  in.sample_trajectory = true;
  in.sight_height = 0.05;
  in.bore_height = 0.0;
  in.muzzle_angle = 0.0012;
  TrajectorySolver solver(in, 0.0, 0.0, kStandard);
  solver.max_range = 300.0;
  const TrajectoryResult result = solve_ok(solver);
  const auto& samples = *result.sampled_points;
  // 31 samples running from the muzzle to 300 m, both ends included.
  ASSERT_EQ(samples.size(), 31u);
  EXPECT_EQ(samples.back().distance, 300.0);
  // If the bullet ends at y = -0.1 m, the drop is 0.05 + 0.1 = 0.15 m.
  EXPECT_DOUBLE_EQ(samples.back().drop, 0.05 - result.points.back().position.y);
  EXPECT_EQ(samples.back().time, result.time_of_flight);
  // At the muzzle the bullet is at height 0, so the drop equals the sight height.
  EXPECT_DOUBLE_EQ(samples[0].drop, 0.05);

  // An interval that is not a number gives an empty list, not a crash.
  in.sample_interval = std::nan("");
  TrajectorySolver nan_interval(in, 0.0, 0.0, kStandard);
  nan_interval.max_range = 300.0;
  const TrajectoryResult empty = solve_ok(nan_interval);
  ASSERT_TRUE(empty.sampled_points);
  EXPECT_TRUE(empty.sampled_points->empty());
}

// The constructor adjusts the launch speed from the powder inputs and copies the station and wind
// into public members.
TEST(TrajectorySolver, ConstructorAppliesThePowderModel) {
  struct Case {
    std::optional<std::vector<std::pair<double, double>>> curve;
    std::optional<double> powder_temp;
    bool linear;
    double expected;
  };
  const std::vector<std::pair<double, double>> curve{{0.0, 780.0}, {20.0, 820.0}};
  // Linear model: 800 + 2 × (25 − 15) = 820. A curve at 25 °C, past its last point at 20 °C, gives
  // 820 rather than extrapolating to 830. A curve at 10 °C gives 800, midway between 780 and 820.
  // An empty curve leaves 800 even with the linear model on.
  const Case cases[] = {
      {std::nullopt, std::nullopt, false, 800.0},
      {std::nullopt, std::nullopt, true, 800.0 + 2.0 * (25.0 - 15.0)},  // record temperature
      {curve, std::nullopt, true, 820.0},                               // curve at 25 °C, no linear
      {curve, 10.0, false, 800.0},                                      // curve at powder temp
      {std::vector<std::pair<double, double>>{}, std::nullopt, true, 800.0},  // empty: unchanged
  };
  for (const auto& c : cases) {
    BallisticInputs in;
    in.temperature = 25.0;
    in.powder_temp_curve = c.curve;
    in.powder_temp = c.powder_temp;
    in.use_powder_sensitivity = c.linear;
    in.powder_temp_sensitivity = 2.0;
    in.bullet_mass = 0.0113398;
    in.bullet_diameter = 0.00782;
    // Deliberately wrong, since the constructor recomputes grains from the mass in kilograms.
    in.bullet_mass_grains = 1.0;
    in.use_cluster_bc = true;
    // The station is colder than the record: the linear model ignores it.
    const TrajectorySolver solver(in, 2.0, 0.5, StationConditions{-5.0, 950.0, 30.0, 400.0});
    EXPECT_DOUBLE_EQ(solver.inputs.muzzle_velocity, c.expected);
    // Diameter in inches is derived from metres at 0.0254 m per inch.
    EXPECT_DOUBLE_EQ(solver.inputs.bullet_diameter_inches, 0.00782 / 0.0254);
    EXPECT_DOUBLE_EQ(solver.inputs.bullet_mass_grains, 0.0113398 / 6.479891e-5);
    // Defaults: a 1000 m range limit and a 0.001 s step.
    EXPECT_EQ(solver.max_range, 1000.0);
    EXPECT_EQ(solver.time_step, 0.001);
    EXPECT_TRUE(solver.use_cluster_bc);
    EXPECT_FALSE(solver.wind_segments);
    EXPECT_FALSE(solver.weather_zones);
    // The station values and wind are stored exactly as passed.
    EXPECT_EQ(solver.temperature, -5.0);
    EXPECT_EQ(solver.pressure, 950.0);
    EXPECT_EQ(solver.humidity, 30.0);
    EXPECT_EQ(solver.altitude, 400.0);
    EXPECT_EQ(solver.wind_speed, 2.0);
    EXPECT_EQ(solver.wind_direction, 0.5);
  }
}

// position_at_range blends linearly between the two points around the range and clamps to the last
// point outside them.
TEST(PositionAtRange, InterpolatesBetweenTheBracketingPoints) {
  TrajectoryResult result;
  // With no points there is nothing to return.
  EXPECT_FALSE(result.position_at_range(10.0));

  auto point = [](double x, double y, double z) { return TrajectoryPoint{0.0, {x, y, z}, 0.0, 0.0}; };
  // The second and third points are 5e-11 apart, closer than the 1e-10 gap below which a pair is
  // not blended.
  result.points = {point(0.0, 1.0, 0.0), point(10.0, 2.0, -1.0), point(10.0 + 5e-11, 7.0, 7.0),
                   point(20.0, 0.0, 4.0)};
  struct Case {
    double range;
    Vec3 expected;
  };
  // At 15 m the pair (10, 7, 7) and (20, 0, 4) gives f ≈ 0.5, so y = 3.5 and z = 5.5. Beyond the
  // end, below zero or NaN, the last point is returned.
  const Case cases[] = {
      {0.0, {0.0, 1.0, 0.0}},
      {5.0, {5.0, 1.5, -0.5}},
      {10.0, {10.0, 2.0, -1.0}},              // end of the first pair
      {10.0 + 2e-11, {10.0, 2.0, -1.0}},     // a pair closer than 1e-10: its first point
      {15.0, {15.0, 3.5, 5.5}},
      {25.0, {20.0, 0.0, 4.0}},              // beyond: the last point
      {-1.0, {20.0, 0.0, 4.0}},
      {std::nan(""), {20.0, 0.0, 4.0}},
  };
  for (const auto& c : cases) {
    const auto p = result.position_at_range(c.range);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, c.expected.x, 1e-12) << c.range;
    EXPECT_NEAR(p->y, c.expected.y, 1e-9) << c.range;
    EXPECT_NEAR(p->z, c.expected.z, 1e-9) << c.range;
  }
  // A single point is returned as it is.
  result.points = {point(3.0, 4.0, 5.0)};
  EXPECT_EQ(result.position_at_range(3.0)->y, 4.0);
}

// point_at_range blends every field, energy included, but unlike position_at_range it returns
// nothing outside the first and last ranges.
TEST(PointAtRange, EveryFieldBetweenTheBracketingPointsAndNothingOffThePath) {
  TrajectoryResult result;
  result.points = {TrajectoryPoint{0.0, {0.0, 1.0, 0.0}, 800.0, 3200.0},
                   TrajectoryPoint{0.25, {200.0, 3.0, -2.0}, 600.0, 1800.0},
                   TrajectoryPoint{0.75, {400.0, -5.0, -8.0}, 400.0, 800.0}};
  struct Case {
    double range;
    TrajectoryPoint expected;
  };
  // At 50 m, f = 0.25 between the first two points: time 0.0625, speed 750 and energy 3200 − 0.25
  // × 1400 = 2850. At 300 m, halfway between 200 and 400: time 0.5 and speed 500.
  const Case cases[] = {
      {0.0, {0.0, {0.0, 1.0, 0.0}, 800.0, 3200.0}},
      {50.0, {0.0625, {50.0, 1.5, -0.5}, 750.0, 2850.0}},
      {300.0, {0.5, {300.0, -1.0, -5.0}, 500.0, 1300.0}},
      {400.0, {0.75, {400.0, -5.0, -8.0}, 400.0, 800.0}},
  };
  for (const Case& c : cases) {
    const auto p = result.point_at_range(c.range);
    ASSERT_TRUE(p) << c.range;
    EXPECT_NEAR(p->time, c.expected.time, 1e-12) << c.range;
    EXPECT_NEAR(p->position.x, c.expected.position.x, 1e-12) << c.range;
    EXPECT_NEAR(p->position.y, c.expected.position.y, 1e-12) << c.range;
    EXPECT_NEAR(p->position.z, c.expected.position.z, 1e-12) << c.range;
    EXPECT_NEAR(p->velocity, c.expected.velocity, 1e-9) << c.range;
    EXPECT_NEAR(p->energy, c.expected.energy, 1e-9) << c.range;
    // The same reading as the position alone.
    EXPECT_EQ(result.position_at_range(c.range)->y, p->position.y) << c.range;
  }
  // Past either end of the flight, or at no distance at all, there is no point.
  for (const double off : {400.000001, 1e6, -1.0, std::nan("")}) EXPECT_FALSE(result.point_at_range(off)) << off;
  // A single point gives nothing, even at its own range, because there is no pair to bracket it.
  result.points.resize(1);
  EXPECT_FALSE(result.point_at_range(0.0));
  EXPECT_FALSE(TrajectoryResult{}.point_at_range(0.0));
}

}  // namespace
}  // namespace marvane
