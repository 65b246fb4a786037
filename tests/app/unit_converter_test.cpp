/*
 * Checks the app-layer unit helpers against fixed tables. resolve_temperature and resolve_pressure
 * turn an optional reading into a value, or into an error message, for imperial or metric input.
 * parse_drag_model_arg decides whether a word names G7. parse_powder_temp_curve reads a
 * TEMP:VELOCITY list into metric points sorted by temperature. Each test feeds its rows through
 * one call and compares either the Result's value or its exact error text, so any change to the
 * wording or the bounds must be made in these tables too.
 */
#include "app/unit_converter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace marvane {
namespace {

// These are fed as raw readings so that non-finite input must land in the range error and not slip
// through a comparison; the expected messages print them as NaN and inf.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(UnitConverter, DefaultsAndBoundsAreAccepted) {
  struct Case {
    bool pressure;
    bool imperial;
    std::optional<double> in;
    double out;
  };
  // A missing reading resolves to a fixed value per unit system (59 F, 15 C, 29.92 inHg, 1013.25
  // hPa). The given values sit exactly on each bound, which shows the bounds are inclusive. The
  // 59.5 row shows a metric temperature comes back unchanged.
  const Case cases[] = {
      {false, true, std::nullopt, 59.0},   {false, false, std::nullopt, 15.0},
      {true, true, std::nullopt, 29.92},   {true, false, std::nullopt, 1013.25},
      {false, true, -148.0, -148.0},       {false, true, 392.0, 392.0},
      {false, false, -100.0, -100.0},      {false, false, 200.0, 200.0},
      {false, false, 59.5, 59.5},          {true, true, 8.0, 8.0},
      {true, true, 33.0, 33.0},            {true, false, 250.0, 250.0},
      {true, false, 1100.0, 1100.0},
  };
  for (const auto& c : cases) {
    auto r = c.pressure ? UnitConverter::resolve_pressure(c.in, c.imperial)
                        : UnitConverter::resolve_temperature(c.in, c.imperial);
    // ASSERT stops at the first failing row, so *r is never read from an error result.
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, c.out);
  }
}

TEST(UnitConverter, OutOfRangeValuesGiveTheirMessage) {
  struct Case {
    bool pressure;
    bool imperial;
    double in;
    std::string message;
  };
  // 392.5 F and -100.25 C lie just past an upper and a lower bound. 1013 inHg and 29.92 hPa show
  // that a value in the other system's units is refused, not converted. Numbers print without
  // trailing zeros (1013, 5).
  const Case cases[] = {
      {false, true, 392.5,
       "--temperature 392.5 F is out of range (expected ~-148..392 F for imperial units)"},
      {false, true, kNaN,
       "--temperature NaN F is out of range (expected ~-148..392 F for imperial units)"},
      {false, false, -100.25,
       "--temperature -100.25 C is out of range (expected ~-100..200 C for metric units)"},
      {true, true, 1013.0,
       "--pressure 1013 inHg is out of range (expected ~8..33 inHg for imperial units)"},
      {true, true, 5.0, "--pressure 5 inHg is out of range (expected ~8..33 inHg for imperial units)"},
      {true, false, kInf,
       "--pressure inf hPa is out of range (expected ~250..1100 hPa for metric units)"},
      {true, false, 29.92,
       "--pressure 29.92 hPa is out of range (expected ~250..1100 hPa for metric units)"},
  };
  for (const auto& c : cases) {
    auto r = c.pressure ? UnitConverter::resolve_pressure(c.in, c.imperial)
                        : UnitConverter::resolve_temperature(c.in, c.imperial);
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error(), c.message);
  }
}

TEST(ParseDragModelArg, OnlyG7InAnyCaseIsG7) {
  EXPECT_TRUE(parse_drag_model_arg("g7"));
  EXPECT_TRUE(parse_drag_model_arg("G7"));
  // Matching ignores case but not surrounding whitespace or extra characters, so padded words, G77
  // and G1 all read as not G7.
  for (const char* text : {"G1", "g1", "g8", "", " G7", "G7 ", "G77"}) {
    EXPECT_FALSE(parse_drag_model_arg(text)) << '"' << text << '"';
  }
}

TEST(ParsePowderTempCurve, ImperialPointsAreConvertedAndSorted) {
  // Spaces around commas and colons are accepted, and the points come back ordered by temperature,
  // not in input order.
  auto r = parse_powder_temp_curve("100:2760, 40:2620 ,70 : 2700", true);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 3u);
  // The expected values use the same formulas, (F - 32) * 5 / 9 and fps * 0.3048. EXPECT_EQ
  // compares doubles exactly, so reordering the converter's arithmetic can change the last bit and
  // fail. For example, 40 F gives 8 * 5 / 9 ≈ 4.444 C, and 2620 fps gives 798.576 m/s.
  const double expected_t[] = {((40.0 - 32.0) * 5.0) / 9.0, ((70.0 - 32.0) * 5.0) / 9.0,
                               ((100.0 - 32.0) * 5.0) / 9.0};
  const double expected_v[] = {2620 * 0.3048, 2700 * 0.3048, 2760 * 0.3048};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*r)[i].first, expected_t[i]);
    EXPECT_EQ((*r)[i].second, expected_v[i]);
  }
  EXPECT_NEAR((*r)[0].first, 4.444, 1e-3);
  EXPECT_NEAR((*r)[0].second, 798.576, 1e-9);
}

TEST(ParsePowderTempCurve, MetricValuesPassUnchangedAndEmptyPiecesAreSkipped) {
  // Empty pieces before, between and after commas are dropped, and the tab before 25 is trimmed;
  // metric pairs pass through with no conversion.
  auto r = parse_powder_temp_curve(",5:800,,\t25:830,", false);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0], (PowderTempPoint{5.0, 800.0}));
  EXPECT_EQ((*r)[1], (PowderTempPoint{25.0, 830.0}));

  // Temperatures a millionth apart still count as distinct, so duplicates are found by equality
  // and not by a tolerance this wide.
  auto close = parse_powder_temp_curve("40:800,40.000001:810", false);
  EXPECT_TRUE(close.ok());
}

TEST(ParsePowderTempCurve, BadTextsGiveTheFirstFailingMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each text fails at its first problem. Point numbers count empty pieces, so '70' in
  // '40:2620,,70' is point 3. The velocity part keeps everything after the first colon. inf is
  // refused as unreadable text, while NaN parses and then fails the positivity check. Too few
  // points and duplicate temperatures are reported only after every point has read cleanly.
  const Case cases[] = {
      {"40:2620,,70", "--powder-temp-curve point 3 '70' must be TEMP:VELOCITY"},
      {"x:2620,70:2700", "invalid temperature 'x' in --powder-temp-curve"},
      {"40:2620:1,70:2700", "invalid velocity '2620:1' in --powder-temp-curve"},
      {"40: 0 ,70:2700", "--powder-temp-curve velocity must be positive (got 0)"},
      {"40:-2.5,70:2700", "--powder-temp-curve velocity must be positive (got -2.5)"},
      {"40:nan,70:2700", "--powder-temp-curve velocity must be positive (got NaN)"},
      {"inf:2600,70:2700", "invalid temperature 'inf' in --powder-temp-curve"},
      {"40:inf,70:2700", "invalid velocity 'inf' in --powder-temp-curve"},
      {"40:2620", "--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got 1)"},
      {"", "--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got 0)"},
      {" , ,", "--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got 0)"},
      {"40:2620,40.0:2700", "--powder-temp-curve has duplicate temperatures"},
      // A bad point ends the reading before later points are looked at.
      {"40:0,bad", "--powder-temp-curve velocity must be positive (got 0)"},
  };
  for (const auto& c : cases) {
    // Every case reads as imperial, yet the messages echo each piece as typed, not converted.
    auto r = parse_powder_temp_curve(c.text, true);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace marvane
