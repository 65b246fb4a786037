/*
 * Checks F64RangeParser on its own, without a command. Values inside the inclusive bounds parse
 * exactly, and the sign of zero is kept. Out-of-range, non-finite and malformed text is refused
 * with a fixed message. When an Arg is passed, its id is attached to the error. Most cases build a
 * fresh parser with their own bounds and pass nullptr as the argument.
 */
#include "cli/range_parser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace marvane::cli {
namespace {

// The bounds are inclusive at both ends, shown by "6000" against max 6000 and "0.00001" against
// min 0.00001. The other cases cover sign prefixes, a leading or trailing dot, and either case of
// exponent letter.
TEST(F64RangeParser, AcceptsFiniteValuesWithinInclusiveBounds) {
  struct Case {
    double min, max;
    std::string raw;
    double value;
  };
  const Case cases[] = {
      {0, 6000, "6000", 6000},      {0, 6000, "0", 0},           {0, 6000, "-0", -0.0},
      {0, 6000, "1e3", 1000},       {0, 6000, "+2700", 2700},    {0, 6000, "5.", 5},
      {0, 6000, ".5", 0.5},         {0.00001, 0.1, "0.00001", 0.00001},
      {-90, 90, "-90", -90},        {0.001, 2, "0.001", 0.001},  {0, 100, "1E2", 100},
  };
  for (const auto& c : cases) {
    auto r = F64RangeParser{c.min, c.max}.parse(nullptr, c.raw);
    ASSERT_TRUE(r.ok()) << c.raw << ": " << r.error().message;
    EXPECT_EQ(r.value(), c.value) << c.raw;
    // EXPECT_EQ treats -0.0 and 0 as equal, so only this signbit check shows that "-0" becomes
    // negative zero.
    EXPECT_EQ(std::signbit(r.value()), std::signbit(c.value)) << c.raw;
  }
}

TEST(F64RangeParser, RefusesWithItsExactMessages) {
  struct Case {
    double min, max;
    std::string raw;
    std::string message;
  };
  // A refused number is printed as its parsed value, not its raw text. So "Infinity" and "1e400"
  // both read "inf", "nan" reads "NaN", and "1e300" is written out as 1 followed by 300 zeros. The
  // bounds are printed with six decimals. Text that is not a number is quoted as given, spaces
  // included.
  const Case cases[] = {
      {0, 6000, "7000", "7000 is not in range 0.000000..=6000.000000"},
      {0, 6000, "inf", "inf is not in range 0.000000..=6000.000000"},
      {0, 6000, "Infinity", "inf is not in range 0.000000..=6000.000000"},
      {0, 6000, "1e400", "inf is not in range 0.000000..=6000.000000"},
      {0, 6000, "-inf", "-inf is not in range 0.000000..=6000.000000"},
      {0, 6000, "nan", "NaN is not in range 0.000000..=6000.000000"},
      {-1e9, 1e9, "NaN", "NaN is not in range -1000000000.000000..=1000000000.000000"},
      {0.00001, 0.1, "0.000001", "0.000001 is not in range 0.000010..=0.100000"},
      {-90, 90, "-90.5", "-90.5 is not in range -90.000000..=90.000000"},
      {0.001, 2, "0", "0 is not in range 0.001000..=2.000000"},
      {0, 6000, "1e300", "1" + std::string(300, '0') + " is not in range 0.000000..=6000.000000"},
      {0, 6000, "abc", "'abc' is not a valid number"},
      {0, 6000, "", "'' is not a valid number"},
      {0, 6000, "0x10", "'0x10' is not a valid number"},
      {0, 6000, "1,000", "'1,000' is not a valid number"},
      {0, 6000, " 5", "' 5' is not a valid number"},
      {0, 6000, "5 ", "'5 ' is not a valid number"},
  };
  for (const auto& c : cases) {
    auto r = F64RangeParser{c.min, c.max}.parse(nullptr, c.raw);
    ASSERT_FALSE(r.ok()) << c.raw;
    EXPECT_EQ(r.error().kind, ValueErrorKind::Raw) << c.raw;
    EXPECT_EQ(r.error().message, c.message) << c.raw;
    // The id stays empty because no Arg was passed.
    EXPECT_EQ(r.error().arg_id, "");
  }
}

// The id given is the option's long name "velocity", not its short letter. A byte that is not
// UTF-8 is reported as InvalidUtf8, not as a Raw "not a valid number" error.
TEST(F64RangeParser, NamesTheArgumentIdAndLeavesInvalidUtf8ToTheParser) {
  const Arg velocity = Arg::option("velocity").shrt('v');
  const F64RangeParser p{0, 6000};
  auto refused = p.parse(&velocity, "7000");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().arg_id, "velocity");
  auto bad = p.parse(&velocity, "\xff");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, ValueErrorKind::InvalidUtf8);
  EXPECT_EQ(bad.error().arg_id, "velocity");
}

}  // namespace
}  // namespace marvane::cli
