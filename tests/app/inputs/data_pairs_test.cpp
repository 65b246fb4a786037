#include "app/inputs/data_pairs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marvane {
namespace {

TEST(ParseDataPairs, ReadsPairsThroughBlanksAndQuotes) {
  struct Case {
    std::string text;
    std::vector<DataPair> pairs;
  };
  const std::vector<Case> cases = {
      {"100,1.5;200,6", {{100, 1.5}, {200, 6}}},
      {"  100 , 1.5 ;\t200,6 ; ", {{100, 1.5}, {200, 6}}},
      // Empty pieces are skipped; exponents and signs are numbers.
      {";;100,-0.5;;1e2,+2.5E1;", {{100, -0.5}, {100, 25}}},
      // Single quotes outside, double quotes inside them, as a shell may
      // leave them; every one of them at the ends goes.
      {"'\"100,1;200,4\"'", {{100, 1}, {200, 4}}},
      {" ''100,1;200,4'' ", {{100, 1}, {200, 4}}},
      {"\"\"100,1\"", {{100, 1}}},
      // A non-breaking space around a number is white space too.
      {"\u00a0100,\u00a02\u00a0", {{100, 2}}},
  };
  for (const Case& c : cases) {
    auto r = parse_data_pairs(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
    EXPECT_EQ(*r, c.pairs) << c.text;
  }
}

TEST(ParseDataPairs, RefusesWithTheMessageOfTheFirstBadPiece) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"100,", "Invalid value ''."},
      {",5", "Invalid distance ''."},
      {"100,1,2", "Malformed data pair '100,1,2': expected \"distance,value\"."},
      {" 100 1 ;200,2", "Malformed data pair '100 1': expected \"distance,value\"."},
      {"100;200,2", "Malformed data pair '100': expected \"distance,value\"."},
      {"1OO,2", "Invalid distance '1OO'."},
      {"100, 2 in", "Invalid value '2 in'."},
      {"100,1;x,2;200,,", "Invalid distance 'x'."},
      // Quotes are only taken off the ends of the whole text.
      {"'100,1';'200,2'", "Invalid value '1''."},
      // Measurements are finite: NaN and the infinities cannot be ordered
      // or fitted, whatever their spelling.
      {"100,nan", "Invalid value 'nan': data values must be finite numbers."},
      {"100,-NaN", "Invalid value '-NaN': data values must be finite numbers."},
      {"inf,3", "Invalid distance 'inf': data values must be finite numbers."},
      {"100,-Infinity", "Invalid value '-Infinity': data values must be finite numbers."},
      {"100,1e400", "Invalid value '1e400': data values must be finite numbers."},
      {"", "No valid data pairs found."},
      {" ; ;", "No valid data pairs found."},
      {"''\"\"", "No valid data pairs found."},
  };
  for (const Case& c : cases) {
    auto r = parse_data_pairs(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

TEST(ParseDataPairs, AHugeTextIsReadPairByPair) {
  // 200,000 pairs: the reader keeps only what it has read.
  std::string text;
  for (int i = 1; i <= 200000; ++i) text += std::to_string(i) + ",0.5;";
  auto r = parse_data_pairs(text);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 200000u);
  EXPECT_EQ(r->back(), (DataPair{200000, 0.5}));

  // A text of nothing but separators is no data, however long.
  EXPECT_FALSE(parse_data_pairs(std::string(1'000'000, ';')).ok());
}

TEST(NearestZeroDropPoint, SmallestAbsoluteDropFirstOfTies) {
  EXPECT_FALSE(nearest_zero_drop_point({}).has_value());
  EXPECT_EQ(nearest_zero_drop_point({{100, 3}, {200, -0.5}, {300, 0.5}, {400, 12}}), (DataPair{200, -0.5}));
  EXPECT_EQ(nearest_zero_drop_point({{100, 0.0}, {200, -0.0}}), (DataPair{100, 0.0}));
}

}  // namespace
}  // namespace marvane
