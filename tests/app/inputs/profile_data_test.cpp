/*
 * Tests ProfileData's JSON writing and strict reading, and convert_profile_units. to_json writes
 * fields in a fixed order with two-space indentation. It writes null for absent optionals in the
 * base layout and omits later optionals such as wind_speed while they are unset. from_json accepts
 * either an object keyed by field name or a positional array, and it fills defaults for missing
 * optional fields. Each read error carries a display message ending in a line and column, plus a
 * debug form wrapping that message in JsonError. Conversion rescales unit-bearing fields and
 * leaves unitless ones alone.
 */
#include "app/inputs/profile_data.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/text.hpp"
#include "support/profile_fixture.hpp"

namespace marvane {
namespace {

using test_support::sample_profile;

TEST(ProfileJson, WritesFieldsInOrderWithNullsForAbsentOptionals) {
  ProfileData p = sample_profile();
  auto text = ProfileData::to_json(p);
  ASSERT_TRUE(text.ok());
  // Whole numbers are written with a trailing .0, and created is written as a string, not a
  // number.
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

  // Once these later optionals are set, they follow created, which only then gets a trailing
  // comma.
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
  ASSERT_TRUE(back.ok()) << back.error().display;
  EXPECT_EQ(back->wind_speed, 10.0);
  EXPECT_EQ(back->twist_right, false);
  EXPECT_EQ(back->bullet_length, 1.2);
  EXPECT_EQ(back->created, "1700000000");
  // use_bc_segments was never set, so it reads back absent.
  EXPECT_FALSE(back->use_bc_segments.has_value());
}

TEST(ProfileJson, MinimalObjectAndArrayFormsTakeTheDefaults) {
  // The object form accepts keys in any order, 1e2 for a float, and unknown keys with nested
  // values, which are skipped. The array form gives the six required fields by position and
  // tolerates surrounding whitespace.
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
    // units, temperature, pressure, humidity and altitude fall back to these values when absent.
    EXPECT_EQ(p->units, UnitSystem::Imperial);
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
  // head holds five required fields but no drag_model, so each case adds only the part under test.
  const std::string head = "{\"name\":\"a\",\"velocity\":1,\"bc\":0.5,\"mass\":1,\"diameter\":1";
  // Columns count from 1 and mark where the error was noticed. The missing bc is reported at the
  // closing brace, column 65, and the duplicate bc at its key's closing quote, column 60. A null
  // humidity is refused even though optionals like twist_rate accept null.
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
    // Every error's debug text is its display text, quoted by debug_quote, inside JsonError {
    // message: ... }.
    EXPECT_EQ(p.error().debug, "JsonError { message: " + debug_quote(p.error().display) + " }");
  }
  auto syntax = ProfileData::from_json("{\n  \"name\": \"a\",\n  \"velocity\": 2.5e0x\n}");
  EXPECT_NE(syntax.error().display.find("at line 3 column"), std::string::npos)
      << syntax.error().display;

  // Twenty-four elements, one past the full layout, is refused as too long.
  const std::string too_long =
      "[\"a\",1,0.5,1,1,\"G1\",null,null,null,\"imperial\",59,29.92,50,0,"
      "null,null,null,null,null,null,null,null,null,1]";
  auto p = ProfileData::from_json(too_long);
  ASSERT_FALSE(p.ok());
  // Only the first 58 characters are compared, so the position suffix is left unchecked.
  EXPECT_EQ(p.error().display.substr(0, 58), "invalid length 24, expected struct ProfileData with 23 ele");
}

TEST(ProfileJson, UnitsAreMetricOnlyWhenTheFileSaysExactlyMetric) {
  // Only the exact lowercase text metric selects metric; any other text, including Metric and si,
  // gives imperial rather than an error.
  for (const auto& [units, want] : {std::pair<std::string, UnitSystem>{"metric", UnitSystem::Metric},
                                    {"Metric", UnitSystem::Imperial},
                                    {"imperial", UnitSystem::Imperial},
                                    {"si", UnitSystem::Imperial}}) {
    auto p = ProfileData::from_json("{\"name\":\"a\",\"velocity\":1,\"bc\":0.5,\"mass\":1,\"diameter\":1,"
                                    "\"drag_model\":\"G1\",\"units\":\"" + units + "\"}");
    ASSERT_TRUE(p.ok()) << units;
    EXPECT_EQ(p->units, want) << units;
  }
  ProfileData metric = sample_profile();
  metric.units = UnitSystem::Metric;
  auto text = ProfileData::to_json(metric);
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->find("\"units\": \"metric\""), std::string::npos);
}

TEST(ProfileUnits, ConvertsBetweenSystemsAndBack) {
  ProfileData m = sample_profile();
  m.units = UnitSystem::Metric;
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

  // Worked values: 823 m/s becomes about 2700.13 ft/s, 10.89 g becomes 168.06 gr, 50.8 mm becomes
  // 2 in, 91.44 m becomes 100 yd, 4.4704 m/s becomes 10 mph, 304.8 m becomes 1000 ft, 15 C becomes
  // 59 F, and 1013.25 becomes about 29.921.
  const ProfileData i = convert_profile_units(m, UnitSystem::Imperial);
  EXPECT_EQ(i.units, UnitSystem::Imperial);
  EXPECT_NEAR(i.velocity, 2700.13, 0.01);
  EXPECT_NEAR(i.mass, 168.06, 0.01);
  EXPECT_NEAR(i.diameter, 0.3079, 1e-4);
  EXPECT_NEAR(*i.sight_height, 2.0, 1e-12);
  EXPECT_NEAR(*i.zero_distance, 100.0, 1e-12);
  EXPECT_NEAR(*i.wind_speed, 10.0, 1e-12);
  EXPECT_NEAR(i.temperature, 59.0, 1e-12);
  EXPECT_NEAR(i.pressure, 29.921, 1e-3);
  EXPECT_NEAR(i.altitude, 1000.0, 1e-9);
  // shooting_angle and bc carry no units and are copied across unchanged.
  EXPECT_EQ(i.shooting_angle, -3.0);
  EXPECT_EQ(i.bc, m.bc);

  const ProfileData back = convert_profile_units(i, UnitSystem::Metric);
  // Converting back recovers the metric values within rounding.
  EXPECT_NEAR(back.velocity, 823.0, 1e-9);
  EXPECT_NEAR(back.temperature, 15.0, 1e-12);

  // Converting to the profile's own system changes nothing, so velocity stays bit-for-bit equal.
  const ProfileData same = convert_profile_units(m, UnitSystem::Metric);
  EXPECT_EQ(same.velocity, 823.0);
}

}  // namespace
}  // namespace marvane
