// The command line's share of a process start: building the definition and
// parsing and decoding a trajectory command line, as `marvane trajectory
// -v 2700 -b 0.475 -m 168 -d 0.308` does; and the whole definition, as
// help pages, completions and usage errors that list subcommands need it.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cli/marvane_cli.hpp"

namespace {

void BM_ParseTrajectoryCommandLine(benchmark::State& state) {
  const std::vector<std::string> argv = {"marvane", "trajectory", "-v",  "2700", "-b",
                                         "0.475",   "-m",         "168", "-d",   "0.308"};
  for (auto _ : state) {
    auto cli = marvane::parse_cli(argv);
    if (!cli.ok()) {
      state.SkipWithError("the command line was refused");
      break;
    }
    benchmark::DoNotOptimize(cli);
  }
}
BENCHMARK(BM_ParseTrajectoryCommandLine);

void BM_PrepareWholeDefinition(benchmark::State& state) {
  for (auto _ : state) {
    auto root = marvane::cli::prepare(marvane::Cli::build_command(), "marvane");
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_PrepareWholeDefinition);

}  // namespace
