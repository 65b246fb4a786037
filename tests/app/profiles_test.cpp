/*
 * Exercises profile records end to end: ProfileData::to_json and from_json for the JSON text, the
 * save, load, delete and list functions that keep one NAME.json file per profile under the home
 * folder, the list and show text reports, and conversion of a whole profile between unit systems.
 * Store tests use the ProfileStore fixture, which points HOME at a fresh temporary folder before
 * each test and restores it afterwards, so the real profiles are never touched. Errors come back
 * with a display text and a debug text, and the tests check both.
 */
#include "app/profiles.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/text.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;

// A record with the required fields and a creation stamp set. Every other field keeps its default,
// and the name can be swapped to test file naming.
ProfileData sample_profile(const std::string& name = "m700") {
  ProfileData p;
  p.name = name;
  p.velocity = 2800;
  p.bc = 0.5;
  p.mass = 168;
  p.diameter = 0.308;
  p.drag_model = "G1";
  p.created = "1700000000";
  return p;
}

TEST(ProfileJson, WritesFieldsInOrderWithNullsForAbsentOptionals) {
  ProfileData p = sample_profile();
  auto text = ProfileData::to_json(p);
  ASSERT_TRUE(text.ok());
  // Doubles always carry a fraction digit (2800.0). The optionals up to bullet_name are written as
  // null, while later fields such as wind_speed are left out entirely when unset, so this output
  // ends at created.
  EXPECT_EQ(*text,
            "{\n"
            "  \"name\": \"m700\",\n"
            "  \"velocity\": 2800.0,\n"
            "  \"bc\": 0.5,\n"
            "  \"mass\": 168.0,\n"
            "  \"diameter\": 0.308,\n"
            "  \"drag_model\": \"G1\",\n"
            "  \"twist_rate\": null,\n"
            "  \"sight_height\": null,\n"
            "  \"zero_distance\": null,\n"
            "  \"units\": \"imperial\",\n"
            "  \"temperature\": 59.0,\n"
            "  \"pressure\": 29.92,\n"
            "  \"humidity\": 50.0,\n"
            "  \"altitude\": 0.0,\n"
            "  \"bullet_name\": null,\n"
            "  \"created\": \"1700000000\"\n"
            "}");

  // Once set, these later fields are appended after created, in this order.
  p.wind_speed = 10;
  p.twist_right = false;
  p.bullet_length = 1.2;
  auto more = ProfileData::to_json(p);
  ASSERT_TRUE(more.ok());
  EXPECT_NE(more->find("  \"created\": \"1700000000\",\n  \"wind_speed\": 10.0,\n"
                       "  \"twist_right\": false,\n  \"bullet_length\": 1.2\n}"),
            std::string::npos)
      << *more;

  // What is written reads back as the same record.
  auto back = ProfileData::from_json(*more);
  // Reading back the written text must restore the set fields and leave use_bc_segments, which was
  // never set, absent.
  ASSERT_TRUE(back.ok()) << back.error().display;
  EXPECT_EQ(back->wind_speed, 10.0);
  EXPECT_EQ(back->twist_right, false);
  EXPECT_EQ(back->bullet_length, 1.2);
  EXPECT_EQ(back->created, "1700000000");
  EXPECT_FALSE(back->use_bc_segments.has_value());
}

TEST(ProfileJson, MinimalObjectAndArrayFormsTakeTheDefaults) {
  // The object form accepts keys in any order, unknown keys with nested values, an explicit null
  // for an optional and 1e2 for a number. The array form gives the first six fields by position
  // and may be surrounded by whitespace. Both fill units, temperature, pressure, humidity and
  // altitude with the imperial defaults.
  const char* texts[] = {
      "{\"drag_model\":\"G7\",\"name\":\"a\",\"velocity\":2800,\"bc\":0.5,\"mass\":1e2,"
      "\"diameter\":0.308,\"extra\":{\"nested\":[1,{\"x\":null}]},\"twist_rate\":null}",
      "  [\"a\", 2800, 0.5, 100, 0.308, \"G7\"]  \n",
  };
  for (const char* text : texts) {
    auto p = ProfileData::from_json(text);
    ASSERT_TRUE(p.ok()) << text << ": " << p.error().display;
    EXPECT_EQ(p->name, "a");
    EXPECT_EQ(p->mass, 100.0);
    EXPECT_EQ(p->drag_model, "G7");
    EXPECT_EQ(p->units, "imperial");
    EXPECT_EQ(p->temperature, 59.0);
    EXPECT_EQ(p->pressure, 29.92);
    EXPECT_EQ(p->humidity, 50.0);
    EXPECT_EQ(p->altitude, 0.0);
    EXPECT_FALSE(p->twist_rate || p->sight_height || p->zero_distance || p->bullet_name ||
                 p->created || p->wind_speed || p->twist_right || p->bullet_length);
  }
}

TEST(ProfileJson, StrictReadingErrors) {
  struct Case {
    std::string text;
    std::string display;
  };
  // head holds every required field except drag_model, so each case adds only the part under test.
  const std::string head = "{\"name\":\"a\",\"velocity\":1,\"bc\":0.5,\"mass\":1,\"diameter\":1";
  // Each expected display ends with the position where reading stopped. The array form is
  // positional, so three elements are rejected and the message names the full length of 23. An
  // empty display marks a case whose exact text is not fixed, and only " at line " is required of
  // it.
  const Case cases[] = {
      {"{\"name\":\"a\",\"velocity\":1,\"mass\":1,\"diameter\":1,\"drag_model\":\"G1\"}",
       "missing field `bc` at line 1 column 65"},
      {head + ",\"bc\":0.6,\"drag_model\":\"G1\"}", "duplicate field `bc` at line 1 column 60"},
      {head + ",\"drag_model\":7}", "invalid type: integer `7`, expected a string at line 1 column 70"},
      {head + ",\"drag_model\":\"G1\",\"humidity\":null}",
       "invalid type: null, expected f64 at line 1 column 89"},
      {head + ",\"drag_model\":\"G1\",\"twist_right\":\"yes\"}",
       "invalid type: string \"yes\", expected a boolean at line 1 column 93"},
      {head + ",\"drag_model\":\"G1\",\"altitude\":[1]}",
       "invalid type: sequence, expected f64 at line 1 column 86"},
      {"\"profile\"", "invalid type: string \"profile\", expected struct ProfileData at line 1 column 9"},
      {"[\"a\",1,0.5]", "invalid length 3, expected struct ProfileData with 23 elements at line 1 column 11"},
      {"{\n  \"name\": \"a\",\n  \"velocity\": 2.5e0x\n}", ""},  // syntax error, position on line 3
      {head + ",\"drag_model\":\"G1\"} x", ""},                    // trailing text
  };
  for (const auto& c : cases) {
    auto p = ProfileData::from_json(c.text);
    ASSERT_FALSE(p.ok()) << c.text;
    if (!c.display.empty()) {
      EXPECT_EQ(p.error().display, c.display) << c.text;
    } else {
      EXPECT_NE(p.error().display.find(" at line "), std::string::npos) << p.error().display;
    }
    // For every failure, the debug text wraps the display text, quoted by debug_quote, in the same
    // JsonError form.
    EXPECT_EQ(p.error().debug, "JsonError { message: " + debug_quote(p.error().display) + " }");
  }
  // The syntax error is on the third line of the text, so the reported position must count the
  // embedded newlines.
  auto syntax = ProfileData::from_json("{\n  \"name\": \"a\",\n  \"velocity\": 2.5e0x\n}");
  EXPECT_NE(syntax.error().display.find("at line 3 column"), std::string::npos)
      << syntax.error().display;

  // Twenty-three values plus one extra 1 make 24. Only the start of the message is compared,
  // because the position at its end depends on the length of the text.
  const std::string too_long =
      "[\"a\",1,0.5,1,1,\"G1\",null,null,null,\"imperial\",59,29.92,50,0,"
      "null,null,null,null,null,null,null,null,null,1]";
  auto p = ProfileData::from_json(too_long);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().display.substr(0, 58), "invalid length 24, expected struct ProfileData with 23 ele");
}

// Runs each test with HOME pointing at a fresh folder.
class ProfileStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "marvane-home-XXXXXX").string();
    // mkdtemp replaces the XXXXXX of the template in place and creates the folder, which is why a
    // writable string buffer is passed.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    home_ = tmpl;
    const char* old = std::getenv("HOME");
    // HOME may be unset. old_home_ then stays empty, so TearDown unsets HOME instead of setting it
    // to an empty value.
    if (old != nullptr) old_home_ = old;
    ::setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (old_home_) {
      ::setenv("HOME", old_home_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
    // Removes the whole temporary home, including any profiles the test saved.
    fs::remove_all(home_);
  }
  // The folder the profile functions are expected to use under the fixture's home.
  fs::path dir() const { return home_ / ".marvane" / "profiles"; }
  // Writes a raw file straight into the profiles folder, bypassing save_profile, to plant broken
  // or stray entries.
  void write(const std::string& file, const std::string& text) const {
    fs::create_directories(dir());
    std::ofstream(dir() / file) << text;
  }

  fs::path home_;
  std::optional<std::string> old_home_;
};

TEST_F(ProfileStore, SaveLoadReplaceAndDelete) {
  auto listed = list_profiles();
  ASSERT_TRUE(listed.ok());
  EXPECT_TRUE(listed->empty());
  EXPECT_TRUE(fs::is_directory(dir()));  // even listing creates the folder

  auto path = save_profile(sample_profile());
  ASSERT_TRUE(path.ok()) << path.error().display;
  EXPECT_EQ(*path, (dir() / "m700.json").string());

  // Saving under an existing name replaces the file, and the later load must see 2900.
  ProfileData again = sample_profile();
  again.velocity = 2900;
  ASSERT_TRUE(save_profile(again).ok());
  auto loaded = load_profile("m700");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->velocity, 2900.0);
  // Only the profile itself is left in the folder: no temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);

  ASSERT_TRUE(delete_profile("m700").ok());
  EXPECT_FALSE(fs::exists(dir() / "m700.json"));

  // Deleting a second time reports the profile as missing instead of succeeding.
  auto gone = delete_profile("m700");
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().display, "Profile 'm700' not found.");
  auto missing = load_profile("x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display,
            "Profile 'x' not found. Use 'marvane profile list' to see available profiles.");
  // This debug text is the display text in quotes, unlike the JsonError and IoError forms.
  EXPECT_EQ(missing.error().debug,
            "\"Profile 'x' not found. Use 'marvane profile list' to see available profiles.\"");
}

TEST_F(ProfileStore, RefusesNamesThatLeaveTheFolder) {
  // A file inside the profiles folder and one a level above it give an escaping name something
  // real to read, overwrite or delete.
  write("victim.json", "{}");
  fs::create_directories(home_ / ".marvane");
  std::ofstream(home_ / ".marvane" / "outside.json") << "[\"o\",1,1,1,1,\"G1\"]";
  // Covers the empty name, dot names, a parent step, a slash and a name with an embedded NUL. That
  // last one is built with an explicit length of 3 because a C string would stop at the NUL.
  for (const std::string& name : {std::string(""), std::string("."), std::string(".."),
                                 std::string("../outside"), std::string("a/b"),
                                 std::string("x\0y", 3)}) {
    ProfileData p = sample_profile(name);
    // Each call appears twice, once for ok() and once for its error, so each operation may run
    // twice per name, and both runs must refuse.
    for (const auto& error : {save_profile(p).ok() ? std::string() : save_profile(p).error().display,
                              load_profile(name).ok() ? std::string() : load_profile(name).error().display,
                              delete_profile(name).ok() ? std::string() : delete_profile(name).error().display}) {
      // rfind starting at 0 can only match at the beginning, so this checks that the error starts
      // with "Invalid profile name ".
      EXPECT_EQ(error.rfind("Invalid profile name ", 0), 0u) << '[' << name << "] " << error;
    }
  }
  // The file outside the folder survives, and no file was created beside the profiles folder from
  // an empty or dot name.
  EXPECT_TRUE(fs::exists(home_ / ".marvane" / "outside.json"));
  EXPECT_FALSE(fs::exists(home_ / ".marvane" / ".json"));
  EXPECT_FALSE(fs::exists(home_ / ".marvane" / "profiles.json"));
}

TEST_F(ProfileStore, RefusesNonFiniteNumbersAndKeepsTheOldFile) {
  // A good save comes first, so the refused saves have an existing file they must leave alone.
  ASSERT_TRUE(save_profile(sample_profile()).ok());
  ProfileData bad = sample_profile();
  bad.altitude = std::numeric_limits<double>::infinity();
  auto r = save_profile(bad);
  ASSERT_FALSE(r.ok());
  // Non-finite values are refused before any write. The message names the field and prints the
  // value as inf or NaN, and the final load shows the earlier file is intact.
  EXPECT_EQ(r.error().display, "profile 'm700' not saved: altitude must be a finite number (got inf)");
  bad = sample_profile();
  bad.twist_rate = std::numeric_limits<double>::quiet_NaN();
  r = save_profile(bad);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display, "profile 'm700' not saved: twist_rate must be a finite number (got NaN)");
  EXPECT_TRUE(load_profile("m700").ok());
}

TEST_F(ProfileStore, FailedWriteLeavesTheOldProfileWhole) {
  // Root ignores the permission bits used below, so the write would succeed and the test would
  // prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ASSERT_TRUE(save_profile(sample_profile()).ok());
  // Read and search only: the folder can be listed, but no new file can be created in it.
  fs::permissions(dir(), fs::perms::owner_read | fs::perms::owner_exec);
  ProfileData changed = sample_profile();
  changed.velocity = 1;
  auto r = save_profile(changed);
  // Permissions are restored before any ASSERT can return early, so TearDown can still remove the
  // folder.
  fs::permissions(dir(), fs::perms::owner_all);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().debug.rfind("IoError { message: ", 0), 0u) << r.error().debug;
  auto still = load_profile("m700");
  ASSERT_TRUE(still.ok());
  // The failed save left the original 2800 profile readable.
  EXPECT_EQ(still->velocity, 2800.0);
}

TEST_F(ProfileStore, FailedReplaceLeavesNoTemporaryFileBehind) {
  // A non-empty folder named m700.json stands where the profile file goes, so replacing it fails.
  fs::create_directories(dir() / "m700.json" / "inside");
  auto r = save_profile(sample_profile());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().display.find("cannot replace"), std::string::npos) << r.error().display;
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(dir())) entries.push_back(e.path().filename().string());
  // Only that folder remains. The temporary file written before the replace is gone, and the
  // folder and its child were not deleted.
  EXPECT_EQ(entries, std::vector<std::string>{"m700.json"});
  EXPECT_TRUE(fs::is_directory(dir() / "m700.json" / "inside"));
}

TEST_F(ProfileStore, ListSortsByNameAndSkipsWhatItCannotRead) {
  // "B" sorts before "a" and "b": the order is by byte value, with uppercase first.
  for (const char* n : {"b", "B", "a"}) ASSERT_TRUE(save_profile(sample_profile(n)).ok());
  // Each planted entry must be left out of the list: unparsable JSON, a .txt file, an uppercase
  // .JSON extension, a file named just ".json" and a folder ending in .json.
  write("broken.json", "{");
  write("notes.txt", "[\"n\",1,1,1,1,\"G1\"]");
  write("NOTES.JSON", "[\"N\",1,1,1,1,\"G1\"]");
  write(".json", "[\"dot\",1,1,1,1,\"G1\"]");
  fs::create_directories(dir() / "folder.json");
  auto listed = list_profiles();
  ASSERT_TRUE(listed.ok());
  std::vector<std::string> names;
  for (const auto& p : *listed) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));
}

TEST_F(ProfileStore, HomeFallsBackToTheUserDatabase) {
  ::setenv("HOME", "", 1);
  // An empty HOME must not be used as the base. When a path is returned, only its being absolute
  // is checked.
  auto dir = get_profiles_dir();
  // The user database may name a folder this test cannot write; either way
  // the path is not taken from the empty variable.
  if (dir.ok()) {
    EXPECT_EQ(dir->rfind("/", 0), 0u) << *dir;
  }
}

TEST(ProfileReports, ListTable) {
  ProfileData a = sample_profile("a rather long profile name");
  ProfileData b = sample_profile("b");
  b.drag_model = "G7";
  b.velocity = 823.4;
  // Columns have fixed widths, and a longer name is printed whole, which makes its row wider
  // instead of being cut. Velocity shows as a whole number (823.4 → 823), BC with three decimals
  // and mass with one.
  EXPECT_EQ(format_profile_list({a, b}),
            "Saved Profiles:\n"
            "┌────────────────────┬────────┬───────┬────────┬──────────┬──────────┐\n"
            "│ Name               │ Vel    │ BC    │ Mass   │ Diameter │ Drag     │\n"
            "├────────────────────┼────────┼───────┼────────┼──────────┼──────────┤\n"
            "│ a rather long profile name │   2800 │ 0.500 │  168.0 │    0.308 │ G1       │\n"
            "│ b                  │    823 │ 0.500 │  168.0 │    0.308 │ G7       │\n"
            "└────────────────────┴────────┴───────┴────────┴──────────┴──────────┘\n");
  // An empty list gives a hint line instead of a table.
  EXPECT_EQ(format_profile_list({}),
            "No saved profiles. Use 'marvane profile save <name> ...' to create one.\n");
}

TEST(ProfileReports, ShowBoxLabelsByUnits) {
  ProfileData p = sample_profile();
  p.units = "metric";
  p.temperature = 15;
  p.pressure = 1013.25;
  p.sight_height = 50;
  p.bullet_name = "SMK";
  p.wind_direction = 90;
  p.twist_right = false;
  p.use_bc_segments = true;
  // Units exactly "metric" select metric labels (m/s, g, mm, °C, hPa, m), and the values are
  // printed as stored, not converted. Set optionals such as sight height, bullet, wind direction,
  // twist and BC segments each get their own line.
  EXPECT_EQ(format_profile_show(p),
            "\nProfile: m700\n"
            "╔════════════════════════════════════════╗\n"
            "║  Velocity:          2800.0 m/s         ║\n"
            "║  BC:                0.5000             ║\n"
            "║  Mass:               168.0 g           ║\n"
            "║  Diameter:           0.308 mm          ║\n"
            "║  Drag model:            G1             ║\n"
            "║  Sight height:       50.00 mm          ║\n"
            "║  Bullet:        SMK                       ║\n"
            "║  Wind dir:            90.0°            ║\n"
            "║  Twist:               Left             ║\n"
            "║  BC segments:      Enabled             ║\n"
            "║  Temperature:         15.0 °C          ║\n"
            "║  Pressure:         1013.25 hPa         ║\n"
            "║  Humidity:            50.0%            ║\n"
            "║  Altitude:               0 m           ║\n"
            "╚════════════════════════════════════════╝\n");
  p.units = "Metric";  // not exactly "metric": labelled imperial
  const std::string imperial = format_profile_show(p);
  // The same numbers now carry fps, °F and ft, showing that the units comparison is
  // case-sensitive.
  EXPECT_NE(imperial.find("║  Velocity:          2800.0 fps         ║\n"), std::string::npos);
  EXPECT_NE(imperial.find("║  Temperature:         15.0 °F          ║\n"), std::string::npos);
  EXPECT_NE(imperial.find("║  Altitude:               0 ft          ║\n"), std::string::npos);
}

TEST(ProfileUnits, ConvertsBetweenSystemsAndBack) {
  ProfileData m = sample_profile();
  m.units = "metric";
  m.velocity = 823;
  m.mass = 10.89;
  m.diameter = 7.82;
  m.sight_height = 50.8;
  m.zero_distance = 91.44;
  m.wind_speed = 4.4704;
  m.temperature = 15;
  m.pressure = 1013.25;
  m.altitude = 304.8;
  m.shooting_angle = -3;

  // Imperial results: 823 / 0.3048 ≈ 2700.13 fps, 10.89 g ≈ 168.06 gr, 50.8 mm = 2 in, 91.44 m =
  // 100 yd, 4.4704 m/s = 10 mph, 15 C = 59 F, 1013.25 hPa ≈ 29.921 inHg and 304.8 m = 1000 ft. The
  // angle and the BC carry no unit and stay as they are.
  const ProfileData i = convert_profile_units(m, UnitSystem::Imperial);
  EXPECT_EQ(i.units, "imperial");
  EXPECT_NEAR(i.velocity, 2700.13, 0.01);
  EXPECT_NEAR(i.mass, 168.06, 0.01);
  EXPECT_NEAR(i.diameter, 0.3079, 1e-4);
  EXPECT_NEAR(*i.sight_height, 2.0, 1e-12);
  EXPECT_NEAR(*i.zero_distance, 100.0, 1e-12);
  EXPECT_NEAR(*i.wind_speed, 10.0, 1e-12);
  EXPECT_NEAR(i.temperature, 59.0, 1e-12);
  EXPECT_NEAR(i.pressure, 29.921, 1e-3);
  EXPECT_NEAR(i.altitude, 1000.0, 1e-9);
  EXPECT_EQ(i.shooting_angle, -3.0);
  EXPECT_EQ(i.bc, m.bc);

  // Converting back restores the metric values within rounding.
  const ProfileData back = convert_profile_units(i, UnitSystem::Metric);
  EXPECT_NEAR(back.velocity, 823.0, 1e-9);
  EXPECT_NEAR(back.temperature, 15.0, 1e-12);

  // Asking for the system the profile already uses leaves the values exactly equal.
  const ProfileData same = convert_profile_units(m, UnitSystem::Metric);
  EXPECT_EQ(same.velocity, 823.0);
}

}  // namespace
}  // namespace marvane
