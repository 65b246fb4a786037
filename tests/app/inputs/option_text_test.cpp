/*
 * Tests the parsers for the --powder-temp-curve and --bc-segment option texts, each returning a
 * result that holds either the value or an error message. The curve parser splits on commas, skips
 * empty pieces, converts imperial points to Celsius and metres per second, sorts them by
 * temperature, and refuses bad, duplicate or too few points. The segment parser reads one
 * VMIN:VMAX:BC triple and checks its order and sign.
 */
#include "app/inputs/option_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace marvane {
namespace {

TEST(ParsePowderTempCurve, ImperialPointsAreConvertedAndSorted) {
  // Spaces around points and around the colon are tolerated, and the points come back sorted by
  // temperature, not in input order.
  auto r = parse_powder_temp_curve("100:2760, 40:2620 ,70 : 2700", UnitSystem::Imperial);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 3u);
  // These are compared with EXPECT_EQ, so any change to the conversion arithmetic that shifts a
  // rounding bit fails here; for example 40 F gives (40-32)*5/9 ≈ 4.444 and 2620 gives 2620*0.3048
  // = 798.576.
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
  // Leading, doubled and trailing commas give empty pieces that are dropped, a tab before a point
  // is trimmed, and metric values are kept as given.
  auto r = parse_powder_temp_curve(",5:800,,\t25:830,", UnitSystem::Metric);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0], (PowderTempPoint{5.0, 800.0}));
  EXPECT_EQ((*r)[1], (PowderTempPoint{25.0, 830.0}));

  // A difference of 1e-6 is enough for two temperatures to count as distinct.
  auto close = parse_powder_temp_curve("40:800,40.000001:810", UnitSystem::Metric);
  EXPECT_TRUE(close.ok());
}

TEST(ParsePowderTempCurve, BadTextsGiveTheFirstFailingMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Point numbers count from 1 and include empty pieces, so in "40:2620,,70" the piece '70' is
  // point 3. A NaN or zero velocity gets the positivity message, while inf is refused as an
  // unreadable number. 40 and 40.0 are numerically equal, so they are duplicates.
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
    auto r = parse_powder_temp_curve(c.text, UnitSystem::Imperial);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

TEST(BcSegmentArg, ReadsAndRefuses) {
  // In imperial units the segment speeds stay in feet per second, and spaces around each field are
  // trimmed.
  auto ok = parse_bc_segment_arg(" 1500 :1800: 0.243", UnitSystem::Imperial);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->velocity_min_fps, 1500.0);
  EXPECT_EQ(ok->velocity_max_fps, 1800.0);
  EXPECT_EQ(ok->bc, 0.243);
  // Field-count errors echo the whole text. A NaN VMIN fails the VMIN < VMAX test rather than the
  // number read, since every comparison with NaN is false.
  const std::pair<const char*, const char*> bad[] = {
      {"1500:1800", "--bc-segment expects VMIN:VMAX:BC (e.g. 1500:1800:0.243), got '1500:1800'"},
      {"1:2:3:4", "--bc-segment expects VMIN:VMAX:BC (e.g. 1500:1800:0.243), got '1:2:3:4'"},
      {"a:1800:0.2", "--bc-segment: invalid VMIN in 'a:1800:0.2'"},
      {"1500::0.2", "--bc-segment: invalid VMAX in '1500::0.2'"},
      {"1500:1800:x", "--bc-segment: invalid BC in '1500:1800:x'"},
      {"1800:1500:0.2", "--bc-segment: VMIN must be < VMAX in '1800:1500:0.2'"},
      {"nan:1500:0.2", "--bc-segment: VMIN must be < VMAX in 'nan:1500:0.2'"},
      {"1500:1800:0", "--bc-segment: BC must be > 0 in '1500:1800:0'"},
  };
  for (const auto& [text, message] : bad) {
    auto r = parse_bc_segment_arg(text, UnitSystem::Imperial);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error(), message);
  }
}

}  // namespace
}  // namespace marvane
