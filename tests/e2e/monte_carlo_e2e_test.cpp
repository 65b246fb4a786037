// The monte-carlo command run as a program: summary box, full JSON record
// and statistics CSV, always in metres and m/s, and its errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

const std::vector<std::string> kShot = {"monte-carlo", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308"};
// Every spread 0: each run flies the baseline shot.
const std::vector<std::string> kNoSpread = {"--velocity-std", "0", "--angle-std", "0", "--bc-std", "0",
                                            "--wind-std", "0"};

nlohmann::ordered_json full_record(const std::vector<std::string>& args) {
  const RunResult r = run(with(args, {"-o", "full"}));
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::ordered_json::parse(r.out);
}

TEST(MonteCarloCommand, SummaryBoxHitRowOnlyWithATarget) {
  const RunResult plain = run(with(kShot, {"-n", "40"}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  const auto lines = e2e::lines(plain.out);
  ASSERT_EQ(lines.size(), 10u) << plain.out;
  EXPECT_EQ(lines[1], "║      MONTE CARLO RESULTS               ║");
  EXPECT_EQ(lines[2], "║      40 simulations                   ║");
  EXPECT_TRUE(lines[4].starts_with("║ Mean Range:        ")) << lines[4];
  EXPECT_TRUE(lines[4].ends_with(" m          ║")) << lines[4];
  EXPECT_TRUE(lines[6].ends_with(" m/s        ║")) << lines[6];

  const RunResult hit = run(with(kShot, kNoSpread, {"-n", "20", "--target-distance", "300"}));
  ASSERT_EQ(hit.status, 0) << hit.err;
  const auto h = e2e::lines(hit.out);
  ASSERT_EQ(h.size(), 11u) << hit.out;
  EXPECT_EQ(h[5], "║ Std Dev Range:         0.00 m          ║");
  EXPECT_EQ(h[8], "║ CEP (approx):          0.00 m          ║");
  EXPECT_EQ(h[9], "║ Hit Probability:      100.0 %          ║");
}

TEST(MonteCarloCommand, NoSpreadGivesNoDispersion) {
  const nlohmann::ordered_json doc = full_record(with(kShot, kNoSpread, {"-n", "25", "--target-distance", "300"}));
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"mean_range", "std_range", "mean_impact_velocity", "std_impact_velocity",
                                            "cep", "hit_probability"}));
  EXPECT_NEAR(doc["std_range"].get<double>(), 0.0, 1e-9);
  EXPECT_NEAR(doc["std_impact_velocity"].get<double>(), 0.0, 1e-9);
  EXPECT_EQ(doc["cep"].get<double>(), 0.0);
  EXPECT_EQ(doc["hit_probability"].get<double>(), 1.0);

  // Without a target distance there is no hit probability.
  EXPECT_TRUE(full_record(with(kShot, {"-n", "20"}))["hit_probability"].is_null());
}

TEST(MonteCarloCommand, ANegativeWindIsTheSameWindFromTheOtherSide) {
  // No dispersion in a negative crosswind: every run flies the baseline's
  // wind and hits.
  const nlohmann::ordered_json doc = full_record(with(
      kShot, kNoSpread, {"--wind-speed=-10", "--wind-direction", "90", "--target-distance", "300", "-n", "100"}));
  EXPECT_EQ(doc["hit_probability"].get<double>(), 1.0);
  EXPECT_EQ(doc["cep"].get<double>(), 0.0);
}

TEST(MonteCarloCommand, ImperialInputStillReportsMetres) {
  // The same shot typed in imperial and in metric units: the same figures,
  // in metres and m/s.
  const nlohmann::ordered_json imperial =
      full_record(with(kShot, kNoSpread, {"-n", "5", "--target-distance", "300", "--target-radius", "1"}));
  const nlohmann::ordered_json metric =
      full_record(with({"-u", "metric", "monte-carlo", "-v", "822.96", "-b", "0.475", "-m", "10.88621688", "-d",
                        "7.8232"},
                       kNoSpread, {"-n", "5", "--target-distance", "274.32"}));
  EXPECT_NEAR(imperial["mean_range"].get<double>(), metric["mean_range"].get<double>(), 1e-6);
  EXPECT_NEAR(imperial["mean_impact_velocity"].get<double>(), metric["mean_impact_velocity"].get<double>(), 1e-6);
  // About 404 m (442 yd) from 1.5 m above level ground.
  EXPECT_GT(imperial["mean_range"].get<double>(), 395.0);
  EXPECT_LT(imperial["mean_range"].get<double>(), 415.0);
  EXPECT_LT(imperial["mean_impact_velocity"].get<double>(), 822.96);

  const RunResult csv = run(with(kShot, {"-n", "30", "-o", "statistics"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto lines = e2e::lines(csv.out);
  ASSERT_EQ(lines.size(), 2u) << csv.out;
  EXPECT_EQ(lines[0], "range_min,range_max,range_mean,range_std,vel_min,vel_max,vel_mean,vel_std");
  std::vector<double> cells;
  std::string cell;
  for (char ch : lines[1] + ",") {
    if (ch != ',') {
      cell += ch;
      continue;
    }
    ASSERT_EQ(cell.size() - cell.find('.'), 3u) << lines[1];  // two decimals
    cells.push_back(std::stod(cell));
    cell.clear();
  }
  ASSERT_EQ(cells.size(), 8u);
  EXPECT_LE(cells[0], cells[2]);  // min <= mean <= max
  EXPECT_LE(cells[2], cells[1]);
  EXPECT_LE(cells[4], cells[6]);
  EXPECT_LE(cells[6], cells[5]);
  EXPECT_LT(cells[5], 822.96);    // m/s, below the muzzle velocity
}

TEST(MonteCarloCommand, EndingsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {with(kShot, {"-n", "0"}), 1, "Error: MarvaneError { message: \"No successful simulations\" }\n"},
      {with(kShot, {"-n", "5", "--velocity-std", "inf"}), 1,
       "Error: MarvaneError { message: \"Invalid velocity distribution: "},
      // Values the engine cannot fly, or a target at or behind the muzzle,
      // are refused before it runs.
      {with(kShot, {"--angle", "nan"}), 1,
       "Error: --angle must be a finite number of degrees from -90 to 90; got NaN\n"},
      {with(kShot, {"--wind-speed", "inf"}), 1,
       "Error: --wind-speed must be a finite number from -335.54 to 335.54 mph; got inf\n"},
      {with(kShot, {"--target-distance=-5"}), 1,
       "Error: --target-distance must be a finite number above 0; got -5\n"},
      {with(kShot, {"--target-distance", "300", "--target-radius", "0"}), 1,
       "Error: --target-radius must be a finite number above 0; got 0\n"},
      // A negative spread acts as its magnitude.
      {with(kShot, {"-n", "5", "--velocity-std=-5", "--angle-std=-0.1", "-o", "statistics"}), 0, ""},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    if (c.status == 1) {
      EXPECT_EQ(r.out, "");
    }
  }
}

}  // namespace
}  // namespace marvane::e2e
