// The maximum point-blank range of the default load, as `marvane mpbr -v 2700
// -b 0.475 -m 168 -d 0.308` computes it: the bisection of the zero distance
// (each step a zero solve and a sampled run), the final run and its
// crossings; and one step of the search on its own.

#include <benchmark/benchmark.h>

#include "app/commands/field_runs.hpp"
#include "app/commands/mpbr.hpp"
#include "common/units.hpp"

namespace {

using namespace marvane;

// 2700 fps, BC 0.475 G1, 168 gr, 0.308 in, 2 in sight height, standard air.
FieldShot default_shot() {
  FieldShot shot;
  shot.velocity = 2700.0 * units::kMetresPerFoot;
  shot.bc = 0.475;
  shot.mass = 168.0 * units::kKgPerGrain;
  shot.diameter = 0.308 * units::kMetresPerInch;
  shot.sight_height = 2.0 * units::kMetresPerInch;
  shot.station = StationConditions{15.0, 29.92 * units::kHpaPerInHg, 50.0, 0.0};
  return shot;
}

void BM_MpbrDefaultLoad(benchmark::State& state) {
  const FieldShot shot = default_shot();
  const double radius = vital_zone_radius(8.0, UnitSystem::Imperial);
  for (auto _ : state) {
    auto analysis = analyse_mpbr(shot, radius);
    if (!analysis.ok()) {
      state.SkipWithError(analysis.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(analysis);
  }
}
BENCHMARK(BM_MpbrDefaultLoad)->Unit(benchmark::kMillisecond);

// One evaluation of the search near its answer: the zero at 261 yd and the
// sampled run to 1.5 times that.
void BM_MpbrSearchStep(benchmark::State& state) {
  const FieldShot shot = default_shot();
  const double zero = 261.0 * units::kMetresPerYard;
  for (auto _ : state) {
    auto angle = field_zero_angle(shot, zero);
    if (!angle.ok()) {
      state.SkipWithError(angle.error().message.c_str());
      break;
    }
    FieldRun run;
    run.angle = angle.value();
    run.range_limit = 1.5 * zero;
    run.interval = units::kMetresPerYard;
    auto samples = field_sampled_run(shot, run);
    benchmark::DoNotOptimize(samples);
  }
}
BENCHMARK(BM_MpbrSearchStep)->Unit(benchmark::kMicrosecond);

}  // namespace
