// mpbr run as a program: the optimal zero and its crossings, the reports in
// both unit systems.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;
using nlohmann::json;

const std::vector<std::string> kLoad = {"mpbr", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308"};

json run_json(const std::vector<std::string>& args) {
  const RunResult r = run(with(args, {"-o", "json"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return r.out.empty() ? json() : json::parse(r.out);
}

TEST(MpbrCommand, OptimalZeroForTheDefaultVitalZone) {
  const json j = run_json(kLoad);
  const double near = j["near_zero"];
  const double optimal = j["optimal_zero"];
  const double far = j["far_zero"];
  const double mpbr = j["mpbr"];
  EXPECT_GT(near, 0.0);
  EXPECT_LT(near, optimal);
  // The far crossing is the zero itself, within the zero solve's tolerance.
  EXPECT_NEAR(far, optimal, 0.5);
  EXPECT_LT(optimal, mpbr);
  EXPECT_LT(far, mpbr);
  // Half the 8 in zone.
  EXPECT_NEAR(j["max_ordinate"].get<double>(), 4.0, 0.05);
  EXPECT_GT(j["max_ordinate_distance"].get<double>(), near);
  EXPECT_LT(j["max_ordinate_distance"].get<double>(), far);
  EXPECT_GT(j["impact_velocity"].get<double>(), 1500.0);
  EXPECT_LT(j["impact_velocity"].get<double>(), 2700.0);
  EXPECT_EQ(j["vital_zone"], 8.0);
  EXPECT_EQ(j["mpbr_unit"], "yd");
  EXPECT_EQ(j["max_ordinate_unit"], "in");
  EXPECT_EQ(j["impact_energy_unit"], "ft-lb");

  // The table (also for PDF output) and the CSV show the same results.
  const RunResult table = run(kLoad);
  ASSERT_EQ(table.status, 0);
  const auto t = lines(table.out);
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t[1], "MPBR Analysis (vital zone: 8.0 in)");
  EXPECT_EQ(t[7].rfind("║  Max ordinate:       4.0 in at ", 0), 0u) << t[7];
  // The rows end on the frame's right edge: 42 columns, ║ and ═ one each.
  const auto columns = [](const std::string& line) {
    std::size_t n = 0;
    for (const unsigned char c : line) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
  };
  for (std::size_t i = 2; i < t.size(); ++i) EXPECT_EQ(columns(t[i]), 42u) << t[i];
  EXPECT_EQ(run(with(kLoad, {"-o", "pdf"})).out, table.out);
  const auto csv = lines(run(with(kLoad, {"-o", "csv"})).out);
  ASSERT_EQ(csv.size(), 9u);
  EXPECT_EQ(csv[0], "metric,value,unit");
  EXPECT_EQ(csv[5], "max_ordinate,4.0,in");
  EXPECT_EQ(csv[8].substr(0, 14), "impact_energy,");
}

TEST(MpbrCommand, MetricZoneInCentimetres) {
  const json j = run_json({"-u", "metric", "mpbr", "-v", "823", "-b", "0.475", "-m", "10.9", "-d", "7.82"});
  // 8 cm zone: the path rises 4 cm above the line.
  EXPECT_NEAR(j["max_ordinate"].get<double>(), 4.0, 0.15);
  EXPECT_EQ(j["max_ordinate_unit"], "cm");
  EXPECT_EQ(j["vital_zone_unit"], "cm");
  EXPECT_EQ(j["mpbr_unit"], "m");
  EXPECT_EQ(j["impact_velocity_unit"], "m/s");
  EXPECT_LT(j["near_zero"].get<double>(), j["optimal_zero"].get<double>());
  EXPECT_LT(j["optimal_zero"].get<double>(), j["mpbr"].get<double>());
}

// Every line of the box, the maximum ordinate's included, is as wide as the
// frame, whatever the digits of its distance.
TEST(MpbrCommand, EveryBoxLineIsAsWideAsTheFrame) {
  const std::vector<std::vector<std::string>> runs = {
      {"-u", "metric", "mpbr", "-v", "823", "-b", "0.475", "-m", "10.89", "-d", "7.82"},
      {"-u", "metric", "mpbr", "-v", "823", "-b", "0.475", "-m", "10.89", "-d", "7.82", "--vital-zone", "30"},
      {"-u", "metric", "mpbr", "-v", "500", "-b", "0.2", "-m", "10.89", "-d", "7.82", "--vital-zone", "2"},
      with(kLoad, {"--vital-zone", "3"}),
      kLoad,
  };
  const auto columns = [](const std::string& line) {
    std::size_t n = 0;
    for (const unsigned char c : line) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
  };
  for (const std::vector<std::string>& args : runs) {
    const RunResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto t = lines(r.out);
    ASSERT_EQ(t.size(), 11u);
    ASSERT_EQ(t[7].rfind("║  Max ordinate:", 0), 0u);
    for (std::size_t i = 2; i < t.size(); ++i) EXPECT_EQ(columns(t[i]), 42u) << t[i];
  }
}

TEST(MpbrCommand, NoFallBelowTheZoneGivesNoMpbr) {
  // A zone of 2.5 km: the path ends at the ground threshold long before it
  // falls half of that below the line.
  const json j = run_json(with(kLoad, {"--vital-zone", "100000"}));
  EXPECT_EQ(j["mpbr"], 0.0);
  EXPECT_EQ(j["impact_velocity"], 0.0);
  EXPECT_EQ(j["impact_energy"], 0.0);
}

TEST(MpbrCommand, RefusalsAndMissingValues) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"mpbr"}, "Error: --velocity is required (or use --profile)\n"},
      {{"mpbr", "-v", "2700"}, "Error: --bc is required (or use --profile)\n"},
      {{"mpbr", "-v", "2700", "-b", "0.4", "-d", "0.308"}, "Error: --mass is required (or use --profile)\n"},
      {with(kLoad, {"--vital-zone", "0"}), "Error: --vital-zone must be a finite number above 0; got 0\n"},
      {with(kLoad, {"--vital-zone", "nan"}), "Error: --vital-zone must be a finite number above 0; got NaN\n"},
      {{"-u", "metric", "mpbr", "--temperature", "300"},
       "Error: \"--temperature 300 C is out of range (expected ~-100..200 C for metric units)\"\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace marvane::e2e
