// A shot the engine cannot fly ends with a message naming the value and its
// source, and status 1, before anything is computed: from flags, CSV rows
// and a hand-edited saved profile alike.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/refusal.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// The bullet alone; velocity and BC come from a CSV row or a profile.
const std::vector<std::string> kBullet = {"-m", "168", "-d", "0.308"};
// A complete imperial shot that flies unchanged; each case adds one bad value to it.
const std::vector<std::string> kShot = {"-v", "2700", "-b", "0.5", "-m", "168", "-d", "0.308"};

// A saved profile as the store writes it, with the mass edited by hand.
constexpr const char* kEditedProfile = R"({
  "name": "edited",
  "velocity": 2800.0,
  "bc": 0.5,
  "mass": -168,
  "diameter": 0.308,
  "drag_model": "G1",
  "units": "imperial",
  "temperature": 59.0,
  "pressure": 29.92,
  "humidity": 50.0,
  "altitude": 0.0
})";

// A saved imperial profile of a 2800 fps, 168 gr .308 load with one more
// field, as the profile file holds it.
std::string saved_load_with(const std::string& name, const std::string& field, const std::string& value) {
  // The extra field is written as the last key, so it needs no trailing comma, and its value is
  // pasted in as raw JSON, so "40.0" becomes a number.
  return "{\n  \"name\": \"" + name +
         "\",\n  \"velocity\": 2800.0,\n  \"bc\": 0.5,\n  \"mass\": 168.0,\n  \"diameter\": 0.308,\n"
         "  \"drag_model\": \"G1\",\n  \"units\": \"imperial\",\n  \"" +
         field + "\": " + value + "\n}";
}

TEST(ShotCheckE2e, NonsenseShotsStopWithTheValueAndItsSource) {
  TempDir home;
  // FAST has a 1e308 velocity and an empty BC; DRAGLESS has an empty velocity and an infinite BC.
  // The messages show that the adjustment left unset falls back to its default: 0 added to the
  // velocity, and a BC factor of 1.
  const std::string rifles = home.write_file("rifles.csv",
                                             "RIFLE_NAME,VELOCITY,BC\n"
                                             "FAST,1e308,\n"
                                             "DRAGLESS,,inf\n");
  const std::string sites = home.write_file("sites.csv", "LOCATION_NAME,ALTITUDE\nVOID,nan\n");
  // The edited profile has a negative mass, which no load can have.
  home.write_file(".marvane/profiles/edited.json", kEditedProfile);
  home.write_file(".marvane/profiles/long.json", saved_load_with("long", "bullet_length", "40.0"));
  // The helper writes a correction table at this path, and the expected message shows it gives a
  // NaN factor; the ASSERT stops the test if the table could not be made.
  const std::string table = home.file("nan.bccr");
  RunOptions make_table;
  make_table.binary = MARVANE_MAKE_BC_TABLE;
  make_table.args = {"bccr", table, "nan"};
  ASSERT_EQ(run(make_table).status, 0);

  struct Case {
    std::vector<std::string> args;
    std::string last_line;
  };
  // Traced from the messages: the velocity adjustment is added (2700 + -2800 = -100) and the BC
  // adjustment multiplies (0.5 × -1 = -0.5, 0.5 × 0 = 0). A bore height of 5e-324 is above 0 but
  // becomes 0 in metres, so it is refused with "(0 m)". Bullet lengths must be 0.5 to 10 calibres:
  // 0.154 to 3.08 in for 0.308 in, and 3.9 to 78 mm for 7.8 mm.
  const Case cases[] = {
      {with(kShot, {"--wind-speed", "nan"}),
       "Error: wind speed must be a finite number from -335.54 to 335.54 mph; got NaN from --wind-speed"},
      {with(kShot, {"--wind-direction", "inf", "--wind-speed", "10"}),
       "Error: wind direction must be a finite number; got inf from --wind-direction"},
      {with(kShot, {"--angle", "nan"}), "Error: --angle must be a finite number of degrees from -90 to 90; got NaN"},
      {with(kShot, {"--velocity-adjustment", "nan"}),
       "Error: velocity after adjustment must be a finite number above 0 and at most 6000; got NaN "
       "(2700 from --velocity, NaN from --velocity-adjustment)"},
      {with(kShot, {"--bc-adjustment", "0"}),
       "Error: BC after adjustment must be a finite number above 0; got 0 (0.5 from --bc, 0 from --bc-adjustment)"},
      {with(kShot, {"--bc-adjustment=-1"}),
       "Error: BC after adjustment must be a finite number above 0; got -0.5 (0.5 from --bc, -1 from "
       "--bc-adjustment)"},
      {with(kShot, {"--bc-adjustment", "nan"}),
       "Error: BC after adjustment must be a finite number above 0; got NaN (0.5 from --bc, NaN from "
       "--bc-adjustment)"},
      {with(kShot, {"--velocity-adjustment", "-2800"}),
       "Error: velocity after adjustment must be a finite number above 0 and at most 6000; got -100 "
       "(2700 from --velocity, -2800 from --velocity-adjustment)"},
      {with(kShot, {"--angle", "1e308"}),
       "Error: --angle must be a finite number of degrees from -90 to 90; got 1e+308"},
      {with(kBullet, {"--profile", rifles, "--profile-row", "FAST"}),
       "Error: velocity after adjustment must be a finite number above 0 and at most 6000; got 1e+308 "
       "(1e+308 from column VELOCITY of the rifle CSV row 'FAST' in \"" +
           rifles + "\", 0 from the default)"},
      {with(kBullet, {"--profile", rifles, "--profile-row", "DRAGLESS"}),
       "Error: BC after adjustment must be a finite number above 0; got inf (inf from column BC of the rifle CSV "
       "row 'DRAGLESS' in \"" +
           rifles + "\", 1 from the default)"},
      {{"--saved-profile", "edited"},
       "Error: mass must be a finite number above 0; got -168 from \"mass\" of the saved profile 'edited'"},
      // Beyond the issue's rows: a location cell, the shooting angle, a
      // correction table's factor, a hand-made band, a zero-day flag and the
      // velocity the powder model leaves.
      {with(kShot, {"--location", sites, "--site", "VOID"}),
       "Error: altitude must be a finite number; got NaN from column ALTITUDE of the location CSV row 'VOID' in \"" +
           sites + "\""},
      {with(kShot, {"--shooting-angle", "100"}),
       "Error: shooting angle must be a finite number of degrees from -90 to 90; got 100 from --shooting-angle"},
      {with(kShot, {"--bc-table", table}),
       "Error: BC after the table's correction must be a finite number above 0; got NaN (0.5 from the BC after "
       "adjustment, NaN from the BC table \"" +
           table + "\")"},
      {with(kShot, {"--bc-segment", "1000:3000:inf"}),
       "Error: BC of --bc-segment '1000:3000:inf' must be a finite number above 0; got inf"},
      {with(kShot, {"--auto-zero", "100", "--zero-temperature", "nan"}),
       "Error: --zero-temperature must be a finite number; got NaN"},
      {with(kShot, {"--use-powder-sensitivity", "--powder-temp=-1e308"}),
       "Error: velocity after the powder-temperature model must be a finite number above 0 and at most 6000; got "
       "inf (2700 from the velocity after adjustment, 1 from --powder-temp-sensitivity, -1e+308 from --powder-temp, "
       "59 from the temperature)"},
      {with(kShot, {"--powder-temp-curve", "40:1e308,70:2700", "--temperature", "40"}),
       "Error: velocity after the powder-temperature model must be a finite number above 0 and at most 6000; got "
       "1e+308 from --powder-temp-curve"},
      // A bore on or below the ground starts the bullet where a run ends;
      // the automatic zero's search always stops at the ground.
      {with(kShot, {"--bore-height", "0"}),
       "Error: --bore-height (the bore's height above the ground) must be a finite number above 0; got 0"},
      {with(kShot, {"--bore-height=-1", "--ignore-ground-impact", "--auto-zero", "100"}),
       "Error: --bore-height (the bore's height above the ground) must be a finite number above 0; got -1"},
      {with(kShot, {"--bore-height", "5e-324"}),
       "Error: --bore-height (the bore's height above the ground) must be a finite number above 0; got 5e-324 "
       "(0 m)"},
      {with(kShot, {"--bore-height", "nan", "--ignore-ground-impact"}),
       "Error: --bore-height (the bore's height above the ground) must be a finite number; got NaN"},
      {with(kShot, {"--max-range", "0"}), "Error: --max-range must be a finite number above 0; got 0"},
      {with(kShot, {"--max-range=-5"}), "Error: --max-range must be a finite number above 0; got -5"},
      // A length no bullet has, from the flag or the saved profile.
      {with(kShot, {"--bullet-length", "1e-9", "--enable-aerodynamic-jump", "--wind-speed", "10",
                    "--wind-direction", "90"}),
       "Error: bullet length must be a finite length from 0.5 to 10 calibres of the bullet's diameter (0.154 to "
       "3.08); got 1e-09 from --bullet-length"},
      {{"--saved-profile", "long"},
       "Error: bullet length must be a finite length from 0.5 to 10 calibres of the bullet's diameter (0.154 to "
       "3.08); got 40 from \"bullet_length\" of the saved profile 'long'"},
      {{"--units", "metric", "-v", "800", "-b", "0.5", "-m", "10.9", "-d", "7.8", "--bullet-length", "79"},
       "Error: bullet length must be a finite length from 0.5 to 10 calibres of the bullet's diameter (3.9 to "
       "78); got 79 from --bullet-length"},
  };
  for (const Case& c : cases) {
    // Every case runs as trajectory -o json with the shared home, so the CSVs, profiles and table
    // written above can be found by the paths in the messages.
    EXPECT_TRUE(refused_with(run_with_home(home, with({"trajectory", "-o", "json"}, c.args)), c.last_line));
  }
}

// Finite but absurd winds, target speeds, run counts and bullet lengths
// stop every command that takes them, each with the bound in the unit of
// its flag: 150 m/s, 335.54 mph (150 m/s rounded down), either way.
TEST(ShotCheckE2e, AbsurdSpeedsRunCountsAndLengthsStopWithTheirBound) {
  TempDir home;
  // A saved wind of 400 mph, above the 335.54 mph bound.
  home.write_file(".marvane/profiles/gusty.json", saved_load_with("gusty", "wind_speed", "400.0"));
  // 150 m/s is about 335.5405 mph; rounding down gives 335.54, so the boundary value itself still
  // flies.
  const std::string mph = "a finite number from -335.54 to 335.54 mph";
  const std::string ms = "a finite number from -150 to 150 m/s";
  const std::vector<std::string> metric_shot = {"-v", "800", "-b", "0.5", "-m", "10.9", "-d", "7.8"};
  const std::vector<std::string> card = with({"--sample-trajectory", "-o", "pdf", "--output-file"},
                                             {home.file("card.pdf")});
  struct Case {
    std::vector<std::string> args;
    std::string last_line;
  };
  // trajectory names the source after the value ("from --wind-speed"), while come-ups,
  // range-table, wind-card and monte-carlo put the flag first. 9007199254740993 is 2^53 + 1, which
  // a double cannot hold, and 18446744073709551615 is 2^64 - 1; both are quoted exactly as typed.
  const Case cases[] = {
      {with({"trajectory"}, kShot, {"--wind-speed=1e9"}),
       "Error: wind speed must be " + mph + "; got 1e+09 from --wind-speed"},
      {with({"trajectory"}, kShot, {"--wind-speed=-1e9"}),
       "Error: wind speed must be " + mph + "; got -1e+09 from --wind-speed"},
      {with({"-u", "metric", "trajectory"}, metric_shot, {"--wind-speed", "150.5"}),
       "Error: wind speed must be " + ms + "; got 150.5 from --wind-speed"},
      {{"trajectory", "--saved-profile", "gusty"},
       "Error: wind speed must be " + mph + "; got 400 from \"wind_speed\" of the saved profile 'gusty'"},
      {with({"trajectory"}, kShot, {"--wind-segment", "5:90:200", "--wind-segment", "1e9:90:500"}),
       "Error: speed of --wind-segment '1e9:90:500' must be " + mph + "; got 1e+09"},
      {with({"-u", "metric", "trajectory"}, metric_shot, {"--wind-segment", "151:90:500"}),
       "Error: speed of --wind-segment '151:90:500' must be " + ms + "; got 151"},
      {with(with({"trajectory"}, kShot), card, {"--target-speed=nan"}), "Error: --target-speed must be " + mph + "; got NaN"},
      {with(with({"trajectory"}, kShot), card, {"--target-speed=1e308"}),
       "Error: --target-speed must be " + mph + "; got 1e+308"},
      {with(with({"trajectory"}, kShot), card, {"--target-speed=-1e308"}),
       "Error: --target-speed must be " + mph + "; got -1e+308"},
      {with({"come-ups"}, kShot, {"--zero-distance", "100", "--wind-speed=1e9"}),
       "Error: --wind-speed must be " + mph + "; got 1e+09"},
      {with({"-u", "metric", "come-ups"}, metric_shot, {"--zero-distance", "100", "--wind-speed=-150.1"}),
       "Error: --wind-speed must be " + ms + "; got -150.1"},
      {with({"range-table"}, kShot, {"--zero-distance", "100", "--wind-speed=-1e9"}),
       "Error: --wind-speed must be " + mph + "; got -1e+09"},
      {with({"wind-card"}, kShot, {"--zero-distance", "100", "--wind-speeds", "5,1e9"}),
       "Error: --wind-speeds must be " + mph + "; got 1e+09"},
      {with({"monte-carlo"}, kShot, {"--wind-speed=1e9"}), "Error: --wind-speed must be " + mph + "; got 1e+09"},
      {with({"-u", "metric", "monte-carlo"}, metric_shot, {"--wind-std", "151"}),
       "Error: --wind-std must be " + ms + "; got 151"},
      {with({"monte-carlo"}, kShot, {"-n", "1000001"}),
       "Error: --num-sims must be a count of at most 1000000; got 1000001"},
      {with({"monte-carlo"}, kShot, {"-n", "1000000000"}),
       "Error: --num-sims must be a count of at most 1000000; got 1000000000"},
      // Counts beyond a double's whole numbers are quoted as typed.
      {with({"monte-carlo"}, kShot, {"-n", "9007199254740993"}),
       "Error: --num-sims must be a count of at most 1000000; got 9007199254740993"},
      {with({"monte-carlo"}, kShot, {"-n", "18446744073709551615"}),
       "Error: --num-sims must be a count of at most 1000000; got 18446744073709551615"},
      // Bullet lengths are held to 0.5 to 10 calibres by every command.
      {{"stability", "-m", "168", "-d", "0.308", "-l", "1e-9", "-t", "10"},
       "Error: --length must be a finite length from 0.5 to 10 calibres of the bullet's diameter (0.154 to 3.08); "
       "got 1e-09"},
      {{"-u", "metric", "stability", "-m", "10.9", "-d", "7.8", "-l", "80", "-t", "254"},
       "Error: --length must be a finite length from 0.5 to 10 calibres of the bullet's diameter (3.9 to 78); "
       "got 80"},
      // A profile is refused a length no run would take.
      {{"profile", "save", "overlong", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308", "--bullet-length", "5"},
       "Error: --bullet-length must be a finite length from 0.5 to 10 calibres of the bullet's diameter "
       "(0.154 to 3.08); got 5"},
      {{"-u", "metric", "profile", "save", "short", "-v", "823", "-b", "0.475", "-m", "10.89", "-d", "7.82",
        "--bullet-length", "1.2"},
       "Error: --bullet-length must be a finite length from 0.5 to 10 calibres of the bullet's diameter "
       "(3.91 to 78.2); got 1.2"},
  };
  for (const Case& c : cases) {
    // These cases give the full command themselves; only the home is added.
    EXPECT_TRUE(refused_with(run_with_home(home, c.args), c.last_line));
  }
  EXPECT_FALSE(std::filesystem::exists(home.file("card.pdf")));
  // A refused profile save leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(home.file(".marvane/profiles/overlong.json")));
  EXPECT_FALSE(std::filesystem::exists(home.file(".marvane/profiles/short.json")));
}

// The edges of the rules: the ceiling of the velocity and vertical shots
// still fly.
TEST(ShotCheckE2e, ShotsAtTheEdgesOfTheRulesFly) {
  // Each entry sits on a boundary: velocity exactly 6000, vertical ±90 degrees with a short range,
  // 1 fps left after the adjustment, winds at ±335.54 mph, and lengths of exactly 0.5 and 10
  // calibres. A bore at or below 0 flies only when ground impact is ignored, and a tiny positive
  // bore height works with the automatic zero.
  const std::vector<std::vector<std::string>> edges = {
      {"-v", "6000", "-b", "0.5", "-m", "168", "-d", "0.308"},
      with(kShot, {"--angle", "90", "--max-range", "10"}),
      with(kShot, {"--angle=-90", "--max-range", "10", "--ignore-ground-impact"}),
      with(kShot, {"--velocity-adjustment", "-2699"}),
      with(kShot, {"--wind-speed=-335.54", "--target-speed", "335.54"}),
      with(kShot, {"--wind-segment", "335.54:90:500"}),
      // A run that ignores the ground starts anywhere.
      with(kShot, {"--bore-height", "0", "--ignore-ground-impact"}),
      with(kShot, {"--bore-height=-1", "--ignore-ground-impact"}),
      with(kShot, {"--bore-height", "1e-300", "--auto-zero", "100"}),
      with(kShot, {"--max-range", "1e-300"}),
      with(kShot, {"--bullet-length", "0.154"}),
      with(kShot, {"--bullet-length", "3.08", "--enable-aerodynamic-jump"}),
  };
  for (const auto& args : edges) {
    // These run with no home set up, since no entry reads a profile or file.
    const RunResult r = run(with({"trajectory", "-o", "json"}, args));
    EXPECT_EQ(r.status, 0) << args[1] << ": " << r.err;
  }
}

}  // namespace
}  // namespace marvane::e2e
