#include "engine/zero_search.hpp"

#include "engine/trajectory_solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace marvane::cli_api {
namespace {

using Height = Result<std::optional<double>, MarvaneError>;

// A fake trial that records every angle it is asked for.
struct FakeTrial {
  std::function<Height(double)> height;
  std::vector<double> angles;

  ZeroTrial trial() {
    return [this](double a) {
      angles.push_back(a);
      return height(a);
    };
  }
};

FakeTrial linear(double slope, double zero_at) {
  return {[=](double a) -> Height { return std::optional<double>(slope * (a - zero_at)); }, {}};
}

TEST(ZeroSearch, WidensTheBracketOnlyAsFarAsNeeded) {
  // Both first heights below: 0.4 brackets, then the first bisection step
  // (mid 0.2) is low and the second (0.3) lands.
  FakeTrial f = linear(10.0, 0.3);
  auto r = search_zero_angle(f.trial(), 0.0);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_NEAR(*r, 0.3, 1e-12);
  const std::vector<double> expected{0.0, 0.2, 0.4, 0.2, 0.30000000000000004};
  EXPECT_EQ(f.angles, expected);

  // Needs the third probe: the second wide probe is the double just above 0.6.
  FakeTrial g = linear(1.0, 0.5);
  ASSERT_TRUE(search_zero_angle(g.trial(), 0.0).ok());
  ASSERT_GE(g.angles.size(), 4u);
  EXPECT_EQ(g.angles[2], 0.4);
  EXPECT_EQ(g.angles[3], 0.6000000000000001);
  EXPECT_NE(g.angles[3], 0.6);
  // Bracket found at once: bisection starts at its midpoint, 0.785 never tried.
  EXPECT_NEAR(g.angles[4], 0.30000000000000004, 1e-15);

  // Last chance at 0.785.
  FakeTrial h = linear(1.0, 0.7);
  auto rh = search_zero_angle(h.trial(), 0.0);
  ASSERT_TRUE(rh.ok());
  EXPECT_EQ(h.angles[4], 0.785);
  EXPECT_NEAR(*rh, 0.7, 1e-4);
  EXPECT_GT(*rh, 0.0);
  EXPECT_LT(*rh, 0.785);
}

TEST(ZeroSearch, OneProbeEachSideGoesStraightToBisection) {
  // h(0) below, h(0.2) above: hi = 0.2, and the first midpoint lands.
  FakeTrial f = linear(1.0, 0.1);
  auto r = search_zero_angle(f.trial(), 0.0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, 0.1);
  EXPECT_EQ(f.angles, (std::vector<double>{0.0, 0.2, 0.1}));
}

TEST(ZeroSearch, LooseToleranceOnceTheBracketIsSpent) {
  // A step in height at 0.05: the residual never gets below 1e-4, but an
  // error under 0.01 m is accepted once the bracket is narrower than 1e-7.
  FakeTrial f{[](double a) -> Height { return std::optional<double>(a < 0.05 ? -0.004 : 0.005); },
              {}};
  auto r = search_zero_angle(f.trial(), 0.0);
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(*r, 0.05, 1e-6);
  EXPECT_LE(f.angles.size(), 2u + 24u);
}

struct MessageCase {
  const char* name;
  std::function<Height(double)> height;
  double target;
  int max_steps;
  std::string message;
};

TEST(ZeroSearch, EachFailureHasItsMessage) {
  const std::optional<double> none;
  const std::vector<MessageCase> cases = {
      {"nothing reaches", [&](double) -> Height { return none; }, 0.0, 60,
       "Cannot find zero angle: trajectory cannot reach target distance at any angle"},
      {"only the flat shot reaches",
       [&](double a) -> Height { return a == 0.0 ? std::optional<double>(-1.0) : none; }, 0.0, 60,
       "Cannot find zero angle: high angle trajectory doesn't reach target distance"},
      // The wide probes give an error, no height and a height equal to the
      // target (not above it): no bracket, and the errors do not surface.
      {"beyond effective range",
       [&](double a) -> Height {
         if (a <= 0.2) return std::optional<double>(-1.0);
         if (a == 0.4) return make_err(MarvaneError("solver broke"));
         if (a < 0.7) return none;
         return std::optional<double>(0.0);
       },
       0.0, 60, "Cannot find zero angle: target beyond effective range even at maximum angle"},
      // Needs a negative elevation: every trial is above the target.
      {"not bracketed", [&](double a) -> Height { return std::optional<double>(a + 0.5); }, 0.0,
       60,
       "Zero angle did not converge: residual height error too large (target not reachable / not "
       "bracketed)"},
      // Only the 0.2 probe itself reaches: every midpoint falls short.
      {"converged without a solution",
       [&](double a) -> Height { return a == 0.2 ? std::optional<double>(1.0) : none; }, 0.0, 60,
       "Trajectory cannot reach target distance - angle converged without valid solution"},
      {"step limit", [&](double a) -> Height { return std::optional<double>(a - 0.13); }, 0.0, 5,
       "Failed to find zero angle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTrial f{c.height, {}};
    auto r = search_zero_angle(f.trial(), c.target, c.max_steps);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, c.message);
    // Width tests end every search by step 24 of the widest bracket.
    EXPECT_LE(f.angles.size(), 5u + 24u);
  }
}

TEST(ZeroSearch, SolveErrorsOfFirstProbesAndBisectionSurface) {
  for (double failing : {0.0, 0.2, 0.1}) {
    SCOPED_TRACE(failing);
    FakeTrial f{[&](double a) -> Height {
                  if (a == failing) return make_err(MarvaneError("No trajectory points calculated"));
                  return std::optional<double>(a - 0.05);
                },
                {}};
    auto r = search_zero_angle(f.trial(), 0.0);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "No trajectory points calculated");
    EXPECT_EQ(f.angles.back(), failing);
  }
}

TEST(ZeroSearch, HeightAtDistanceInterpolatesBetweenNeighbours) {
  std::vector<TrajectoryPoint> pts(3);
  pts[0].position = {0.0, 1.0, 0.0};
  pts[1].position = {10.0, 2.0, 0.0};
  pts[2].position = {20.0, 0.0, 0.0};
  EXPECT_EQ(height_at_distance(pts, 0.0), 1.0);
  EXPECT_EQ(height_at_distance(pts, -5.0), 1.0);  // the first point already reaches
  EXPECT_DOUBLE_EQ(*height_at_distance(pts, 15.0), 1.0);
  EXPECT_DOUBLE_EQ(*height_at_distance(pts, 10.0), 2.0);
  EXPECT_FALSE(height_at_distance(pts, 20.5).has_value());
  EXPECT_FALSE(height_at_distance({}, 0.0).has_value());
}

// An independent solve of the found angle: the height at the target.
double solved_height(BallisticInputs in, const StationConditions& st, double angle, double d,
                     double ws, double wd) {
  in.muzzle_angle = angle;
  in.enable_aerodynamic_jump = false;
  TrajectorySolver solver(std::move(in), ws, wd, st);
  solver.max_range = 1.5 * d;  // not the search's own limit
  auto r = solver.solve();
  EXPECT_TRUE(r.ok());
  const auto h = r->position_at_range(d);
  EXPECT_TRUE(h.has_value());
  return h->y;
}

TEST(ZeroSolve, FoundAngleMeetsTheTargetHeight) {
  struct Case {
    const char* name;
    double distance;
    double bore;
    double ws;
    double wd;
    bool jump;
  };
  const Case cases[] = {
      {"100 m", 100.0, 0.0, 0.0, 0.0, false},
      {"600 m, raised bore, crosswind, jump asked", 600.0, 1.2, 5.0, 1.5707963267948966, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BallisticInputs in;
    in.bc_value = 0.45;
    in.muzzle_velocity = 823.0;
    in.bullet_mass = 168.0 * 6.479891e-5;
    in.bullet_diameter = 0.308 * 0.0254;
    in.bore_height = c.bore;
    in.enable_aerodynamic_jump = c.jump;
    in.muzzle_angle = 0.3;  // ignored by the search
    const StationConditions st{20.0, 1000.0, 40.0, 300.0};
    const double target = c.bore + in.sight_height;
    auto angle = calculate_zero_angle_with_conditions(in, st, c.distance, target, c.ws, c.wd);
    ASSERT_TRUE(angle.ok()) << angle.error().message;
    EXPECT_GT(*angle, 0.0);
    EXPECT_LT(*angle, 0.2);
    EXPECT_NEAR(solved_height(in, st, *angle, c.distance, c.ws, c.wd), target, 1e-4);
  }
}

TEST(ZeroSolve, ReportsUnreachableTargetsAndSolverErrors) {
  BallisticInputs in;
  in.muzzle_velocity = 50.0;
  const StationConditions st;
  auto far = calculate_zero_angle_with_conditions(in, st, 2000.0, 0.05, 0.0, 0.0);
  ASSERT_FALSE(far.ok());
  EXPECT_EQ(far.error().message,
            "Cannot find zero angle: trajectory cannot reach target distance at any angle");

  // A range limit of 0 makes the solver fail on the first probe.
  auto none = calculate_zero_angle_with_conditions(BallisticInputs{}, st, 0.0, 0.05, 0.0, 0.0);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "No trajectory points calculated");
}

}  // namespace
}  // namespace marvane::cli_api
