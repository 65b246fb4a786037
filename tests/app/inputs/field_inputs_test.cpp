/*
 * Checks how field-shot inputs are gathered and checked. gather_field_shot_values merges typed
 * options with a saved profile, keeping each value's source. checked_field_shot then refuses
 * values the engine cannot fly and returns the shot in engine units. The fixture points HOME at a
 * temporary folder, so profiles saved through ProfileStore are the ones the gather reads. Refusals
 * come back as a Stop whose text names the offending value and its source, with status 1.
 */
#include "app/inputs/field_inputs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/inputs/profile_store.hpp"
#include "support/profile_fixture.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

class FieldInputs : public ::testing::Test {
 protected:
  // Bundles the chosen units with the fixture's shared diagnostics, environment and file system,
  // so every gather in a test sees the same home and captured warnings.
  CommandContext context(UnitSystem units) { return CommandContext{units, diagnostics_, environment_, files_}; }

  void save(const ProfileData& profile) {
    // Saves into home_/.marvane/profiles, the folder profiles_folder yields for this HOME, so a
    // later gather by profile name finds the file.
    ASSERT_TRUE(ProfileStore(home_.path / ".marvane" / "profiles", files_).save(profile).ok());
  }

  // 2700 fps, BC 0.475, 168 gr, 0.308 in, all typed.
  static FieldShotOptions typed() {
    FieldShotOptions o;
    o.velocity = 2700.0;
    o.bc = 0.475;
    o.mass = 168.0;
    o.diameter = 0.308;
    return o;
  }

  // Gathered and checked, without values of the command's own.
  Result<FieldShot, Stop> gather(const FieldShotOptions& options, UnitSystem units) {
    MARVANE_TRY_ASSIGN(const FieldShotValues values, gather_field_shot_values(options, context(units)));
    // The empty list means the command adds no checks of its own beyond the shot's.
    return checked_field_shot(values, {});
  }

  test_support::TempDir home_;
  // home_ is declared before environment_, and members are built in declaration order, so
  // home_.path exists when HOME is set from it; swapping the two would read an unbuilt member.
  FixedEnvironment environment_{FixedEnvironment::Variables{{"HOME", home_.path.string()}}};
  FileSystem files_;
  CapturedDiagnostics diagnostics_;
};

// Typed imperial values come out in engine units. Defaults fill the rest: 2 in sight height, G1,
// temperature 15, humidity 50, and a pressure of 29.92 multiplied by 33.8639. Metric units instead
// give 50 mm of sight height and a pressure of 1013.25.
TEST_F(FieldInputs, TypedShotInEngineUnitsWithDefaults) {
  auto shot = gather(typed(), UnitSystem::Imperial);
  ASSERT_TRUE(shot.ok());
  EXPECT_DOUBLE_EQ(shot->velocity, 2700.0 * 0.3048);
  EXPECT_DOUBLE_EQ(shot->mass, 168.0 * 6.479891e-5);
  EXPECT_DOUBLE_EQ(shot->diameter, 0.308 * 0.0254);
  EXPECT_DOUBLE_EQ(shot->sight_height, 2.0 * 0.0254);  // 2 in when none is given
  EXPECT_EQ(shot->drag_model, DragModelArg::G1);
  EXPECT_DOUBLE_EQ(shot->station.temperature, 15.0);
  EXPECT_DOUBLE_EQ(shot->station.pressure, 29.92 * 33.8639);
  EXPECT_DOUBLE_EQ(shot->station.humidity, 50.0);

  // Metric: grams, mm, m/s, and 50 mm of sight height.
  FieldShotOptions metric = typed();
  metric.velocity = 823.0;
  metric.mass = 10.9;
  metric.diameter = 7.82;
  metric.altitude = 1000.0;
  auto m = gather(metric, UnitSystem::Metric);
  ASSERT_TRUE(m.ok());
  EXPECT_DOUBLE_EQ(m->mass, 10.9 * 0.001);
  EXPECT_DOUBLE_EQ(m->diameter, 7.82 * 0.001);
  EXPECT_DOUBLE_EQ(m->sight_height, 0.05);
  EXPECT_DOUBLE_EQ(m->station.pressure, 1013.25);
  EXPECT_DOUBLE_EQ(m->station.altitude, 1000.0);
  EXPECT_EQ(diagnostics_.text(), "");
}

// The cases run in the order the checks run: atmosphere, then the profile lookup, then each
// required value, then ranges. The first case has both a bad temperature and an unknown profile,
// and the temperature is reported.
TEST_F(FieldInputs, RefusalsInTheirOrder) {
  struct Case {
    const char* what;
    FieldShotOptions options;
    std::string line;
  };
  // The member pointer lets one helper blank or set any optional<double> field of the typed
  // options, leaving the rest valid.
  auto without = [](std::optional<double> FieldShotOptions::*field) {
    FieldShotOptions o = typed();
    o.*field = std::nullopt;
    return o;
  };
  auto with = [](std::optional<double> FieldShotOptions::*field, double value) {
    FieldShotOptions o = typed();
    o.*field = value;
    return o;
  };
  FieldShotOptions nothing;
  FieldShotOptions hot_and_missing_profile = nothing;
  hot_and_missing_profile.temperature = 500.0;
  hot_and_missing_profile.profile = "none";
  FieldShotOptions missing_profile = nothing;
  missing_profile.profile = "none";
  const std::vector<Case> cases = {
      // The atmosphere is checked before the profile is read.
      {"hot", hot_and_missing_profile,
       "Error: \"--temperature 500 F is out of range (expected ~-148..392 F for imperial units)\""},
      {"profile", missing_profile,
       "Error: Profile 'none' not found. Use 'marvane profile list' to see available profiles."},
      {"nothing", nothing, "Error: --velocity is required (or use --profile)"},
      {"bc", without(&FieldShotOptions::bc), "Error: --bc is required (or use --profile)"},
      {"mass", without(&FieldShotOptions::mass), "Error: --mass is required (or use --profile)"},
      {"diameter", without(&FieldShotOptions::diameter), "Error: --diameter is required (or use --profile)"},
      // Then the values the engine cannot fly.
      {"zero velocity", with(&FieldShotOptions::velocity, 0.0),
       "Error: velocity must be a finite number above 0 and at most 6000; got 0 from --velocity"},
      {"NaN BC", with(&FieldShotOptions::bc, std::nan("")),
       "Error: BC must be a finite number above 0; got NaN from --bc"},
      {"sight", with(&FieldShotOptions::sight_height, std::numeric_limits<double>::infinity()),
       "Error: sight height must be a finite number; got inf from --sight-height"},
  };
  for (const Case& c : cases) {
    auto shot = gather(c.options, UnitSystem::Imperial);
    ASSERT_FALSE(shot.ok()) << c.what;
    EXPECT_EQ(shot.error().text(), c.line) << c.what;
    EXPECT_EQ(shot.error().status, 1) << c.what;
  }
}

// Profile values are read in the profile's own metric units whatever the run uses: 10.886 g
// becomes 0.010886 kg and 38.1 mm becomes 0.0381 m. The profile's drag model is used when no
// velocity is typed.
TEST_F(FieldInputs, ProfileFillsTheGapsInItsOwnUnits) {
  // A metric profile used in an imperial run is converted, not read as inches.
  ProfileData metric = test_support::sample_profile("m");
  metric.units = UnitSystem::Metric;
  metric.velocity = 853.44;
  metric.mass = 10.886;
  metric.diameter = 7.8232;
  metric.sight_height = 38.1;
  metric.drag_model = "g7";
  save(metric);

  FieldShotOptions only_profile;
  only_profile.profile = "m";
  only_profile.drag_model = DragModelArg::G1;  // ignored: no velocity typed
  auto shot = gather(only_profile, UnitSystem::Imperial);
  ASSERT_TRUE(shot.ok());
  EXPECT_NEAR(shot->velocity, 853.44, 1e-9);
  EXPECT_NEAR(shot->diameter, 0.0078232, 1e-12);
  EXPECT_NEAR(shot->sight_height, 0.0381, 1e-12);
  EXPECT_NEAR(shot->mass, 0.010886, 1e-9);
  EXPECT_EQ(shot->drag_model, DragModelArg::G7);

  // With --velocity typed, the flags' drag model counts and the typed
  // values win over the profile's.
  FieldShotOptions with_velocity = only_profile;
  with_velocity.velocity = 2000.0;
  with_velocity.sight_height = 1.0;
  // The unchecked values are inspected directly because they carry each value's source, which the
  // checked shot does not.
  auto typed_shot = gather_field_shot_values(with_velocity, context(UnitSystem::Imperial));
  ASSERT_TRUE(typed_shot.ok());
  EXPECT_EQ(typed_shot->drag_model, DragModelArg::G1);
  EXPECT_EQ(typed_shot->velocity.value, 2000.0);
  EXPECT_EQ(typed_shot->velocity.source.text(), "--velocity");
  EXPECT_EQ(typed_shot->bc.source.text(), "\"bc\" of the saved profile 'm'");
  EXPECT_EQ(typed_shot->sight_height.value, 1.0);
  EXPECT_EQ(typed_shot->sight_height.source.text(), "--sight-height");
}

TEST_F(FieldInputs, ProfileValuesAreCheckedNamingTheProfile) {
  ProfileData broken = test_support::sample_profile("broken");
  broken.mass = -168;
  save(broken);
  FieldShotOptions options;
  options.profile = "broken";
  auto shot = gather(options, UnitSystem::Imperial);
  ASSERT_FALSE(shot.ok());
  EXPECT_EQ(shot.error().text(),
            "Error: mass must be a finite number above 0; got -168 from \"mass\" of the saved profile 'broken'");

  // The command's own values come after the shot's.
  auto values = gather_field_shot_values(typed(), context(UnitSystem::Imperial));
  ASSERT_TRUE(values.ok());
  // The command's own rule is a name, value and rule. Its message has no "from" part, because the
  // name itself is the source.
  auto own = checked_field_shot(values.value(), {{"--wind-speed", std::nan(""), ShotRule::Finite}});
  ASSERT_FALSE(own.ok());
  EXPECT_EQ(own.error().text(), "Error: --wind-speed must be a finite number; got NaN");
}

// Every comma splits and every piece is trimmed, Unicode white space included. Empty or unreadable
// pieces are dropped rather than refused, while duplicates and negatives are kept.
TEST(WindSpeeds, SplitAtEveryCommaTrimmedAndRead) {
  struct Case {
    const char* text;
    std::vector<double> speeds;
  };
  const Case cases[] = {
      {"5,10,15,20", {5, 10, 15, 20}},
      {"5,,10", {5, 10}},
      {" 7 , 9", {7, 9}},
      {"5,5", {5, 5}},
      {"2.5,abc,-3", {2.5, -3}},
      {"\xC2\xA0" "4\t,", {4}},  // Unicode white space around the number
      {"abc", {}},
      {"", {}},
      {",,", {}},
      {"1 2", {}},  // no blanks inside a number
  };
  for (const Case& c : cases) EXPECT_EQ(parse_wind_speeds(c.text), c.speeds) << c.text;
}

}  // namespace
}  // namespace marvane
