// The stability command run as a program: its box (also for PDF), JSON and
// CSV, saved profiles, and the missing-value errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// A 168 gr .308 bullet, 1.215 in long, with a 1:10 twist; no velocity is given, so the box shows
// 2700 fps.
const std::vector<std::string> kMatch = {"stability", "-m", "168", "-d", "0.308", "-l", "1.215", "-t", "10"};

// The box starts with an empty line, which makes twelve lines in all.
const std::string kMatchBox =
    "\n"
    "╔════════════════════════════════════════╗\n"
    "║         Stability Analysis            ║\n"
    "╠════════════════════════════════════════╣\n"
    "║ Stability Factor (Sg):          2.47  ║\n"
    "║ Status:                Fully Stable  ║\n"
    "║ Twist Rate:                1:10\" RH  ║\n"
    "║ Min Twist (Sg=1.5):         1:12.8\"  ║\n"
    "║ Min Twist (Sg=1.0):         1:15.7\"  ║\n"
    "║ Bullet Length:            1.215   \"  ║\n"
    "║ Muzzle Velocity:           2700 fps  ║\n"
    "╚════════════════════════════════════════╝\n";

TEST(StabilityCommand, BoxForTableAndPdfAltitudeChangesNothing) {
  // The default table, the pdf format, two altitudes and an explicit 2700 fps must all print this
  // same box on stdout with nothing on stderr.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, {"-o", "pdf"}, {"--altitude", "5000"}, {"-v", "2700", "--altitude=-300"}}) {
    const RunResult r = run(with(kMatch, extra));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kMatchBox) << (extra.empty() ? "" : extra.front());
  }
}

TEST(StabilityCommand, MetricTwistInMillimetres) {
  // The same bullet in metric: 7.8232 mm is 0.308 in, 30.861 mm is 1.215 in, 254 mm is 10 in and
  // 822.96 m/s is 2700 fps, so Sg is again 2.47.
  const RunResult r = run({"-u", "metric", "stability", "-m", "10.886", "-d", "7.8232", "-l", "30.861", "-t", "254",
                           "-v", "822.96"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = e2e::lines(r.out);
  // Twelve lines: the leading empty line plus the eleven lines of the box.
  ASSERT_EQ(lines.size(), 12u) << r.out;
  EXPECT_EQ(lines[4], "║ Stability Factor (Sg):          2.47  ║");
  EXPECT_EQ(lines[6], "║ Twist Rate:              1:254mm RH  ║");
  EXPECT_EQ(lines[7], "║ Min Twist (Sg=1.5):       1:325.8mm  ║");
  EXPECT_EQ(lines[9], "║ Bullet Length:           30.861  mm  ║");
  // Without --velocity: 823 m/s.
  EXPECT_EQ(lines[10], "║ Muzzle Velocity:            823 m/s  ║");
}

TEST(StabilityCommand, JsonAndCsv) {
  const RunResult j = run(with(kMatch, {"-o", "json"}));
  ASSERT_EQ(j.status, 0) << j.err;
  // Keys come in alphabetical order, and both minimum twists are rounded to two decimals.
  EXPECT_EQ(j.out,
            "{\n"
            "  \"bullet_diameter\": 0.308,\n"
            "  \"bullet_length\": 1.215,\n"
            "  \"bullet_mass\": 168.0,\n"
            "  \"min_twist_sg_1_0\": 15.73,\n"
            "  \"min_twist_sg_1_5\": 12.83,\n"
            "  \"muzzle_velocity\": 2700.0,\n"
            "  \"stability_factor\": 2.47,\n"
            "  \"status\": \"Fully Stable\",\n"
            "  \"twist_rate\": 10.0,\n"
            "  \"twist_rate_unit\": \"in/turn\",\n"
            "  \"units\": \"imperial\"\n"
            "}\n");

  const RunResult c = run(with(kMatch, {"-o", "csv", "-v", "1500"}));
  ASSERT_EQ(c.status, 0) << c.err;
  const auto lines = e2e::lines(c.out);
  // A header and exactly one data row.
  ASSERT_EQ(lines.size(), 2u) << c.out;
  EXPECT_EQ(lines[0], "sg,status,twist_rate,min_twist_sg1.5,min_twist_sg1.0,length,velocity");
  EXPECT_EQ(lines[1].substr(0, 18), "2.03,Fully Stable,");  // (1500 / 2700)^(1/3) of 2.47
  // The row ends with the length and the velocity as given.
  EXPECT_EQ(lines[1].substr(lines[1].size() - 11), ",1.215,1500");

  // A short, slow-twist bullet.
  const RunResult u = run({"stability", "-m", "55", "-d", "0.224", "-l", "0.9", "-t", "14", "-o", "csv"});
  // A 55 gr .224 bullet in a 1:14 twist rates 0.54, below 1, which is reported as UNSTABLE.
  EXPECT_EQ(e2e::lines(u.out).at(1).substr(0, 14), "0.54,UNSTABLE,") << u.out;
}

TEST(StabilityCommand, ProfileSuppliesMassAndDiameterInItsOwnUnits) {
  TempDir home;
  // Saved in grams and millimetres, used by an imperial run: converted to
  // grains and inches, not read as if they were.
  const RunResult saved = run_with_home(home, {"-u", "metric", "profile", "save", "m700", "-v", "823", "-b", "0.475",
                                               "-m", "10.886", "-d", "7.8232"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // The run gives no -u, so it is imperial; the profile's grams and millimetres are converted.
  const RunResult r = run_with_home(home, {"stability", "--profile", "m700", "-l", "1.215", "-t", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The same 2.47 as the imperial kMatch box shows that the converted values were used.
  EXPECT_EQ(e2e::lines(r.out).at(4), "║ Stability Factor (Sg):          2.47  ║");

  // A flag wins over the profile.
  const RunResult flag =
      run_with_home(home, {"stability", "--profile", "m700", "-m", "220", "-l", "1.215", "-t", "10"});
  // -m 220 replaces the profile's mass and raises Sg from 2.47 to 3.24.
  EXPECT_EQ(e2e::lines(flag.out).at(4), "║ Stability Factor (Sg):          3.24  ║") << flag.out;
}

TEST(StabilityCommand, Errors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Mass is reported missing before diameter. The last case lacks both, yet the pressure error
  // comes out, so the atmosphere is checked before the required values.
  const Case cases[] = {
      {{"stability", "-d", "0.308", "-l", "1.215", "-t", "10"}, "Error: --mass is required (or use --profile)\n"},
      {{"stability", "-l", "1.215", "-t", "10"}, "Error: --mass is required (or use --profile)\n"},
      {{"stability", "-m", "168", "-l", "1.215", "-t", "10"}, "Error: --diameter is required (or use --profile)\n"},
      {{"stability", "--profile", "none", "-l", "1.215", "-t", "10"},
       "Error: Profile 'none' not found. Use 'marvane profile list' to see available profiles.\n"},
      // A bullet the rule cannot rate.
      {{"stability", "-m", "168", "-d", "0.308", "-l", "1.215", "-t", "10", "--velocity=-1"},
       "Error: --velocity must be a finite number of 0 or above; got -1\n"},
      {{"stability", "-m", "168", "-d", "nan", "-l", "1.215", "-t", "10"},
       "Error: diameter must be a finite number of 0 or above; got NaN from --diameter\n"},
      {{"stability", "-m", "168", "-d", "0.308", "-l", "1.215", "-t", "inf"},
       "Error: --twist-rate must be a finite number; got inf\n"},
      // The atmosphere is checked first.
      {{"-u", "metric", "stability", "-l", "30", "-t", "254", "--pressure", "1200"},
       "Error: \"--pressure 1200 hPa is out of range (expected ~250..1100 hPa for metric units)\"\n"},
  };
  // An empty home, so --profile none finds nothing.
  TempDir home;
  for (const Case& c : cases) {
    const RunResult r = run_with_home(home, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(StabilityCommand, FactorOutOfTheDoublesIsRefusedInEveryFormat) {
  // Each input is finite, yet the rule overflows (huge mass) or becomes
  // 0 / 0 (vanishing diameter): no rating is printed. A length far outside
  // any bullet's is refused before the rule.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A 1e-300 in diameter with a 1.2e-300 in length is 4 calibres and passes the length check, yet
  // the rule gives NaN; the same diameter with a 1.2 in length is refused against bounds of 5e-301
  // to 1e-299.
  const Case cases[] = {
      {{"stability", "-m", "1e308", "-d", "0.308", "-l", "1.2", "-t", "10"},
       "Error: the stability factor is not a finite number (inf) for mass 1e+308 gr, diameter 0.308 in, length "
       "1.2 in, twist 10 in per turn and velocity 2700 fps\n"},
      {{"stability", "-m", "168", "-d", "1e-300", "-l", "1.2e-300", "-t", "10"},
       "Error: the stability factor is not a finite number (NaN) for mass 168 gr, diameter 1e-300 in, length "
       "1.2e-300 in, twist 10 in per turn and velocity 2700 fps\n"},
      {{"stability", "-m", "168", "-d", "0.308", "-l", "1e-308", "-t", "10"},
       "Error: --length must be a finite length from 0.5 to 10 calibres of the bullet's diameter (0.154 to 3.08); "
       "got 1e-308\n"},
      {{"stability", "-m", "168", "-d", "1e-300", "-l", "1.2", "-t", "10"},
       "Error: --length must be a finite length from 0.5 to 10 calibres of the bullet's diameter (5e-301 to "
       "1e-299); got 1.2\n"},
      {{"-u", "metric", "stability", "-m", "1e308", "-d", "7.8", "-l", "30", "-t", "254", "-v", "800"},
       "Error: the stability factor is not a finite number (inf) for mass 1e+308 g, diameter 7.8 mm, length 30 "
       "mm, twist 254 mm per turn and velocity 800 m/s\n"},
  };
  for (const Case& c : cases) {
    // Every output format must give the same error, with stdout empty, so pdf, json and csv print
    // no partial rating.
    for (const char* format : {"table", "pdf", "json", "csv"}) {
      const RunResult r = run(with(c.args, {"-o", format}));
      EXPECT_EQ(r.status, 1) << format;
      EXPECT_EQ(r.out, "") << format;
      EXPECT_EQ(r.err, c.err) << format;
    }
  }

  // A zero length or diameter keeps its defined answer: Sg 0, unstable.
  const struct {
    const char* diameter;
    const char* length;
  } zeros[] = {{"0.308", "0"}, {"0", "1.2"}};
  // A length or diameter of exactly 0 is not refused by the calibre check; it rates 0.00 and
  // UNSTABLE with status 0.
  for (const auto& z : zeros) {
    const RunResult zero =
        run({"stability", "-m", "168", "-d", z.diameter, "-l", z.length, "-t", "10", "-o", "csv"});
    EXPECT_EQ(zero.status, 0) << zero.err;
    EXPECT_EQ(e2e::lines(zero.out).at(1).substr(0, 14), "0.00,UNSTABLE,") << zero.out;
  }
}

}  // namespace
}  // namespace marvane::e2e
