// Feeds arbitrary bytes to the CSV row reader through the trajectory merge:
// the text before the first NUL byte names the row, the rest is the file,
// read both as the rifle file and as the location file. A merge that
// succeeds hands on only values the shot check lets through.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/context.hpp"
#include "app/inputs/shot_check.hpp"
#include "app/inputs/trajectory_inputs.hpp"
#include "fuzz_files.hpp"

namespace {

using marvane::fuzz::broken;

// The automatic zero runs the engine; here it only proves it was reached.
marvane::Result<marvane::Unit, marvane::AppError> no_zero(marvane::TrajectoryConfig&, double zero_distance,
                                                         const marvane::ZeroDayOptions&, marvane::Diagnostics&) {
  if (!std::isfinite(zero_distance)) broken("a zero distance that is not finite");
  return marvane::Unit{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvane;
  const std::string_view input = fuzz::text_of(data, size);
  const std::size_t nul = input.find('\0');
  const std::string row = nul == std::string_view::npos ? std::string("R") : std::string(input.substr(0, nul));
  const auto file = fuzz::folder().write("rows.csv", nul == std::string_view::npos ? input : input.substr(nul + 1));
  // The length of the row name picks the unit system the cells are read in.
  const UnitSystem units = row.size() % 2 == 0 ? UnitSystem::Imperial : UnitSystem::Metric;

  CapturedDiagnostics diagnostics;
  const FixedEnvironment environment(FixedEnvironment::Variables{{"HOME", fuzz::folder().path().string()}});
  FileSystem files;
  const CommandContext context{units, diagnostics, environment, files};
  commands::Trajectory args;
  args.profile = file;
  args.profile_row = row;
  args.location = file;
  args.site = row;
  args.mass = 168;
  args.diameter = 0.308;
  const auto gathered = gather_trajectory_inputs(args, context, no_zero);
  if (!gathered.ok()) {
    if (gathered.error().text().empty()) broken("a stop without a message");
    return 0;
  }
  const TrajectoryMerge& m = gathered->merged;
  const TrajectoryConfig& c = gathered->config;
  if (!meets(m.velocity, ShotRule::MuzzleVelocity) || !meets(m.adjusted_bc, ShotRule::Positive) ||
      !meets(c.bc, ShotRule::Positive) || !meets(c.velocity, ShotRule::Positive)) {
    broken("a merged shot the check should have refused");
  }
  for (const double v : {c.temperature, c.pressure, c.humidity, c.altitude, c.wind_speed, c.wind_direction}) {
    if (!std::isfinite(v)) broken("an atmosphere or wind value that is not finite");
  }
  return 0;
}
