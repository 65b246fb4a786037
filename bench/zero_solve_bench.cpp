// A zero plus a solve of the default shot, as `marvane trajectory -v 2700
// -b 0.475 -m 168 -d 0.308 --auto-zero 100 --max-range 1000
// --ignore-ground-impact` runs them: the zero at 100 yd through the sight
// line 2 in above a bore 5 ft above the ground, then the path to 1000 yd.

#include <benchmark/benchmark.h>

#include <limits>

#include "common/units.hpp"
#include "engine/stability.hpp"
#include "engine/trajectory_solver.hpp"
#include "engine/zero_search.hpp"

namespace {

using namespace marvane;

BallisticInputs default_shot() {
  BallisticInputs in;
  in.bc_value = 0.475;
  in.bullet_mass = 168.0 * units::kKgPerGrain;
  in.muzzle_velocity = 2700.0 * units::kMetresPerFoot;
  in.bullet_diameter = 0.308 * units::kMetresPerInch;
  in.bullet_length = stability::length_or_estimate_m(0.0, in.bullet_diameter, in.bullet_mass);
  in.sight_height = 2.0 * units::kMetresPerInch;
  in.bore_height = 5.0 * units::kMetresPerFoot;
  in.ground_threshold = 0.0;
  return in;
}

// 59 °F, 29.92 inHg, 50 % humidity, sea level.
const StationConditions kStation{15.0, 29.92 * units::kHpaPerInHg, 50.0, 0.0};

void BM_ZeroAndSolveDefaultShot(benchmark::State& state) {
  const BallisticInputs shot = default_shot();
  const double zero_distance = 100.0 * units::kMetresPerYard;
  const double sight_line = shot.bore_height + shot.sight_height;
  for (auto _ : state) {
    auto angle = cli_api::calculate_zero_angle_with_conditions(shot, kStation, zero_distance,
                                                               sight_line, 0.0, 0.0);
    if (!angle.ok()) {
      state.SkipWithError(angle.error().message.c_str());
      break;
    }
    BallisticInputs in = shot;
    in.muzzle_angle = *angle;
    in.ground_threshold = -std::numeric_limits<double>::infinity();
    TrajectorySolver solver(std::move(in), 0.0, 0.0, kStation);
    solver.max_range = 1000.0 * units::kMetresPerYard;
    auto result = solver.solve();
    if (!result.ok()) {
      state.SkipWithError(result.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ZeroAndSolveDefaultShot)->Unit(benchmark::kMicrosecond);

// The zero search alone.
void BM_ZeroDefaultShot(benchmark::State& state) {
  const BallisticInputs shot = default_shot();
  const double sight_line = shot.bore_height + shot.sight_height;
  for (auto _ : state) {
    auto angle = cli_api::calculate_zero_angle_with_conditions(
        shot, kStation, 100.0 * units::kMetresPerYard, sight_line, 0.0, 0.0);
    benchmark::DoNotOptimize(angle);
  }
}
BENCHMARK(BM_ZeroDefaultShot)->Unit(benchmark::kMicrosecond);

}  // namespace
