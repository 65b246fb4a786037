// The zero command run as a program: its box, JSON and CSV, the refusal of
// PDF output after the computation, and its errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// The shared base arguments for every run; kZero100 is kZero plus --target-distance 100, and most
// cases extend it through with().
const std::vector<std::string> kZero = {"zero", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308"};
const std::vector<std::string> kZero100 = with(kZero, {"--target-distance", "100"});

// The whole box is compared character for character, so any change to column widths, decimal
// places or the box-drawing characters fails here; standard error must also be empty on success.
TEST(ZeroCommand, BoxShowsYardsUnderImperialUnits) {
  const RunResult r = run(kZero100);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "╔════════════════════════════════════════╗\n"
            "║          ZERO CALCULATION              ║\n"
            "╠════════════════════════════════════════╣\n"
            "║ Target Distance:      100.0 yd        ║\n"
            "║ Target Height:         0.00 yd        ║\n"
            "║ Sight Height:         0.056 yd        ║\n"
            "╠════════════════════════════════════════╣\n"
            "║ Zero Angle:          0.0717°          ║\n"
            "║ Zero Angle (MOA):      4.30 MOA        ║\n"
            "║ Zero Angle (mrad):     1.25 mrad       ║\n"
            "║ Max Ordinate:         0.057 yd        ║\n"
            "╚════════════════════════════════════════╝\n");

  // Metric: metres, and a 50 mm sight by default.
  const RunResult m = run({"-u", "metric", "zero", "-v", "823", "-b", "0.475", "-m", "10.9", "-d", "7.82",
                           "--target-distance", "100", "--target-height", "0.25"});
  // Twelve lines: the top border, the title, a separator, three target rows, a separator, four
  // result rows and the bottom border. That puts the Target Distance row at index 3.
  ASSERT_EQ(m.status, 0) << m.err;
  const auto lines = e2e::lines(m.out);
  ASSERT_EQ(lines.size(), 12u) << m.out;
  EXPECT_EQ(lines[3], "║ Target Distance:      100.0 m         ║");
  EXPECT_EQ(lines[4], "║ Target Height:         0.25 m         ║");
  EXPECT_EQ(lines[5], "║ Sight Height:         0.050 m         ║");
}

TEST(ZeroCommand, JsonAndCsvAreInMetresWhateverTheUnits) {
  const RunResult j = run(with(kZero100, {"-o", "json"}));
  ASSERT_EQ(j.status, 0) << j.err;
  ASSERT_FALSE(j.out.empty());
  EXPECT_EQ(j.out.back(), '\n');
  // ordered_json keeps keys in the order they appear in the text, so the loop below records the
  // order the command emitted. The expected order is alphabetical.
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(j.out);
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"max_ordinate", "point_blank_range", "sight_adjustment_moa",
                                            "zero_angle_degrees", "zero_angle_moa", "zero_angle_mrad"}));
  // 0.0518 m is the same quantity as the box's 0.057 yd, since 0.057 × 0.9144 ≈ 0.0521.
  EXPECT_NEAR(doc["max_ordinate"].get<double>(), 0.0518, 0.0005);
  // The imperial 2 in sight starts the path more than 0.05 m below the
  // line; the point-blank distance still runs past the 100 yd crossing.
  EXPECT_GT(doc["point_blank_range"].get<double>(), 91.44);
  EXPECT_LT(doc["point_blank_range"].get<double>(), 3 * 91.44);
  EXPECT_NEAR(doc["zero_angle_moa"].get<double>(), 4.30, 0.005);
  // The adjustment adds the 2 in (0.0508 m) sight height as an angle over 100 yd (91.44 m): 0.0508
  // / 91.44 × 3437.75 ≈ 1.91 MOA, giving about 6.21 MOA. The 1e-9 tolerance requires exactly this
  // small-angle sum.
  EXPECT_NEAR(doc["sight_adjustment_moa"].get<double>(),
              doc["zero_angle_moa"].get<double>() + 0.0508 / 91.44 * 3437.75, 1e-9);
  // Pins two-space indentation and max_ordinate as the first key straight after the opening brace.
  EXPECT_EQ(j.out.substr(0, 20), "{\n  \"max_ordinate\": ");

  const RunResult c = run(with(kZero100, {"-o", "csv"}));
  ASSERT_EQ(c.status, 0) << c.err;
  // The CSV has only four rows, with no point-blank range or sight adjustment. The maximum
  // ordinate is in metres to three places even though the units are imperial.
  EXPECT_EQ(c.out,
            "metric,value,unit\n"
            "zero_angle,0.0717,degrees\n"
            "zero_angle_moa,4.30,MOA\n"
            "zero_angle_mrad,1.25,mrad\n"
            "max_ordinate,0.052,meters\n");
}

TEST(ZeroCommand, TargetHeightIsInYards) {
  // One yard up at 100 yd is about 34 MOA above the flat zero.
  const RunResult flat = run(with(kZero100, {"-o", "json"}));
  // If the height were read as metres, the rise would be 1 / 91.44 × 3437.75 ≈ 37.6 MOA, outside
  // the 0.5 tolerance around 34.4. The flat run's status is not checked, because a failure there
  // also breaks the parse.
  const RunResult raised = run(with(kZero100, {"--target-height", "1", "-o", "json"}));
  ASSERT_EQ(raised.status, 0) << raised.err;
  const double rise = nlohmann::json::parse(raised.out)["zero_angle_moa"].get<double>() -
                      nlohmann::json::parse(flat.out)["zero_angle_moa"].get<double>();
  EXPECT_NEAR(rise, 0.9144 / 91.44 * 3437.75, 0.5);
}

TEST(ZeroCommand, EndingsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;  // the beginning of standard error
  };
  // Only this prefix is matched, so the rest of the message may change. Both 100000-distance cases
  // share it, which shows the zero search fails before the PDF refusal is reached.
  const std::string no_zero = "Error: MarvaneError { message: \"Cannot find zero angle";
  const Case cases[] = {
      // PDF: computed first, then refused: no card, status 1.
      {with(kZero100, {"-o", "pdf"}), 1, "",
       "Error: PDF output is not supported for zero calculation.\n"
       "Hint: Use --output json, --output csv, or --output table instead.\n"},
      {with(kZero, {"--target-distance", "100000"}), 1, "", no_zero},
      {with(kZero, {"--target-distance", "100000", "-o", "pdf"}), 1, "", no_zero},
      {with(kZero100, {"--temperature", "500"}), 1, "",
       "Error: \"--temperature 500 F is out of range (expected ~-148..392 F for imperial units)\"\n"},
      {with(kZero100, {"--pressure", "nan"}), 1, "",
       "Error: \"--pressure NaN inHg is out of range (expected ~8..33 inHg for imperial units)\"\n"},
      // Values the engine cannot fly are refused before it runs.
      {with(kZero, {"--target-distance", "0"}), 1, "",
       "Error: --target-distance must be a finite number above 0; got 0\n"},
      {with(kZero100, {"--sight-height", "nan", "-o", "pdf"}), 1, "",
       "Error: --sight-height must be a finite number; got NaN\n"},
      {{"zero", "-v", "0", "-b", "0.475", "-m", "168", "-d", "0.308", "--target-distance", "100"}, 1, "",
       "Error: --velocity must be a finite number above 0 and at most 6000; got 0\n"},
      // The bounds themselves are accepted.
      {with(kZero100, {"--temperature", "392", "--pressure", "8", "-o", "pdf"}), 1, "",
       "Error: PDF output is not supported"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    // substr on a shorter r.err returns the whole string, so a truncated error still fails the
    // comparison.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    // An error is one line; the PDF refusal adds its hint.
    if (c.status == 1) {
      // rfind(…, 0) == 0 tests whether the expected text starts with "Error: PDF". That includes
      // the bounds case, whose expected text is only a prefix but whose real output still carries
      // the hint.
      EXPECT_EQ(e2e::lines(r.err).size(), c.err.rfind("Error: PDF", 0) == 0 ? 2u : 1u) << r.err;
    }
  }
}

}  // namespace
}  // namespace marvane::e2e
