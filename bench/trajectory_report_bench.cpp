// Writing the trajectory command's JSON report of a long full run (points
// every millisecond of a straight-line flight). The counter "bytes" is the
// size of the text written.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string_view>

#include "app/inputs/trajectory_config.hpp"
#include "app/report/trajectory_report.hpp"
#include "engine/records.hpp"

namespace {

// Point i is at t = 0.001·i s, with x = 800t, height 1.5 − 4.9t² and drift 0.01t. For n = 1000 the
// last point is at t = 0.999, x ≈ 799.2.
marvane::TrajectoryResult straight_run(std::size_t n) {
  marvane::TrajectoryResult r;
  r.points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 0.001 * static_cast<double>(i);
    r.points.push_back(marvane::TrajectoryPoint{t, marvane::Vec3{800.0 * t, 1.5 - 4.9 * t * t, 0.01 * t},
                                                800.0 - 100.0 * t, 3200.0 - 700.0 * t});
  }
  // The summary fields come from the last point, and back() needs n of at least one for that point
  // to exist.
  r.max_range = r.points.back().position.x;
  // Height starts at 1.5 and only falls, so 1.5 is the peak.
  r.max_height = 1.5;
  r.time_of_flight = r.points.back().time;
  r.impact_velocity = r.points.back().velocity;
  r.impact_energy = r.points.back().energy;
  return r;
}

void BM_TrajectoryJsonReport(benchmark::State& state) {
  marvane::TrajectoryConfig config;
  config.full = true;
  const marvane::TrajectoryResult result = straight_run(static_cast<std::size_t>(state.range(0)));
  const marvane::TrajectoryFigures figures;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Reset on each pass so the counter holds one report's size rather than a sum over iterations.
    bytes = 0;
    auto written = marvane::write_trajectory_json(config, result, figures,
                                                  [&bytes](std::string_view text) { bytes += text.size(); });
    if (!written.ok()) {
      state.SkipWithError(written.error().display.c_str());
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
// These runs have 1,000 and 150,000 points.
BENCHMARK(BM_TrajectoryJsonReport)->Arg(1000)->Arg(150000)->Unit(benchmark::kMillisecond);

}  // namespace
