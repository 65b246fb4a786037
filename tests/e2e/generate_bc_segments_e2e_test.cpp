// The generate-bc-segments command run as a program: its three reports and
// its refusal of PDF output.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// The shared command line for a 0.5 BC, 175-grain, 0.308 in bullet. Tests append their options
// with `with`, so changing any value here shifts every expected figure below.
const std::vector<std::string> kBullet = {"generate-bc-segments", "-b", "0.5", "-m", "175", "-d", "0.308"};

// The bands run from fastest to slowest. The top two keep the base 0.5000, and the BC printed
// falls in the slower bands (0.4980, then 0.4877).
TEST(GenerateBcSegmentsCommand, CsvBandsOfA175GrainBullet) {
  const RunResult r = run(with(kBullet, {"-o", "csv"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "velocity_min_fps,velocity_max_fps,bc\n"
            "2800,5000,0.5000\n"
            "2200,2800,0.5000\n"
            "1600,2200,0.4980\n"
            "0,1600,0.4877\n");
}

// The box is checked line by line by index. Without --model the metric run has 15 lines where the
// imperial run with a model has 17, so the indices differ between the two halves.
TEST(GenerateBcSegmentsCommand, BoxInBothUnitSystems) {
  const RunResult imperial = run(with(kBullet, {"--model", "SMK"}));
  EXPECT_EQ(imperial.status, 0);
  const auto lines = e2e::lines(imperial.out);
  // A match boat-tail: five bands.
  ASSERT_EQ(lines.size(), 17u) << imperial.out;
  EXPECT_EQ(lines[1], "║        BC SEGMENT GENERATION           ║");
  EXPECT_EQ(lines[4], "║ Caliber:         0.308 inches          ║");
  EXPECT_EQ(lines[6], "║ Model:           SMK                   ║");
  EXPECT_EQ(lines[7], "║ Drag Model:      G1                    ║");
  EXPECT_EQ(lines[11], "║ 2800-5000 fps      → BC: 0.5000     ║");
  // With --model SMK the lowest band's BC (0.4749) differs from the 0.4877 printed without a model
  // for the same bullet.
  EXPECT_EQ(lines[15], "║ 0-1600 fps         → BC: 0.4749     ║");
  EXPECT_EQ(lines[16], "╚════════════════════════════════════════╝");

  // Metric input (grams, mm) and m/s labels; no model line without --model.
  const RunResult metric =
      run({"-u", "metric", "generate-bc-segments", "-b", "0.5", "-m", "11.34", "-d", "7.82", "--drag-model", "G7"});
  EXPECT_EQ(metric.status, 0);
  const auto m = e2e::lines(metric.out);
  ASSERT_EQ(m.size(), 15u) << metric.out;
  EXPECT_EQ(m[6], "║ Drag Model:      G7                    ║");
  // 853-1524 m/s is the 2800-5000 fps band converted: 2800 × 0.3048 ≈ 853 and 5000 × 0.3048 =
  // 1524.
  EXPECT_EQ(m[10], "║ 853-1524 m/s       → BC: 0.5000     ║");
}

TEST(GenerateBcSegmentsCommand, JsonKeepsFeetPerSecondUnderMetricUnits) {
  const RunResult r =
      run({"--units", "metric", "generate-bc-segments", "-b", "0.5", "-m", "11.34", "-d", "7.82", "-o", "json"});
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["model"], "");
  EXPECT_EQ(j["drag_model"], "G1");
  // 11.34 g becomes 0.01134 kg, and dividing by 6.479891e-5 kg per grain gives about 175.00
  // grains. EXPECT_DOUBLE_EQ allows only a few ULPs, so the program's conversion must give this
  // same figure.
  EXPECT_DOUBLE_EQ(j["mass_grains"].get<double>(), 11.34 * 0.001 / 6.479891e-5);
  ASSERT_TRUE(j["segments"].is_array());
  ASSERT_FALSE(j["segments"].empty());
  // The band limits stay in feet per second (5000, 2800) even though the run asked for metric
  // units.
  EXPECT_EQ(j["segments"][0]["velocity_max_fps"], 5000.0);
  EXPECT_EQ(j["segments"][0]["velocity_min_fps"], 2800.0);
  // Keys in ascending order, two-space indentation.
  EXPECT_EQ(r.out.substr(0, 20), "{\n  \"base_bc\": 0.5,\n");
}

TEST(GenerateBcSegmentsCommand, PdfIsRefusedWithStatusOne) {
  // Only PDF is refused. Nothing may reach standard output, and both the error and its hint go to
  // standard error.
  const RunResult r = run(with(kBullet, {"--output", "pdf"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: PDF output is not supported for BC segment generation.\n"
            "Hint: Use --output json, --output csv, or --output table instead.\n");
}

}  // namespace
}  // namespace marvane::e2e
