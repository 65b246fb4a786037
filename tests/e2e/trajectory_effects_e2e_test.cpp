// `marvane trajectory` with the optional effects switched on: the
// aerodynamic jump under wind segments, the wind-shear models, and the
// warnings for requested effects that cannot act in the run.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// A 7.82 mm, 11 g bullet, 31 mm long, 1:10" twist, flown past the ground to
// 1000 m; the JSON report with every point shows the whole path.
const std::vector<std::string> kJumpShot = {
    "-u",         "metric", "trajectory", "-v",           "800",  "-b", "0.5", "-m", "11", "-d", "7.82",
    "--max-range", "1000",  "--ignore-ground-impact", "--twist-rate", "254", "--bullet-length", "31",
    "-o",         "json",   "--full"};

// The height (m) of the last point of a JSON report with points.
double last_height(const std::string& json) {
  return nlohmann::json::parse(json)["trajectory"].back()["y"].get<double>();
}

RunResult solved(const std::vector<std::string>& args) {
  RunResult r = run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r;
}

TEST(TrajectoryEffectsE2e, AerodynamicJumpTakesTheCrosswindAtTheMuzzle) {
  struct Case {
    const char* name;
    std::vector<std::string> with_jump;  // run with --enable-aerodynamic-jump added
    std::vector<std::string> same_as;    // the run it must equal, as given
  };
  const std::vector<std::string> jump = {"--enable-aerodynamic-jump"};
  const Case cases[] = {
      {"a crosswind segment from the muzzle jumps as the same scalar wind",
       {"--wind-segment", "10:90:2000"},
       {"--wind-speed", "10", "--wind-direction", "90", "--enable-aerodynamic-jump"}},
      {"a calm first segment gives no jump, whatever the scalar wind",
       {"--wind-segment", "0:90:1000", "--wind-speed", "10", "--wind-direction", "90"},
       {"--wind-segment", "0:90:1000", "--wind-speed", "10", "--wind-direction", "90"}},
      {"segments given out of order: the nearest one blows at the muzzle",
       {"--wind-segment", "10:90:2000", "--wind-segment", "0:90:300"},
       {"--wind-segment", "10:90:2000", "--wind-segment", "0:90:300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult jumped = solved(with(with(kJumpShot, c.with_jump), jump));
    const RunResult reference = solved(with(kJumpShot, c.same_as));
    EXPECT_EQ(jumped.out, reference.out);
  }

  // The jump is there at all: the crosswind segment lifts the path against
  // the same run without it.
  const RunResult lifted = solved(with(kJumpShot, {"--wind-segment", "10:90:2000", "--enable-aerodynamic-jump"}));
  const RunResult flat = solved(with(kJumpShot, {"--wind-segment", "10:90:2000"}));
  EXPECT_GT(last_height(lifted.out) - last_height(flat.out), 0.1);
}

TEST(TrajectoryEffectsE2e, WindShearModelNoneIsTheRunWithoutShear) {
  // Launched 2° up, the bullet climbs to 22 m, well above the 10 m where the
  // profiles start to strengthen the wind.
  const std::vector<std::string> shot = {"-u", "metric", "trajectory", "-v", "800", "-b", "0.5", "-m", "10", "-d",
                                         "7.62", "--angle", "2", "--max-range", "1500", "--ignore-ground-impact",
                                         "--wind-speed", "10", "--wind-direction", "90", "-o", "json", "--full"};
  const RunResult plain = solved(shot);
  struct Case {
    const char* model;
    bool same_as_plain;
  };
  for (const Case& c : {Case{"none", true}, Case{"ekman_spiral", true}, Case{"custom_layers", true},
                        Case{"power_law", false}, Case{"logarithmic", false}}) {
    SCOPED_TRACE(c.model);
    const RunResult sheared = solved(with(shot, {"--enable-wind-shear", "--wind-shear-model", c.model}));
    EXPECT_EQ(sheared.out == plain.out, c.same_as_plain);
    EXPECT_EQ(sheared.err, plain.err);
  }
}

// Every line of `text` that is exactly `line`.
std::size_t count_line(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (const std::string& l : lines(text)) n += l == line ? 1 : 0;
  return n;
}

TEST(TrajectoryEffectsE2e, RequestedEffectsThatCannotActAreWarnedOnce) {
  const std::vector<std::string> shot = {"-u", "metric", "trajectory", "-v", "800", "-b", "0.5", "-m", "10",
                                         "-d", "7.62", "--ignore-ground-impact", "-o", "json"};
  const RunResult plain = solved(shot);
  struct Case {
    std::vector<std::string> args;
    const char* warning;
  };
  const Case cases[] = {
      {{"--enable-coriolis"}, "Warning: --enable-coriolis needs --latitude; running without Coriolis"},
      {{"--print-bc-segments"},
       "Warning: --print-bc-segments needs --bc-table-dir or --bc-table-auto; no segments printed"},
      {{"--longitude", "-122.5"}, "Warning: --longitude has no effect on a local calculation; ignored"},
      {{"--enable-weather-zones"}, "Warning: --enable-weather-zones serves only --online; ignored"},
      {{"--enable-3d-weather"}, "Warning: --enable-3d-weather serves only --online; ignored"},
      {{"--weather-zone-interpolation", "cubic"},
       "Warning: --weather-zone-interpolation serves only --online; ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    const RunResult r = solved(with(shot, c.args));
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, plain.err + c.warning + "\n");
  }

  // All at once: each warned exactly once.
  std::vector<std::string> all = shot;
  for (const Case& c : cases) all = with(all, c.args);
  const RunResult r = solved(all);
  EXPECT_EQ(r.out, plain.out);
  for (const Case& c : cases) EXPECT_EQ(count_line(r.err, c.warning), 1u) << c.warning;

  // With what they need, nothing is warned.
  const RunResult coriolis = solved(with(shot, {"--enable-coriolis", "--latitude", "45"}));
  EXPECT_EQ(coriolis.err, plain.err);
  EXPECT_NE(coriolis.out, plain.out);
}

}  // namespace
}  // namespace marvane::e2e
