// Solving the 1000 m reference shot (G1, BC 0.5, 800 m/s, 10 g, 7.62 mm,
// standard air at 50 % humidity) with each integrator, with and without a
// sampled table every 10 m.

#include <benchmark/benchmark.h>

#include <limits>

#include "engine/trajectory_solver.hpp"

namespace {

using marvane::BallisticInputs;
using marvane::StationConditions;
using marvane::TrajectorySolver;

// Each value selects one flag setting in reference_solver; ArgsProduct passes these integers in.
enum Integrator : int { kAdaptive = 0, kRk4 = 1, kEuler = 2 };

TrajectorySolver reference_solver(int integrator, bool sampled) {
  BallisticInputs in;
  // No finite height lies below minus infinity, so the ground threshold never applies to this run.
  in.ground_threshold = -std::numeric_limits<double>::infinity();
  // kAdaptive sets both flags, kRk4 only use_rk4 and kEuler neither.
  in.use_rk4 = integrator != kEuler;
  in.use_adaptive = integrator == kAdaptive;
  in.sample_trajectory = sampled;
  in.sample_interval = 10.0;
  TrajectorySolver solver(in, 0.0, 0.0, StationConditions{15.0, 1013.25, 50.0, 0.0});
  solver.max_range = 1000.0;
  solver.time_step = 0.001;
  return solver;
}

void BM_SolveReferenceShot(benchmark::State& state) {
  // The solver is built once, and each iteration calls solve on the same const object, so setup is
  // not timed.
  const TrajectorySolver solver =
      reference_solver(static_cast<int>(state.range(0)), state.range(1) != 0);
  std::size_t points = 0;
  for (auto _ : state) {
    auto result = solver.solve();
    if (!result.ok()) {
      state.SkipWithError("solve failed");
      break;
    }
    points = result->points.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["points"] = static_cast<double>(points);
}

// The product gives six cases: three integrators, each with sampling off and on.
BENCHMARK(BM_SolveReferenceShot)
    ->ArgNames({"integrator", "sampled"})
    ->ArgsProduct({{kAdaptive, kRk4, kEuler}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
