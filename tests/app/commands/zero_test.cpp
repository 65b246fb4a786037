// The zero command's figures: the inputs it builds, the point-blank scan on
// hand-made paths, and a real zero checked against its own path.

#include "app/commands/zero.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/trajectory_solver.hpp"
#include "engine/zero_search.hpp"

namespace marvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

commands::Zero zero_100(double target_distance = 100.0) {
  commands::Zero z;
  z.velocity = 2700;
  z.bc = 0.475;
  z.mass = 168;
  z.diameter = 0.308;
  z.target_distance = target_distance;
  return z;
}

// Points at the given (x, y).
std::vector<TrajectoryPoint> path(const std::vector<std::pair<double, double>>& xy) {
  std::vector<TrajectoryPoint> points;
  for (const auto& [x, y] : xy) {
    TrajectoryPoint p;
    p.position = {x, y, 0.0};
    points.push_back(p);
  }
  return points;
}

TEST(ZeroShot, ConvertsTheOptionsOfEachUnitSystem) {
  commands::Zero z = zero_100();
  z.target_height = 1;
  const auto imperial = zero_shot(z, UnitSystem::Imperial);
  ASSERT_TRUE(imperial.ok());
  EXPECT_DOUBLE_EQ(imperial->target_distance, 91.44);
  // The target height is in yards, not inches.
  EXPECT_DOUBLE_EQ(imperial->target_height, 0.9144);
  EXPECT_DOUBLE_EQ(imperial->sight_height, 0.0508);
  EXPECT_DOUBLE_EQ(imperial->inputs.bullet_mass, 168 * 6.479891e-5);
  EXPECT_DOUBLE_EQ(imperial->station.temperature, 15.0);
  EXPECT_DOUBLE_EQ(imperial->station.pressure, 29.92 * 33.8639);
  EXPECT_EQ(imperial->station.humidity, 50.0);

  z.mass = 10.9;
  z.diameter = 7.82;
  z.altitude = 300;
  const auto metric = zero_shot(z, UnitSystem::Metric);
  ASSERT_TRUE(metric.ok());
  EXPECT_EQ(metric->target_height, 1.0);
  EXPECT_DOUBLE_EQ(metric->sight_height, 0.05);
  EXPECT_DOUBLE_EQ(metric->inputs.bullet_diameter, 0.00782);
  EXPECT_EQ(metric->station.altitude, 300.0);
  EXPECT_EQ(metric->station.pressure, 1013.25);
}

TEST(PointBlank, ScanStartsWhereThePathFirstComesWithinTheBand) {
  const ZeroSightLine flat{0.0508, 91.44, 0.0};
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> xy;
    double expected;
  };
  const Case cases[] = {
      // The muzzle lies 0.0508 m below the line: not the end of the scan.
      {"rises, then falls away", {{0, 0}, {20, 0.02}, {60, 0.06}, {120, 0.02}, {170, -0.01}, {200, -0.05}}, 170},
      {"never falls out of the band", {{0, 0}, {50, 0.05}, {100, 0.03}}, 300},
      {"never rises into the band", {{0, 0}, {50, -0.1}, {100, -0.5}}, 0},
      // NaN heights are neither in the band nor below it.
      {"not-a-number heights", {{0, 0}, {10, kNaN}, {20, 0.01}, {30, kNaN}, {40, -0.2}}, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(point_blank_distance(path(c.xy), 300, flat), c.expected) << c.what;
  }
  // A sight within the band starts the scan at the muzzle; a rising line
  // (target height) moves the band up with it.
  EXPECT_EQ(point_blank_distance(path({{0, 0}, {100, 0.0}}), 150, ZeroSightLine{0.05, 100, 0.0}), 150);
  EXPECT_EQ(point_blank_distance(path({{0, 0.1}, {50, 0.5}, {100, 0.8}}), 150, ZeroSightLine{0.0, 100, 1.0}), 100);
}

TEST(SolveZero, PathCrossesTheSightLineAtTheTarget) {
  const auto shot = zero_shot(zero_100(), UnitSystem::Imperial);
  ASSERT_TRUE(shot.ok());
  const auto report = solve_zero(*shot);
  ASSERT_TRUE(report.ok()) << report.error().debug;

  BallisticInputs zeroed = shot->inputs;
  zeroed.muzzle_angle = report->angle_mrad / 1000.0;
  TrajectorySolver solver(zeroed, 0.0, 0.0, shot->station);
  solver.max_range = 3 * 91.44;
  const auto solved = solver.solve();
  ASSERT_TRUE(solved.ok());
  const auto at_target = cli_api::height_at_distance(solved->points, 91.44);
  ASSERT_TRUE(at_target.has_value());
  EXPECT_NEAR(*at_target, 0.0508, 0.001);

  // The far crossing: where the path last passes down through the line.
  double far_crossing = 0.0;
  const auto& points = solved->points;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec3& a = points[i - 1].position;
    const Vec3& b = points[i].position;
    if (a.y >= 0.0508 && b.y < 0.0508) far_crossing = a.x + (b.x - a.x) * (a.y - 0.0508) / (a.y - b.y);
  }
  // (The path is nearly level there: 1 mm of height is tens of cm of range.)
  EXPECT_NEAR(far_crossing, 91.44, 0.5);
  EXPECT_GT(report->point_blank_range, far_crossing);
  EXPECT_LT(report->point_blank_range, 3 * 91.44);

  EXPECT_NEAR(report->angle_degrees, report->angle_mrad / 1000.0 * 180.0 / std::numbers::pi, 1e-12);
  EXPECT_DOUBLE_EQ(report->angle_moa, report->angle_degrees * 60.0);
  EXPECT_DOUBLE_EQ(report->sight_adjustment_moa, report->angle_moa + 0.0508 / 91.44 * 3437.75);
  EXPECT_GT(report->max_ordinate, 0.0508);
}

}  // namespace
}  // namespace marvane
