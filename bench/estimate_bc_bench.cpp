// The work of `marvane estimate-bc` with four fits: G1 and G7, each fitted
// to six drops and to six remaining velocities of a 168 gr .308 bullet
// (G1 0.45 at 2800 fps) measured every 100 yd out to 600 yd. Reading the
// data texts, converting and all four coarse-and-fine BC scans; the zeroed
// variant also solves the zero at 100 yd for every trial BC of the drop fits.

#include <benchmark/benchmark.h>

#include "app/commands/estimate_bc.hpp"
#include "app/diagnostics.hpp"
#include "app/inputs/bc_estimation_inputs.hpp"

namespace {

using namespace marvane;

commands::EstimateBC four_fit_command(bool zeroed) {
  commands::EstimateBC c;
  c.velocity = 2800;
  c.mass = 168;
  c.diameter = 0.308;
  c.drag_model = "both";
  c.velocity_data = "100,2596;200,2400;300,2213;400,2035;500,1865;600,1705";
  if (zeroed) {
    // Drops below the line of sight 2 in above the bore, zeroed at 100 yd.
    c.data = "100,0;200,3.2;300,12.45;400,28.82;500,53.61;600,88.41";
    c.zero_range = 100;
    c.sight_height = 2;
  } else {
    c.data = "100,2.33;200,9.83;300,23.38;400,44.05;500,73.14;600,112.24";
  }
  return c;
}

void run_four_fits(benchmark::State& state, bool zeroed) {
  const commands::EstimateBC command = four_fit_command(zeroed);
  for (auto _ : state) {
    CapturedDiagnostics diagnostics;
    auto request = gather_bc_estimation_inputs(command, UnitSystem::Imperial, diagnostics);
    if (!request.ok()) {
      state.SkipWithError(request.error().text().c_str());
      break;
    }
    auto fits = fit_bc_variants(*request, UnitSystem::Imperial);
    if (!fits.ok() || fits->size() != 4) {
      state.SkipWithError("the fits failed");
      break;
    }
    benchmark::DoNotOptimize(fits);
  }
}

void BM_EstimateBcFourFits(benchmark::State& state) { run_four_fits(state, false); }
BENCHMARK(BM_EstimateBcFourFits)->Unit(benchmark::kMillisecond);

void BM_EstimateBcFourFitsZeroed(benchmark::State& state) { run_four_fits(state, true); }
BENCHMARK(BM_EstimateBcFourFitsZeroed)->Unit(benchmark::kMillisecond);

}  // namespace
