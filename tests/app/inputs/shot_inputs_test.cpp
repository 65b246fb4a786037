/*
 * Tests for the helpers that merge shot inputs. `first_given` takes the first present value in
 * priority order, and `unless_default` and `if_positive` turn flags into "not given".
 * `from_profile` reads a field that may be unset. `require_saved_profile` and `load_source_row`
 * run against a temporary home folder.
 */
#include "app/inputs/shot_inputs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/profile_fixture.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

TEST(ShotInputs, SourcesInPriorityOrder) {
  const std::optional<double> none;
  // The first present value wins. The 9.0 fallback applies only when every value is absent, and
  // with no fallback the result is empty.
  EXPECT_EQ(first_given({none, std::optional<double>(2.0), std::optional<double>(3.0)}, 9.0), 2.0);
  EXPECT_EQ(first_given({none, none}, 9.0), 9.0);
  EXPECT_FALSE(first_given({none}).has_value());

  // A flag equal to its default yields; NaN differs from everything.
  EXPECT_FALSE(unless_default(50.0, 50.0).has_value());
  // -0.5 differs from the default 0.0, so it is kept.
  EXPECT_EQ(unless_default(-0.5, 0.0), -0.5);
  // NaN compares unequal even to itself, so it never matches a default and is passed through.
  EXPECT_TRUE(std::isnan(*unless_default(std::numeric_limits<double>::quiet_NaN(), 0.0)));

  // Only values strictly above zero are kept. Zero, negatives and absent values give nothing.
  EXPECT_EQ(if_positive(0.1), 0.1);
  EXPECT_FALSE(if_positive(0.0).has_value());
  EXPECT_FALSE(if_positive(-1.0).has_value());
  EXPECT_FALSE(if_positive(none).has_value());

  std::optional<ProfileData> profile;
  // An absent profile gives nothing. A field the sample profile leaves unset also gives nothing
  // until it is assigned.
  EXPECT_FALSE(from_profile(profile, &ProfileData::velocity).has_value());
  profile = test_support::sample_profile();
  EXPECT_EQ(from_profile(profile, &ProfileData::velocity), 2800.0);
  EXPECT_FALSE(from_profile(profile, &ProfileData::twist_rate).has_value());
  profile->twist_rate = 10.0;
  EXPECT_EQ(from_profile(profile, &ProfileData::twist_rate), 10.0);
}

class SavedProfiles : public ::testing::Test {
 protected:
  // Each call builds a context with the chosen units over the fixture's shared diagnostics,
  // environment and files.
  CommandContext context(UnitSystem units) { return CommandContext{units, diagnostics_, environment_, files_}; }

  test_support::TempDir home_;
  // `home_` is declared first, so it exists before `environment_` reads its path. Reordering the
  // members would break this.
  FixedEnvironment environment_{FixedEnvironment::Variables{{"HOME", home_.path.string()}}};
  FileSystem files_;
  CapturedDiagnostics diagnostics_;
};

TEST_F(SavedProfiles, TableCommandsGetTheProfileInTheRunsUnitsOrAStop) {
  ASSERT_TRUE(ProfileStore(home_.path / ".marvane" / "profiles", files_).save(test_support::sample_profile()).ok());
  // The sample profile is stored as 2800 fps. A metric run receives it converted: 2800 × 0.3048 =
  // 853.44 m/s.
  auto metric = require_saved_profile("m700", context(UnitSystem::Metric));
  ASSERT_TRUE(metric.ok());
  EXPECT_EQ(metric->units, UnitSystem::Metric);
  EXPECT_NEAR(metric->velocity, 853.44, 1e-9);

  // A missing profile stops with status 1. The message lives only in the error, so nothing is
  // written to diagnostics.
  auto missing = require_saved_profile("none", context(UnitSystem::Imperial));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(),
            "Error: Profile 'none' not found. Use 'marvane profile list' to see available profiles.");
  EXPECT_EQ(missing.error().status, 1);
  EXPECT_EQ(diagnostics_.text(), "");
}

TEST_F(SavedProfiles, SourceRowsSayWhereTheyCameFrom) {
  const std::string file = home_.write_file("rifles.csv", "NAME,VELCITY\nA,2800\n");
  // The misspelled header is mapped to `VELOCITY` with a warning. Row "a" finds the row named "A".
  const CsvRow row = load_source_row(file, "a", "profile", diagnostics_);
  EXPECT_EQ(row.at("VELOCITY"), "2800");
  EXPECT_EQ(diagnostics_.text(),
            "Warning: Column 'VELCITY' not recognized - did you mean 'VELOCITY'? Using VELOCITY.\n"
            "Loaded profile 'a' from \"" + file + "\"\n");
  diagnostics_.clear();
  // An unknown row gives an empty row plus a warning. The column warning repeats because the file
  // is read again.
  EXPECT_TRUE(load_source_row(file, "B", "location", diagnostics_).empty());
  EXPECT_EQ(diagnostics_.text(),
            "Warning: Column 'VELCITY' not recognized - did you mean 'VELOCITY'? Using VELOCITY.\n"
            "Warning: Failed to load location: Row 'B' not found in CSV\n");
}

}  // namespace
}  // namespace marvane
