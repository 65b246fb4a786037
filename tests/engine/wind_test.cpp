/*
 * Checks parse_wind_segment_str, which splits text on colons into speed, angle and until-distance
 * and returns them converted: speed to km/h from m/s, or from mph when the imperial flag is set,
 * and distance left in metres or converted from yards. Blank space around each number is ignored,
 * angles are kept as written, and failures return one exact message naming the first fault.
 */
#include "engine/wind.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace marvane::wind {
namespace {

// Metric speed is multiplied by 3.6 and imperial speed by 1.609344; imperial distance is
// multiplied by 0.9144, so "10:90:500" in imperial gives 16.09344 km/h and 457.2 m.
TEST(WindSegmentParse, ConvertsToKmhAndMetres) {
  struct Case {
    std::string text;
    bool imperial;
    double speed, angle, until;
  };
  const Case cases[] = {
      {"10:90:500", false, 36.0, 90.0, 500.0},
      {"10:90:500", true, 10 * 1.609344, 90.0, 500 * 0.9144},
      {" 10 : 90 : 500 ", false, 36.0, 90.0, 500.0},
      {"0:0:1", false, 0.0, 0.0, 1.0},               // a calm band
      {"-0:0:1", false, 0.0, 0.0, 1.0},              // negative zero counts as zero
      {"5:-45:100", false, 18.0, -45.0, 100.0},      // angles are not normalised
      {"5:720:1e3", false, 18.0, 720.0, 1000.0},
      {"+2.5:.5:+7.", true, 2.5 * 1.609344, 0.5, 7 * 0.9144},
      {"\xC2\xA0" "3\t:1:2\xE2\x80\x83", false, 3 * 3.6, 1.0, 2.0},  // Unicode blanks
  };
  for (const auto& c : cases) {
    const auto r = parse_wind_segment_str(c.text, c.imperial);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
    // Exact equality, so the conversion must be a single multiplication matching these products.
    EXPECT_EQ(r->speed, c.speed) << c.text;
    EXPECT_EQ(r->angle, c.angle) << c.text;
    EXPECT_EQ(r->until_distance, c.until) << c.text;
  }
}

// Checks run in order: three fields, then each field parsed as a number in turn, then finiteness,
// then speed, then distance.
TEST(WindSegmentParse, RejectsWithExactMessages) {
  const std::string shape = "': expected SPEED:ANGLE:UNTIL_DISTANCE (three colon-separated numbers)";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"10:90", "invalid wind segment '10:90" + shape},
      {"10:90:500:1", "invalid wind segment '10:90:500:1" + shape},
      {"", "invalid wind segment '" + shape},
      {":10:90:500", "invalid wind segment ':10:90:500" + shape},
      {"10:90:500:", "invalid wind segment '10:90:500:" + shape},
      {"10 : x : 500", "invalid wind segment '10 : x : 500': angle ' x ' is not a number"},
      {"::", "invalid wind segment '::': speed '' is not a number"},
      {"10:90:far", "invalid wind segment '10:90:far': until-distance 'far' is not a number"},
      {"1,5:90:500", "invalid wind segment '1,5:90:500': speed '1,5' is not a number"},
      {"0x10:90:500", "invalid wind segment '0x10:90:500': speed '0x10' is not a number"},
      // the first unreadable piece is reported, later ones are not read
      {"a:b:c", "invalid wind segment 'a:b:c': speed 'a' is not a number"},
      {"inf:90:500", "invalid wind segment 'inf:90:500': speed, angle, and until-distance must be finite numbers"},
      {"NaN:90:500", "invalid wind segment 'NaN:90:500': speed, angle, and until-distance must be finite numbers"},
      {"1:90:1e999", "invalid wind segment '1:90:1e999': speed, angle, and until-distance must be finite numbers"},
      {"-1:90:500", "invalid wind segment '-1:90:500': speed must be >= 0"},
      {"1:90:0", "invalid wind segment '1:90:0': until-distance must be > 0"},
      {"1:90:-10", "invalid wind segment '1:90:-10': until-distance must be > 0"},
      // speed is checked before distance
      {"-1:90:-10", "invalid wind segment '-1:90:-10': speed must be >= 0"},
  };
  for (const auto& c : cases) {
    // The unit flag never changes the message.
    for (bool imperial : {false, true}) {
      const auto r = parse_wind_segment_str(c.text, imperial);
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error(), c.message);
    }
  }
}

}  // namespace
}  // namespace marvane::wind
