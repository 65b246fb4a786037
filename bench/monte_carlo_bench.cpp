// Cost of the dispersion run and of a BC fit, the two engine operations
// that solve many trajectories per call.

#include <benchmark/benchmark.h>

#include "common/units.hpp"
#include "engine/bc_fit.hpp"
#include "engine/monte_carlo.hpp"

namespace {

using namespace marvane;

// 1,000 shots of the default shot evaluated at 500 m, with the dispersion
// command's default spreads (1 fps, 0.1°, 0.01 BC, 1 mph, half the angle
// spread in azimuth), on the given number of worker threads (0: one per
// hardware thread). Wall time, since the work is spread over threads.
void BM_MonteCarlo1000At500m(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  MonteCarloParams params;
  params.target_distance = 500.0;
  params.num_simulations = 1000;
  params.velocity_std = 1.0 * units::kMetresPerFoot;
  params.angle_std = 0.1 * units::kRadiansPerDegree;
  params.bc_std = 0.01;
  params.wind_speed_std = 1.0 * units::kMetresPerSecondPerMph;
  params.azimuth_std = params.angle_std / 2.0;
  for (auto _ : state) {
    auto r = cli_api::run_monte_carlo_with_wind(BallisticInputs{}, params, 0.0, 0.0, threads);
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MonteCarlo1000At500m)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A G1 fit of three remaining velocities of a .308 168 gr bullet.
void BM_BcFitThreeVelocities(benchmark::State& state) {
  cli_api::BcFitContext ctx;
  ctx.muzzle_velocity = 823.0;
  ctx.drag_model = DragModel::G1;
  ctx.bullet_mass = 168.0 * units::kKgPerGrain;
  ctx.bullet_diameter = 0.308 * units::kMetresPerInch;
  ctx.sight_height = 0.05;
  ctx.basis = cli_api::BcFitBasis::Velocity;
  ctx.measurements = {{100.0, 770.0}, {300.0, 668.0}, {500.0, 574.0}};
  ctx.max_distance = 500.0;
  for (auto _ : state) {
    auto r = cli_api::estimate_bc_fit(ctx);
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_BcFitThreeVelocities)->Unit(benchmark::kMillisecond);

}  // namespace
