/*
 * Tests for assembling trajectory inputs. `merge_trajectory_inputs` picks each value from flags, a
 * rifle CSV row, a saved profile, a location CSV row or a default, and it logs what it loaded.
 * `gather_trajectory_inputs` goes on to build a `TrajectoryConfig` in the engine's metric units.
 * It returns either that config or a Stop, and it can run an auto-zero step passed in by the
 * caller. The fixture writes the CSV files into a temporary home and saves two profiles there,
 * which commands find through a fixed `HOME`.
 */
#include "app/inputs/trajectory_inputs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "app/inputs/bullet_length.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using TrajectoryArgs = commands::Trajectory;

// R700 fills every column. In ZEROVEL the velocity is 0, which counts as absent, so the default
// applies. In JUNK, "2710 " with a trailing space is not read as a number, so velocity again falls
// back to the default.
constexpr const char* kRifles =
    "RIFLE_NAME,VELOCITY,VEL_ADJ,BC,BC_ADJ,ZERO_RANGE,ZERO_TEMP,ZERO_ALT\n"
    "R700,2710,15,0.61,0.98,100,40,500\n"
    "ZEROVEL,0,,,,,,\n"
    "JUNK,2710 ,x,,,,,\n";
// S fills every column and EMPTY fills none. HOT holds a temperature of 500, outside the imperial
// range. HPA holds 1013, which an imperial run reads as inHg and refuses.
constexpr const char* kSites =
    "LOCATION_NAME,WIND_DIR,TEMP,PRESSURE,HUMIDITY,ALT\n"
    "S,45,50,25,35,1200\n"
    "EMPTY,,,,,\n"
    "HOT,,500,,,\n"
    "HPA,,,1013,,\n";

// A home folder with two saved profiles, plus rifle and location files; the
// commands see it through a fixed environment.
class TrajectoryMergeTest : public ::testing::Test {
 protected:
  // "hunt" sets every optional field. "bare" keeps the required values and the zero distance of
  // 200 but resets the rest, so the cases can tell profile values from fallbacks.
  void SetUp() override {
    rifles_ = home_.write_file("rifles.csv", kRifles);
    sites_ = home_.write_file("sites.csv", kSites);

    ProfileData p;
    p.name = "hunt";
    p.velocity = 2650;
    p.bc = 0.45;
    p.mass = 140;
    p.diameter = 0.264;
    p.drag_model = "g7";
    p.twist_rate = 8;
    p.sight_height = 1.8;
    p.zero_distance = 200;
    p.auto_zero = 150;
    p.wind_speed = 5;
    p.shooting_angle = 3;
    p.twist_right = false;
    p.use_bc_segments = true;
    p.bullet_length = 1.35;
    ASSERT_TRUE(store().save(p).ok());
    p.name = "bare";
    p.auto_zero.reset();
    p.wind_speed.reset();
    p.shooting_angle.reset();
    p.twist_right.reset();
    p.use_bc_segments.reset();
    p.bullet_length.reset();
    p.twist_rate.reset();
    p.sight_height.reset();
    ASSERT_TRUE(store().save(p).ok());
  }

  // The store lives under `HOME/.marvane/profiles`, the same place the commands reach through
  // `environment_`.
  ProfileStore store() { return ProfileStore(home_.path / ".marvane" / "profiles", files_); }
  CommandContext context(UnitSystem units = UnitSystem::Imperial) {
    return CommandContext{units, diagnostics_, environment_, files_};
  }

  // Mass and diameter are set because a run with neither these flags nor a saved profile stops;
  // the StopsAndErrors cases rely on this.
  TrajectoryArgs base() const {
    TrajectoryArgs a;
    a.mass = 168;
    a.diameter = 0.308;
    return a;
  }
  // `profile` is the rifle CSV path and `profile_row` is the row name inside it.
  void rifle(TrajectoryArgs& a, const char* row = "R700") const {
    a.profile = rifles_;
    a.profile_row = row;
  }
  void site(TrajectoryArgs& a, const char* row = "S") const {
    a.location = sites_;
    a.site = row;
  }

  // Diagnostics are cleared first, so each case sees only its own messages. On failure a default
  // merge is returned so the loop can go on to the next case.
  TrajectoryMerge merged(const TrajectoryArgs& a, UnitSystem u = UnitSystem::Imperial) {
    diagnostics_.clear();
    auto m = merge_trajectory_inputs(a, context(u));
    EXPECT_TRUE(m.ok()) << diagnostics_.text();
    return m.ok() ? m.value() : TrajectoryMerge{};
  }

  test_support::TempDir home_;
  std::string rifles_;
  std::string sites_;
  FileSystem files_;
  // Declared after `home_` so the path exists when the variables are built.
  FixedEnvironment environment_{FixedEnvironment::Variables{{"HOME", home_.path.string()}}};
  CapturedDiagnostics diagnostics_;
};

// Each value of the merge against each of its sources, in priority order.
TEST_F(TrajectoryMergeTest, EachValueComesFromItsSource) {
  // Each case reduces its result to one double, so flags and enums are encoded as numbers such as
  // 1.0, 0.0 or 7.0.
  struct Case {
    const char* what;
    std::function<void(TrajectoryArgs&)> setup;
    std::function<double(const TrajectoryMerge&)> value;
    double expected;
    UnitSystem units = UnitSystem::Imperial;
  };
  auto with_rifle = [this](TrajectoryArgs& a) { rifle(a); };
  auto with_site = [this](TrajectoryArgs& a) { site(a); };
  auto with_profile = [](TrajectoryArgs& a) { a.saved_profile = "hunt"; };
  // `all` loads the rifle row R700, the site S and the profile "hunt" together, which shows the
  // priority among them.
  auto all = [&](TrajectoryArgs& a) {
    with_rifle(a);
    with_site(a);
    with_profile(a);
  };
  auto velocity = [](const TrajectoryMerge& m) { return m.base_velocity; };
  auto bc = [](const TrajectoryMerge& m) { return m.base_bc; };

  // Worked priorities follow. A velocity flag of 0 still counts, while a row velocity of 0 does
  // not. An adjustment flag of -5 gives 2710 - 5 = 2705. The BC 0.61 with row factor 0.98 gives
  // 0.5978. A BC factor flag of 1.0, a humidity of 50 and a wind speed of 0 yield to lower
  // sources. Temperature and altitude fall back to the rifle's zero columns when no site is
  // loaded. A metric twist of 254 mm becomes 10.
  const Case cases[] = {
      {"velocity flag 0 counts as given", [&](auto& a) { all(a); a.velocity = 0.0; }, velocity, 0.0},
      {"velocity from rifle row", all, velocity, 2710},
      {"velocity from profile", with_profile, velocity, 2650},
      {"rifle velocity 0 falls to default", [&](auto& a) { rifle(a, "ZEROVEL"); }, velocity, 2800},
      {"metric default velocity", [&](auto& a) { rifle(a, "ZEROVEL"); }, velocity, 2800,
       UnitSystem::Metric},
      {"unreadable cell is skipped", [&](auto& a) { rifle(a, "JUNK"); }, velocity, 2800},
      {"velocity adjustment from row", all,
       [](const TrajectoryMerge& m) { return m.velocity_adjustment; }, 15},
      {"velocity adjustment flag", [&](auto& a) { all(a); a.velocity_adjustment = -5; },
       [](const TrajectoryMerge& m) { return m.velocity; }, 2705},
      {"bc flag", [&](auto& a) { all(a); a.bc = 0.3; }, bc, 0.3},
      {"bc from row", all, bc, 0.61},
      {"bc from profile", with_profile, bc, 0.45},
      {"bc default", [](auto&) {}, bc, 0.5},
      {"bc adjustment from row", all, [](const TrajectoryMerge& m) { return m.adjusted_bc; },
       0.61 * 0.98},
      {"bc adjustment flag 1 yields to row", [&](auto& a) { all(a); a.bc_adjustment = 1.0; },
       [](const TrajectoryMerge& m) { return m.bc_adjustment; }, 0.98},
      {"mass flag beats profile", [&](auto& a) { with_profile(a); },
       [](const TrajectoryMerge& m) { return m.mass; }, 168},
      {"mass from profile", [&](auto& a) { with_profile(a); a.mass.reset(); a.diameter.reset(); },
       [](const TrajectoryMerge& m) { return m.mass + m.diameter; }, 140 + 0.264},
      {"wind speed 0 yields to profile", with_profile,
       [](const TrajectoryMerge& m) { return m.wind_speed; }, 5},
      {"wind speed flag", [&](auto& a) { with_profile(a); a.wind_speed = 7; },
       [](const TrajectoryMerge& m) { return m.wind_speed; }, 7},
      {"wind direction from site", all, [](const TrajectoryMerge& m) { return m.wind_direction; }, 45},
      {"wind direction flag", [&](auto& a) { all(a); a.wind_direction = 90; },
       [](const TrajectoryMerge& m) { return m.wind_direction; }, 90},
      {"temperature from site", all, [](const TrajectoryMerge& m) { return m.temperature; }, 50},
      {"rifle zero temperature as fall-back", with_rifle,
       [](const TrajectoryMerge& m) { return m.temperature; }, 40},
      {"temperature default imperial", [](auto&) {},
       [](const TrajectoryMerge& m) { return m.temperature; }, 59},
      {"temperature default metric", [](auto&) {},
       [](const TrajectoryMerge& m) { return m.temperature; }, 15, UnitSystem::Metric},
      {"temperature flag", [&](auto& a) { all(a); a.temperature = 70; },
       [](const TrajectoryMerge& m) { return m.temperature; }, 70},
      {"pressure from site", all, [](const TrajectoryMerge& m) { return m.pressure; }, 25},
      // Which air some source gave: the rest stands for the standard air.
      {"site air counts as given", all,
       [](const TrajectoryMerge& m) { return (m.temperature_given ? 1.0 : 0.0) + (m.pressure_given ? 2.0 : 0.0); },
       3},
      {"rifle zero temperature counts as given", with_rifle,
       [](const TrajectoryMerge& m) { return (m.temperature_given ? 1.0 : 0.0) + (m.pressure_given ? 2.0 : 0.0); },
       1},
      {"flags at the defaults count as given", [](auto& a) { a.temperature = 59; a.pressure = 29.92; },
       [](const TrajectoryMerge& m) { return (m.temperature_given ? 1.0 : 0.0) + (m.pressure_given ? 2.0 : 0.0); },
       3},
      {"defaults are not given", [](auto&) {},
       [](const TrajectoryMerge& m) { return (m.temperature_given ? 1.0 : 0.0) + (m.pressure_given ? 2.0 : 0.0); },
       0},
      {"pressure default metric", [](auto&) {}, [](const TrajectoryMerge& m) { return m.pressure; },
       1013.25, UnitSystem::Metric},
      {"humidity flag 50 yields to site", [&](auto& a) { all(a); a.humidity = 50.0; },
       [](const TrajectoryMerge& m) { return m.humidity; }, 35},
      {"humidity flag", [&](auto& a) { all(a); a.humidity = 80.0; },
       [](const TrajectoryMerge& m) { return m.humidity; }, 80},
      {"altitude from site", all, [](const TrajectoryMerge& m) { return m.altitude; }, 1200},
      {"altitude from rifle zero altitude", with_rifle,
       [](const TrajectoryMerge& m) { return m.altitude; }, 500},
      {"altitude flag", [&](auto& a) { all(a); a.altitude = 10; },
       [](const TrajectoryMerge& m) { return m.altitude; }, 10},
      {"zero from flag", [&](auto& a) { all(a); a.auto_zero = 300; },
       [](const TrajectoryMerge& m) { return m.zero_distance.value_or(-1); }, 300},
      {"zero from rifle row", all,
       [](const TrajectoryMerge& m) { return m.zero_distance.value_or(-1); }, 100},
      {"zero from profile auto_zero", with_profile,
       [](const TrajectoryMerge& m) { return m.zero_distance.value_or(-1); }, 150},
      {"zero from profile zero_distance", [](auto& a) { a.saved_profile = "bare"; },
       [](const TrajectoryMerge& m) { return m.zero_distance.value_or(-1); }, 200},
      {"no zero", [](auto&) {}, [](const TrajectoryMerge& m) { return m.zero_distance.value_or(-1); },
       -1},
      {"drag model from profile", with_profile,
       [](const TrajectoryMerge& m) { return m.drag_model == DragModelArg::G7 ? 7.0 : 1.0; }, 7},
      {"velocity flag keeps the flag's drag model", [&](auto& a) { with_profile(a); a.velocity = 2600; },
       [](const TrajectoryMerge& m) { return m.drag_model == DragModelArg::G7 ? 7.0 : 1.0; }, 1},
      {"bc flag keeps the flag's drag model", [&](auto& a) { with_profile(a); a.bc = 0.4; },
       [](const TrajectoryMerge& m) { return m.drag_model == DragModelArg::G7 ? 7.0 : 1.0; }, 1},
      {"bc segments from profile", with_profile,
       [](const TrajectoryMerge& m) { return m.use_bc_segments ? 1.0 : 0.0; }, 1},
      {"profile twist hand beats the flag", [&](auto& a) { with_profile(a); a.twist_right = true; },
       [](const TrajectoryMerge& m) { return m.twist_right ? 1.0 : 0.0; }, 0},
      {"twist hand flag without profile value", [](auto& a) { a.saved_profile = "bare"; a.twist_right = false; },
       [](const TrajectoryMerge& m) { return m.twist_right ? 1.0 : 0.0; }, 0},
      {"shooting angle from profile", with_profile,
       [](const TrajectoryMerge& m) { return m.shooting_angle; }, 3},
      {"shooting angle flag", [&](auto& a) { with_profile(a); a.shooting_angle = -4; },
       [](const TrajectoryMerge& m) { return m.shooting_angle; }, -4},
      {"bullet length from profile", with_profile,
       [](const TrajectoryMerge& m) { return m.bullet_length.value_or(-1); }, 1.35},
      {"sight height from profile", with_profile,
       [](const TrajectoryMerge& m) { return m.sight_height.value_or(-1); }, 1.8},
      {"twist rate from profile", with_profile,
       [](const TrajectoryMerge& m) { return m.twist_rate.value_or(-1); }, 8},
      {"metric twist flag in mm", [](auto& a) { a.twist_rate = 254; },
       [](const TrajectoryMerge& m) { return m.twist_rate.value_or(-1); }, 10, UnitSystem::Metric},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh `base()` so that no setup leaks into the next.
    TrajectoryArgs a = base();
    c.setup(a);
    const TrajectoryMerge m = merged(a, c.units);
    // The expected values are written with the same arithmetic the merge uses, for example `0.61 *
    // 0.98`, so a 4-ULP comparison suffices.
    EXPECT_DOUBLE_EQ(c.value(m), c.expected) << c.what;
  }
}

// A profile saved in metric units keeps its numbers in that system. An imperial run merges its
// velocity as 823 / 0.3048 fps, and the config converts it back to 823 m/s.
TEST_F(TrajectoryMergeTest, ProfileNumbersAreConvertedToTheRunsUnits) {
  ProfileData metric;
  metric.name = "metric-load";
  metric.velocity = 823;
  metric.bc = 0.5;
  metric.mass = 10.89;
  metric.diameter = 7.82;
  metric.drag_model = "G1";
  metric.units = UnitSystem::Metric;
  metric.temperature = 15;
  metric.pressure = 1013.25;
  ASSERT_TRUE(store().save(metric).ok());

  TrajectoryArgs a;
  a.saved_profile = "metric-load";
  auto imperial = gather_trajectory_inputs(a, context(UnitSystem::Imperial));
  auto same = gather_trajectory_inputs(a, context(UnitSystem::Metric));
  ASSERT_TRUE(imperial.ok() && same.ok());
  EXPECT_NEAR(imperial->merged.base_velocity, 823 / 0.3048, 1e-9);
  EXPECT_NEAR(imperial->config.velocity, 823.0, 1e-9);
  // Mass and diameter reach the engine equal to within 1e-15 whichever system the run uses.
  EXPECT_NEAR(imperial->config.mass, same->config.mass, 1e-15);
  EXPECT_NEAR(imperial->config.diameter, same->config.diameter, 1e-15);
  EXPECT_EQ(same->config.velocity, 823.0);
}

TEST_F(TrajectoryMergeTest, MessagesComeInOrder) {
  TrajectoryArgs a = base();
  rifle(a);
  site(a);
  a.saved_profile = "hunt";
  // With R700, S and "hunt" all loaded, the expected log order is the rifle row, then the saved
  // profile, then the location.
  ASSERT_TRUE(merge_trajectory_inputs(a, context()).ok());
  const std::string& rifles = rifles_;
  const std::string& sites = sites_;
  EXPECT_EQ(diagnostics_.text(), "Loaded profile 'R700' from \"" + rifles + "\"\n" +
                          "Loaded saved profile 'hunt'\n" + "Loaded location 'S' from \"" + sites +
                          "\"\n");

  // Missing rows warn and the run goes on; --profile alone reads nothing.
  TrajectoryArgs b = base();
  rifle(b, "NOPE");
  site(b, "NOPE");
  diagnostics_.clear();
  // Missing rows only warn, and the merge still succeeds.
  ASSERT_TRUE(merge_trajectory_inputs(b, context()).ok());
  EXPECT_EQ(diagnostics_.text(),
            "Warning: Failed to load profile: Row 'NOPE' not found in CSV\n"
            "Warning: Failed to load location: Row 'NOPE' not found in CSV\n");
  TrajectoryArgs c = base();
  // A CSV path without a row name reads nothing and logs nothing.
  c.profile = rifles;
  diagnostics_.clear();
  ASSERT_TRUE(merge_trajectory_inputs(c, context()).ok());
  EXPECT_EQ(diagnostics_.text(), "");
}

TEST_F(TrajectoryMergeTest, StopsAndErrors) {
  // A Stop carries either a final printed `line` or an `error` with display text. Each case fills
  // exactly one, and the empty `error` selects which one is checked.
  struct Case {
    const char* what;
    std::function<void(TrajectoryArgs&)> setup;
    std::string last_line;  // the stop's own last line
    std::string error;      // or its error value
  };
  // The imperial ranges are about -148 to 392 F and 8 to 33 inHg. Values from a site row are named
  // by their column, row and file. The zero-day temperature and pressure are range-checked in
  // cases that also set `auto_zero`. A powder curve needs two points, a BC segment needs VMIN <
  // VMAX, and a wind segment needs three numbers.
  const Case cases[] = {
      {"no mass, no diameter", [](auto& a) { a.mass.reset(); a.diameter.reset(); },
       "Error: --mass is required (or use --saved-profile)", ""},
      {"no diameter", [](auto& a) { a.diameter.reset(); },
       "Error: --diameter is required (or use --saved-profile)", ""},
      {"missing saved profile", [](auto& a) { a.saved_profile = "x"; },
       "Error loading saved profile: Profile 'x' not found. Use 'marvane profile list' to see "
       "available profiles.",
       ""},
      {"unsafe saved profile name", [](auto& a) { a.saved_profile = "../x"; },
       "Error loading saved profile: Invalid profile name \"../x\": a name must not be empty, \".\" "
       "or \"..\", and must not contain '/' or NUL",
       ""},
      {"temperature flag out of range", [](auto& a) { a.temperature = 500; }, "",
       "--temperature 500 F is out of range (expected ~-148..392 F for imperial units)"},
      {"pressure checked after temperature", [](auto& a) { a.pressure = 5; }, "",
       "--pressure 5 inHg is out of range (expected ~8..33 inHg for imperial units)"},
      {"site temperature out of range", [this](auto& a) { site(a, "HOT"); }, "",
       "temperature 500 F from column TEMP of the location CSV row 'HOT' in \"" + sites_ +
           "\" is out of range (expected ~-148..392 F for imperial units)"},
      {"site pressure in hPa in an imperial run", [this](auto& a) { site(a, "HPA"); }, "",
       "pressure 1013 inHg from column PRESSURE of the location CSV row 'HPA' in \"" + sites_ +
           "\" is out of range (expected ~8..33 inHg for imperial units)"},
      {"zero-day temperature out of range", [](auto& a) { a.auto_zero = 100; a.zero_temperature = -300; }, "",
       "--zero-temperature -300 F is out of range (expected ~-148..392 F for imperial units)"},
      {"zero-day pressure in hPa in an imperial run", [](auto& a) { a.auto_zero = 100; a.zero_pressure = 1013; },
       "", "--zero-pressure 1013 inHg is out of range (expected ~8..33 inHg for imperial units)"},
      {"bad powder curve", [](auto& a) { a.powder_temp_curve = "40:2600"; }, "",
       "--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got 1)"},
      {"bad bc segment", [](auto& a) { a.bc_segment = {"1500:1800:0.2", "1800:1500:0.2"}; }, "",
       "--bc-segment: VMIN must be < VMAX in '1800:1500:0.2'"},
      {"bad wind segment", [](auto& a) { a.wind_segment = {"10:90"}; }, "",
       "invalid wind segment '10:90': expected SPEED:ANGLE:UNTIL_DISTANCE (three colon-separated "
       "numbers)"},
  };
  for (const auto& c : cases) {
    TrajectoryArgs a = base();
    c.setup(a);
    // `gather_trajectory_inputs` is used here because the range and format errors arise after the
    // merge.
    auto r = gather_trajectory_inputs(a, context());
    ASSERT_FALSE(r.ok()) << c.what;
    const Stop& stop = r.error();
    EXPECT_EQ(stop.status, 1) << c.what;
    if (c.error.empty()) {
      EXPECT_FALSE(stop.error.has_value()) << c.what;
      EXPECT_EQ(stop.line, c.last_line) << c.what;
    } else {
      ASSERT_TRUE(stop.error.has_value()) << c.what;
      EXPECT_EQ(stop.error->display, c.error) << c.what;
    }
  }
}

// Imperial conversions: 2800 fps × 0.3048 gives m/s, 168 gr × 6.479891e-5 gives kg, and 0.308 in ×
// 0.0254 gives m. A range of 1000 is expected as 914.4 m, 10 mph × 0.44704 gives m/s, 59 F becomes
// 15 C, and 29.92 inHg × 33.8639 gives hPa. Unset sight and bore heights arrive as 2 in and 5 ft.
TEST_F(TrajectoryMergeTest, ConfigurationInEngineUnits) {
  TrajectoryArgs a = base();
  a.velocity = 2800;
  a.bc = 0.5;
  a.max_range = 1000;
  a.wind_speed = 10;
  a.temperature = 59;
  a.pressure = 29.92;
  a.altitude = 1000;
  a.powder_temp = 95;
  a.use_euler = true;
  a.latitude = 45;
  a.output = OutputFormat::Json;
  a.wind_segment = {"10:90:300"};
  auto r = gather_trajectory_inputs(a, context());
  ASSERT_TRUE(r.ok());
  const TrajectoryConfig& c = r->config;
  EXPECT_DOUBLE_EQ(c.velocity, 2800 * 0.3048);
  EXPECT_DOUBLE_EQ(c.mass, 168 * 6.479891e-05);
  EXPECT_DOUBLE_EQ(c.diameter, 0.308 * 0.0254);
  EXPECT_DOUBLE_EQ(c.max_range, 914.4);
  EXPECT_DOUBLE_EQ(c.wind_speed, 10 * 0.44704);
  EXPECT_DOUBLE_EQ(c.temperature, 15.0);
  EXPECT_DOUBLE_EQ(c.pressure, 29.92 * 33.8639);
  EXPECT_DOUBLE_EQ(c.altitude, 304.8);
  EXPECT_DOUBLE_EQ(c.sight_height, 2 * 0.0254);
  EXPECT_DOUBLE_EQ(c.bore_height, 5 * 0.3048);
  // No bullet length was given, so it is derived from the converted diameter and mass.
  EXPECT_DOUBLE_EQ(c.bullet_length, fallback_bullet_length_m(c.diameter, c.mass));
  EXPECT_DOUBLE_EQ(*c.powder_temp, 35.0);
  // The powder flag of 95 F becomes 35 C, while the reference temperature is expected as 95.0.
  EXPECT_DOUBLE_EQ(c.powder_reference_temp, 95.0);
  EXPECT_EQ(c.humidity, 50.0);
  // `use_euler` clears `use_rk4` and leaves the adaptive stepping on.
  EXPECT_FALSE(c.use_rk4);
  EXPECT_TRUE(c.use_adaptive);
  EXPECT_EQ(c.latitude, 45.0);
  EXPECT_EQ(c.output, OutputFormat::Json);
  EXPECT_EQ(c.units, UnitSystem::Imperial);
  EXPECT_FALSE(c.twist_rate.has_value());
  EXPECT_FALSE(c.bc_segments.has_value());
  ASSERT_EQ(c.wind_segments.size(), 1u);
  // The segment "10:90:300" gives a speed of 16.09344, which is 10 × 1.609344, and an end of
  // 274.32, which is 300 × 0.9144.
  EXPECT_NEAR(c.wind_segments[0].speed, 16.09344, 1e-9);
  EXPECT_NEAR(c.wind_segments[0].until_distance, 274.32, 1e-9);

  TrajectoryArgs m = base();
  m.mass = 10;
  m.diameter = 7.62;
  m.bullet_length = 31;
  m.use_powder_sensitivity = true;
  m.bc_segment = {"500:600:0.3"};
  // Metric conversions: 10 g becomes 0.01 kg, 7.62 mm becomes 0.00762 m and 31 mm becomes 0.031 m.
  // The unset sight and bore heights come out as 0.05 m and 1.5 m, and a range of 1000 stays 1000.
  auto metric = gather_trajectory_inputs(m, context(UnitSystem::Metric));
  ASSERT_TRUE(metric.ok());
  const TrajectoryConfig& k = metric->config;
  EXPECT_DOUBLE_EQ(k.mass, 0.01);
  EXPECT_DOUBLE_EQ(k.diameter, 0.00762);
  EXPECT_DOUBLE_EQ(k.bullet_length, 0.031);
  EXPECT_DOUBLE_EQ(k.sight_height, 0.05);
  EXPECT_DOUBLE_EQ(k.bore_height, 1.5);
  EXPECT_DOUBLE_EQ(k.max_range, 1000);
  EXPECT_EQ(k.powder_temp_sensitivity, 0.54864);
  EXPECT_EQ(k.powder_reference_temp, 21.11111111111111);
  ASSERT_TRUE(k.bc_segments.has_value());
  ASSERT_EQ(k.bc_segments->size(), 1u);
  // BC segments keep their bounds in fps. The metric bounds of 500 and 600 m/s are multiplied by
  // 3.280839895.
  EXPECT_DOUBLE_EQ((*k.bc_segments)[0].velocity_min_fps, 500 * 3.280839895);
  EXPECT_DOUBLE_EQ((*k.bc_segments)[0].velocity_max_fps, 600 * 3.280839895);
  EXPECT_EQ((*k.bc_segments)[0].bc, 0.3);
}

// The dope card's inputs: names from flags, the rifle row or fallbacks, the
// measures in imperial units whatever the run's system, and the font scale.
TEST_F(TrajectoryMergeTest, DopeCardMetadataFromFlagsRowAndFallbacks) {
  // A rifle CSV row that names a powder and a bullet, to feed the card's labels.
  const std::string loads = home_.write_file("loads.csv", "RIFLE_NAME,POWDER_NAME,BULLET_NAME\nR1,Varget,ELD-M\n");
  // PDF output is forced so that metadata is built. On failure an empty `PdfMetadata` is returned
  // so the later checks fail instead of crashing.
  auto card = [this](TrajectoryArgs a, UnitSystem units = UnitSystem::Imperial) {
    a.output = OutputFormat::Pdf;
    diagnostics_.clear();
    auto r = gather_trajectory_inputs(a, context(units));
    EXPECT_TRUE(r.ok()) << diagnostics_.text();
    EXPECT_TRUE(r.ok() && r->config.pdf_metadata.has_value());
    return r.ok() && r->config.pdf_metadata ? *r->config.pdf_metadata : PdfMetadata{};
  };

  TrajectoryArgs a = base();
  auto plain = gather_trajectory_inputs(a, context());
  ASSERT_TRUE(plain.ok());
  EXPECT_FALSE(plain->config.pdf_metadata.has_value());  // only for a card

  // With no names given, the card falls back to "Rifle" and "Field" with blank powder and bullet.
  // Its measures come from the defaults: 2800 fps, 59 F, 29.92 inHg and 168 gr.
  PdfMetadata m = card(a);
  EXPECT_EQ(m.rifle_name, "Rifle");
  EXPECT_EQ(m.location_name, "Field");
  EXPECT_EQ(m.powder, "");
  EXPECT_EQ(m.bullet_name, "");
  EXPECT_FALSE(m.output_file.has_value());
  EXPECT_EQ(m.solver, "local");
  EXPECT_EQ(m.velocity_fps, 2800.0);
  EXPECT_EQ(m.temperature_f, 59.0);
  EXPECT_EQ(m.pressure_inhg, 29.92);
  EXPECT_EQ(m.bullet_weight_gr, 168.0);

  // A row name and a site name count without their files.
  a.profile_row = "My Rifle";
  a.site = "Range 3";
  a.output_file = fs::path("out/card.pdf");
  a.target_speed = 4;
  a.bold_data = true;
  a.adjustment_unit = AdjustmentUnit::Moa;
  // The row and site names count even though no CSV file is set.
  m = card(a);
  EXPECT_EQ(m.rifle_name, "My Rifle");
  EXPECT_EQ(m.location_name, "Range 3");
  EXPECT_EQ(m.output_file, "out/card.pdf");
  EXPECT_EQ(m.target_speed_mph, 4.0);
  EXPECT_TRUE(m.bold_data);
  EXPECT_EQ(m.adjustment_unit, AdjustmentUnit::Moa);

  // The rifle row names powder and bullet unless the flags do.
  a.location_name = "North";
  a.profile = loads;
  a.profile_row = "R1";
  // The `location_name` flag beats the site name, and the R1 row supplies the powder and bullet.
  m = card(a);
  EXPECT_EQ(m.location_name, "North");
  EXPECT_EQ(m.powder, "Varget");
  EXPECT_EQ(m.bullet_name, "ELD-M");
  a.powder = "H4350";
  // An empty `bullet_name` flag still counts as given, so it blanks the row's "ELD-M".
  a.bullet_name = "";
  m = card(a);
  EXPECT_EQ(m.powder, "H4350");
  EXPECT_EQ(m.bullet_name, "");

  // Metric inputs are converted; the velocity includes its adjustment.
  TrajectoryArgs metric = base();
  metric.mass = 10;
  metric.diameter = 7.62;
  metric.velocity = 800;
  metric.velocity_adjustment = 10;
  metric.temperature = 30;
  metric.pressure = 1000;
  metric.altitude = 300;
  metric.wind_speed = 5;
  // The card shows imperial measures for a metric run. 800 + 10 = 810 m/s becomes 810 / 0.3048
  // fps, 30 C becomes 86 F, and 10 g × 15.4324 gives grains.
  m = card(metric, UnitSystem::Metric);
  EXPECT_DOUBLE_EQ(m.velocity_fps, 810 / 0.3048);
  EXPECT_DOUBLE_EQ(m.temperature_f, 86.0);
  EXPECT_DOUBLE_EQ(m.pressure_inhg, 1000 / 33.8639);
  EXPECT_DOUBLE_EQ(m.altitude_ft, 300 / 0.3048);
  EXPECT_DOUBLE_EQ(m.wind_speed_mph, 5 / 0.44704);
  EXPECT_DOUBLE_EQ(m.bullet_weight_gr, 10 * 15.4324);

  // A preset decides only at the default scale; an unknown word warns.
  struct Scale {
    float flag;
    const char* preset;
    float scale;
    const char* warning;
  };
  // "L" at the default scale of 1.0 gives 1.4. An explicit 1.2 beats the "large" preset. An
  // unknown preset warns and keeps 1.0.
  const Scale scales[] = {{1.0f, "L", 1.4f, ""},
                          {1.2f, "large", 1.2f, ""},
                          {1.0f, "huge", 1.0f, "Warning: Unknown font preset 'huge', using medium\n"}};
  for (const Scale& s : scales) {
    TrajectoryArgs f = base();
    f.font_scale = s.flag;
    f.font_preset = s.preset;
    EXPECT_EQ(card(f).font_scale, s.scale) << s.preset;
    // `card` clears diagnostics on each call, so each warning is compared for its own case.
    EXPECT_EQ(diagnostics_.text(), s.warning) << s.preset;
  }
}

TEST(ManualBcSegments, TakeTheBc5dFactorOutButKeepABccrFactor) {
  // With a BC5D table, manual segments replace the table's segments and the table factor is
  // divided out: 0.45 / 0.9 = 0.5.
  BcCorrectionOutcome bc5d;
  bc5d.final_bc = 0.5 * 0.9;
  bc5d.bc_segments = std::vector<BcSegment>{{0, 3000, 0.4}};
  bc5d.source = BcTableSource::Bc5d;
  bc5d.factor = 0.9;
  // Segments take the form VMIN:VMAX:BC, with the speeds in the run's units.
  ASSERT_TRUE(apply_manual_bc_segments(bc5d, {"1500:1800:0.2"}, UnitSystem::Imperial).ok());
  EXPECT_DOUBLE_EQ(bc5d.final_bc, 0.5);
  ASSERT_EQ(bc5d.bc_segments->size(), 1u);
  EXPECT_EQ((*bc5d.bc_segments)[0].bc, 0.2);

  BcCorrectionOutcome bccr;
  bccr.final_bc = 0.45;
  bccr.source = BcTableSource::Bccr;
  bccr.factor = 0.9;
  // With a Bccr table, the factor stays in the BC, so 0.45 is unchanged.
  ASSERT_TRUE(apply_manual_bc_segments(bccr, {"1500:1800:0.2"}, UnitSystem::Imperial).ok());
  EXPECT_EQ(bccr.final_bc, 0.45);

  BcCorrectionOutcome none;
  none.final_bc = 0.45;
  none.bc_segments = std::vector<BcSegment>{{0, 3000, 0.4}};
  // An empty list leaves the table's own segments in place.
  ASSERT_TRUE(apply_manual_bc_segments(none, {}, UnitSystem::Imperial).ok());
  EXPECT_EQ(none.bc_segments->size(), 1u);
}

// The gather loads the profile, prints the effective-values summary and only then calls the zero
// step. The step receives the finished config, and its changes are kept in the result.
TEST_F(TrajectoryMergeTest, SummaryAndZeroStepRunBetweenMergeAndConfig) {
  TrajectoryArgs a = base();
  a.saved_profile = "bare";
  a.auto_zero = 100;
  a.angle = 0.5;
  // The step gets the config to modify, the zero distance, the zero-day options and the
  // diagnostics. It returns `Unit` on success or an `AppError`.
  AutoZeroStep zero = [](TrajectoryConfig& shot, double distance, const ZeroDayOptions&,
                         Diagnostics& diagnostics) -> Result<Unit, AppError> {
    // Logging the distance and BC shows that the step saw 100 and the profile's 0.45.
    diagnostics.line("zero at " + std::to_string(distance) + " with bc " + std::to_string(shot.bc));
    // Setting `angle` shows that the step's change replaces the 0.5 given by the flag.
    shot.angle = shot.velocity > 0 ? 0.1 : 0.0;
    return Unit{};
  };
  auto r = gather_trajectory_inputs(a, context(), zero);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(diagnostics_.text(),
            "Loaded saved profile 'bare'\n"
            "Effective values: velocity=2650.0 (trued=2650.0), BC=0.450 (trued=0.4500)\n"
            "zero at 100.000000 with bc 0.450000\n");
  EXPECT_EQ(r->config.angle, 0.1);
  EXPECT_EQ(r->config.bc, 0.45);

  a.auto_zero.reset();
  a.saved_profile.reset();
  diagnostics_.clear();
  // Without `auto_zero` the step is never called, so the angle stays 0.5, and with no saved
  // profile nothing is logged.
  auto no_zero = gather_trajectory_inputs(a, context(), zero);
  ASSERT_TRUE(no_zero.ok());
  EXPECT_EQ(no_zero->config.angle, 0.5);
  EXPECT_EQ(diagnostics_.text(), "");
}

}  // namespace
}  // namespace marvane
