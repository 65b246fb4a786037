// Where `marvane trajectory` takes each input from: flags, a rifle CSV row,
// a location CSV row and a saved profile, with the lines they print.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/number_text.hpp"
#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// Rifle CSV for --profile. Its misspelt 'Velocty' header draws the did-you-mean warning that the
// message cases expect on each read. R700 has eight cells for nine columns, so it has no
// ZERO_RANGE. ZEROVEL gives only a velocity of 0, and ZEROED only a velocity of 2700 and a
// ZERO_RANGE of 200.
constexpr const char* kRifles =
    "# rifle data\n"
    "RIFLE_NAME,Velocty,VEL_ADJ,BC,BC_ADJ,ZERO_TEMP,ZERO_ALT,Diameter,ZERO_RANGE\n"
    "R700,2710,15,0.61,0.98,40,500,0.308\n"
    "ZEROVEL,0,,,,,,\n"
    "ZEROED,2700,,,,,,,200\n";
// Location CSV for --location. Row S fills every column. Row HOT gives only TEMP, and its 500 F is
// above the range the temperature flag accepts, so loading it ends in the range error.
constexpr const char* kSites =
    "LOCATION_NAME,WIND_DIR,TEMP,PRESSURE,HUMIDITY,ALT\n"
    "S,45,50,25.5,35,1200\n"
    "HOT,,500,,,\n";

// Writes both CSVs into a temporary home and saves two profiles through the program itself, so
// every run in a test reads the same files and profiles. gtest builds a fresh fixture for each
// test, so no test sees another test's home.
class TrajectoryInputsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // write_file returns the path it wrote. These paths go into the --profile and --location
    // arguments and into the expected "Loaded ... from" messages.
    rifles = home.write_file("rifles.csv", kRifles);
    sites = home.write_file("sites.csv", kSites);
    // "hunt" stores options that no CSV column holds (drag model, twist, sight height, bullet
    // length, shooting angle), so the precedence cases can tell which source each value came from.
    const RunResult saved = marvane({"profile", "save", "hunt", "-v", "2650", "-b", "0.45", "-m", "140", "-d",
                                     "0.264", "--drag-model", "g7", "--twist-rate", "8", "--sight-height", "1.8",
                                     "--wind-speed", "5", "--shooting-angle", "3", "--twist-right", "false",
                                     "--bullet-length", "1.35"});
    // A fatal failure in SetUp keeps the test body from running, and the save's stderr is printed
    // with it.
    ASSERT_EQ(saved.status, 0) << saved.err;
    // "zeroed" stores a zero distance of 100 and an auto-zero of 250. The case that reads it
    // expects the output of --auto-zero 250 with no --zero-distance flag.
    const RunResult zeroed = marvane({"profile", "save", "zeroed", "-v", "2650", "-b", "0.45", "-m", "140", "-d",
                                      "0.264", "--zero-distance", "100", "--auto-zero", "250"});
    ASSERT_EQ(zeroed.status, 0) << zeroed.err;
  }

  // Every run gets the fixture's home, which is where the profiles saved in SetUp are found.
  RunResult marvane(std::vector<std::string> args) { return run_with_home(home, std::move(args)); }

  // Loads one rifle row, R700 unless another is named. The message cases pass "r700" and still get
  // R700's values, so the row name is matched without regard to case.
  std::vector<std::string> rifle(const char* row = "R700") const {
    return {"--profile", rifles, "--profile-row", row};
  }
  std::vector<std::string> site(const char* row = "S") const { return {"--location", sites, "--site", row}; }

  TempDir home;
  std::string rifles;
  std::string sites;
};

// Every source gives the same shot as the flags that state its values.
TEST_F(TrajectoryInputsE2e, EachSourceGivesTheShotOfItsFlags) {
  // JSON with --full prints the whole trajectory out to 300, so any input that differs between two
  // runs changes stdout.
  const std::vector<std::string> shot = {"trajectory", "--max-range", "300", "-o", "json", "--full"};
  // Every run needs a mass and a diameter (see the error cases), so the CSV cases add these.
  const std::vector<std::string> bullet = {"-m", "168", "-d", "0.308"};
  // what labels a failure. sources reads values from rows or a profile. flags states as plain
  // options the values those sources should give.
  struct Case {
    const char* what;
    std::vector<std::string> sources;
    std::vector<std::string> flags;
  };
  // The flags column records the precedence. In "flags beat rows; defaults yield", --humidity 50
  // is given, but the expected run keeps row S's 35, because a flag at its default does not
  // displace a row's value. --twist-right true gives way to the profile's false in the same way.
  // When both rows are read, the location's 50 F and 1200 replace the rifle's ZERO_TEMP 40 and
  // ZERO_ALT 500. A rifle row read over a profile brings velocity, BC, their adjustments,
  // temperature and altitude, while mass, diameter and the g7 drag model stay the profile's.
  const Case cases[] = {
      {"rifle row", with(rifle(), bullet),
       {"-v", "2710", "--velocity-adjustment", "15", "-b", "0.61", "--bc-adjustment", "0.98", "--temperature", "40",
        "--altitude", "500", "-m", "168", "-d", "0.308"}},
      {"location row", with(site(), bullet, {"--wind-speed", "10"}),
       {"--wind-direction", "45", "--temperature", "50", "--pressure", "25.5", "--humidity", "35", "--altitude",
        "1200", "--wind-speed", "10", "-m", "168", "-d", "0.308"}},
      {"location beats the rifle's zero-day cells", with(rifle(), site(), bullet),
       {"-v", "2710", "--velocity-adjustment", "15", "-b", "0.61", "--bc-adjustment", "0.98", "--wind-direction",
        "45", "--temperature", "50", "--pressure", "25.5", "--humidity", "35", "--altitude", "1200", "-m", "168",
        "-d", "0.308"}},
      {"flags beat rows; defaults yield",
       with(with(rifle(), site()), bullet,
            {"-v", "2600", "-b", "0.4", "--humidity", "50", "--wind-direction", "90", "--wind-speed", "8",
             "--temperature", "70", "--pressure", "29", "--altitude", "10"}),
       {"-v", "2600", "--velocity-adjustment", "15", "-b", "0.4", "--bc-adjustment", "0.98", "--humidity", "35",
        "--wind-direction", "90", "--wind-speed", "8", "--temperature", "70", "--pressure", "29", "--altitude", "10",
        "-m", "168", "-d", "0.308"}},
      {"rifle velocity 0 yields to the default", with(rifle("ZEROVEL"), bullet), with({"-v", "2800"}, bullet)},
      {"zero distance from the rifle row", with(rifle("ZEROED"), bullet),
       with({"-v", "2700", "--auto-zero", "200"}, bullet)},
      {"zero distance flag beats the row", with(rifle("ZEROED"), bullet, {"--auto-zero", "150"}),
       with({"-v", "2700", "--auto-zero", "150"}, bullet)},
      {"zero distance from the profile", {"--saved-profile", "zeroed"},
       {"-v", "2650", "-b", "0.45", "-m", "140", "-d", "0.264", "--auto-zero", "250"}},
      {"saved profile", {"--saved-profile", "hunt"},
       {"-v", "2650", "-b", "0.45", "-m", "140", "-d", "0.264", "--drag-model", "g7", "--twist-rate", "8",
        "--sight-height", "1.8", "--wind-speed", "5", "--shooting-angle", "3", "--twist-right", "false",
        "--bullet-length", "1.35"}},
      {"flags beat the profile; --velocity keeps the flag's drag model",
       {"--saved-profile", "hunt", "-v", "2600", "-m", "150", "--wind-speed", "2", "--shooting-angle", "-2",
        "--twist-rate", "10", "--twist-right", "true"},
       {"-v", "2600", "-b", "0.45", "-m", "150", "-d", "0.264", "--twist-rate", "10", "--sight-height", "1.8",
        "--wind-speed", "2", "--shooting-angle", "-2", "--twist-right", "false", "--bullet-length", "1.35"}},
      {"rifle row beats the profile; the profile still names the drag model",
       with(rifle(), {"--saved-profile", "hunt"}),
       {"--drag-model", "g7", "-v", "2710", "--velocity-adjustment", "15", "-b", "0.61", "--bc-adjustment", "0.98", "--temperature", "40",
        "--altitude", "500", "-m", "140", "-d", "0.264", "--twist-rate", "8", "--sight-height", "1.8",
        "--wind-speed", "5", "--shooting-angle", "3", "--twist-right", "false", "--bullet-length", "1.35"}},
  };
  // Each case runs twice, once per argument list. An ASSERT failure leaves the test, so the cases
  // after a failing one do not run.
  for (const auto& c : cases) {
    const RunResult from_sources = marvane(with(shot, c.sources));
    const RunResult from_flags = marvane(with(shot, c.flags));
    ASSERT_EQ(from_sources.status, 0) << c.what << ": " << from_sources.err;
    ASSERT_EQ(from_flags.status, 0) << c.what << ": " << from_flags.err;
    // EXPECT_TRUE is used instead of EXPECT_EQ, so a mismatch prints only the first 300 characters
    // of each output rather than two whole trajectories.
    EXPECT_TRUE(from_sources.out == from_flags.out) << c.what << "\n" << from_sources.out.substr(0, 300)
                                                    << "\n" << from_flags.out.substr(0, 300);
  }
}

// A profile saved in metric must give the same shot in an imperial run. The comparison run gets
// its flags as metric values converted by hand.
TEST_F(TrajectoryInputsE2e, MetricProfileGivesTheSameShotInAnImperialRun) {
  ASSERT_EQ(marvane({"-u", "metric", "profile", "save", "mm", "-v", "823", "-b", "0.5", "-m", "10.9", "-d", "7.82",
                     "--sight-height", "40", "--wind-speed", "3", "--temperature", "25"})
                .status,
            0);
  const std::vector<std::string> shot = {"trajectory", "--max-range", "300", "-o", "json", "--full"};
  const RunResult from_profile = marvane(with(shot, {"--saved-profile", "mm"}));
  // Exact factors: 823 m/s / 0.3048 = 2700.13 fps (the 2700.1 in the stderr below), 10.9 g /
  // 0.06479891 = 168.21 gr, 7.82 mm / 25.4 = 0.3079 in, 40 mm / 25.4 = 1.575 in and 3 m/s /
  // 0.44704 = 6.71 mph.
  const RunResult from_flags =
      marvane(with(shot, {"-v", format_number(823 / 0.3048), "-b", "0.5", "-m", format_number(10.9 / 0.06479891),
                          "-d", format_number(7.82 / 25.4), "--sight-height", format_number(40 / 25.4),
                          "--wind-speed", format_number(3 / 0.44704)}));
  ASSERT_EQ(from_profile.status, 0) << from_profile.err;
  ASSERT_EQ(from_flags.status, 0) << from_flags.err;
  EXPECT_EQ(from_profile.out, from_flags.out);
  // The profile's stored temperature is not one the trajectory command reads.
  EXPECT_EQ(from_profile.err,
            "Loaded saved profile 'mm'\n"
            "Effective values: velocity=2700.1 (trued=2700.1), BC=0.500 (trued=0.5000)\n");
}

// Checks each run's exact stderr and status, and an empty stdout when the run stops.
TEST_F(TrajectoryInputsE2e, MessagesAndStops) {
  const std::vector<std::string> shot = {"trajectory", "--max-range", "100", "-o", "json"};
  // Printed on every read of the rifle CSV, because of its 'Velocty' header.
  const std::string warning = "Warning: Column 'Velocty' not recognized - did you mean 'VELOCITY'? Using VELOCITY.\n";
  // When mass and diameter are both missing, only this error is printed.
  const std::string mass_error = "Error: --mass is required (or use --saved-profile)\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // In the first case the trued values follow from row R700: velocity 2710 + VEL_ADJ 15 = 2725.0,
  // and BC 0.61 × BC_ADJ 0.98 = 0.5978. The second "Effective values" line appears only when a
  // location row is loaded. Rows that are not found only warn, and the run still succeeds. A
  // --profile with no --profile-row prints nothing at all, not even the column warning.
  const Case cases[] = {
      {"rifle and location rows", with(rifle("r700"), site(), {"-m", "168", "-d", "0.308"}), 0,
       warning + "Loaded profile 'r700' from \"" + rifles + "\"\nLoaded location 'S' from \"" + sites +
           "\"\n"
           "Effective values: velocity=2710.0 (trued=2725.0), BC=0.610 (trued=0.5978)\n"
           "                  altitude=1200, temp=50.0, pressure=25.50\n"},
      {"saved profile", {"--saved-profile", "hunt"}, 0,
       "Loaded saved profile 'hunt'\nEffective values: velocity=2650.0 (trued=2650.0), BC=0.450 (trued=0.4500)\n"},
      {"rows that are not there", with(rifle("R7"), site("X"), {"-m", "168", "-d", "0.308"}), 0,
       warning + "Warning: Failed to load profile: Row 'R7' not found in CSV\n"
                 "Warning: Failed to load location: Row 'X' not found in CSV\n"},
      {"--profile without --profile-row reads nothing", {"--profile", "rifles.csv", "-m", "168", "-d", "0.308"}, 0,
       ""},
      {"no mass and no diameter: only the mass", {}, 1, mass_error},
      {"no diameter", {"-m", "168"}, 1, "Error: --diameter is required (or use --saved-profile)\n"},
      {"rows print before the mass error", with(rifle(), {"-d", "0.308"}), 1,
       warning + "Loaded profile 'R700' from \"" + rifles + "\"\n" + mass_error},
      {"missing saved profile", {"--saved-profile", "nope"}, 1,
       "Error loading saved profile: Profile 'nope' not found. Use 'marvane profile list' to see available "
       "profiles.\n"},
      {"saved profile name outside the folder", {"--saved-profile", "../../etc/x"}, 1,
       "Error loading saved profile: Invalid profile name \"../../etc/x\": a name must not be empty, \".\" or "
       "\"..\", and must not contain '/' or NUL\n"},
      {"a CSV temperature is range-checked as the flag is", with(site("HOT"), {"-m", "168", "-d", "0.308"}), 1,
       "Loaded location 'HOT' from \"" + sites +
           "\"\nError: \"temperature 500 F from column TEMP of the location CSV row 'HOT' in \\\"" + sites +
           "\\\" is out of range (expected ~-148..392 F for imperial units)\"\n"},
      {"the same temperature as a flag is", {"--temperature", "500", "-m", "168", "-d", "0.308"}, 1,
       "Error: \"--temperature 500 F is out of range (expected ~-148..392 F for imperial units)\"\n"},
      {"a bad --bc-segment", {"-m", "168", "-d", "0.308", "--bc-segment", "1800:1500:0.2"}, 1,
       "Error: \"--bc-segment: VMIN must be < VMAX in '1800:1500:0.2'\"\n"},
  };
  // EXPECT rather than ASSERT, so every case is checked even after one fails.
  for (const auto& c : cases) {
    const RunResult r = marvane(with(shot, c.args));
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << c.what;
    // A run that stops prints nothing on stdout.
    if (c.status != 0) {
      EXPECT_EQ(r.out, "") << c.what;
    }
  }
}

}  // namespace
}  // namespace marvane::e2e
