// Per-evaluation costs of the drag lookup and the moist-air density, both
// called inside every acceleration evaluation of the force model.

#include <benchmark/benchmark.h>

#include "engine/atmosphere.hpp"
#include "engine/drag.hpp"

namespace {

void BM_G7Interpolate(benchmark::State& state) {
  const marvane::DragTable& table = marvane::drag::G7_DRAG_TABLE();
  double mach = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.interpolate(mach));
    mach += 0.0137;
    if (mach > 5.2) mach = 0.0;
  }
}
BENCHMARK(BM_G7Interpolate);

void BM_CipmAirDensity(benchmark::State& state) {
  double t = -20.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(marvane::atmosphere::cipm_air_density(t, 1013.25, 50.0));
    t += 0.1;
    if (t > 40.0) t = -20.0;
  }
}
BENCHMARK(BM_CipmAirDensity);

void BM_ResolveStationConditions(benchmark::State& state) {
  double altitude = 2.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(marvane::atmosphere::resolve_station_conditions(15.0, 1013.25, altitude));
    altitude += 7.0;
    if (altitude > 30000.0) altitude = 2.0;
  }
}
BENCHMARK(BM_ResolveStationConditions);

}  // namespace
