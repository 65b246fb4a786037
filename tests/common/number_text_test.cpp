/*
 * Checks the conversions between doubles and text. format_number writes the shortest digits that
 * read back to the same double, in positional form for every value tested here. format_fixed
 * rounds to a given count of decimals as printf does, but spells NaN and the infinities "NaN",
 * "inf" and "-inf". parse_number_strict accepts a whole decimal number or an infinity or NaN word,
 * and nothing more. The integer parsers accept only digits with an optional sign. ReadsBackExactly
 * feeds each formatted text back into the parser, so the two sides must agree.
 */
#include "common/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace marvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormatNumber, ShortestPositionalText) {
  struct Case {
    double value;
    std::string text;
  };
  const Case cases[] = {
      {2800.0, "2800"},
      {6000.0, "6000"},
      {0.000001, "0.000001"},
      {0.00001, "0.00001"},
      {0.001, "0.001"},
      {0.243, "0.243"},
      {-148.0, "-148"},
      {-90.5, "-90.5"},
      {1e3, "1000"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789.125, "123456789.125"},
      {5e-324, "0." + std::string(323, '0') + "5"},
      {-0.0, "-0"},
      {0.0, "0"},
      {kNaN, "NaN"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  // The case text is streamed as the failure message, so a failing row names itself. 0.1 + 0.2
  // shows that the output is the shortest text that round-trips, not the fewest digits. 5e-324 is
  // written out in full, with 323 zeros after the point.
  for (const auto& c : cases) {
    EXPECT_EQ(format_number(c.value), c.text) << c.text;
  }
  // Large magnitudes are expanded as well. The shortest digits of 1e300 are a single "1", so the
  // text is a 1 followed by 300 zeros.
  EXPECT_EQ(format_number(1e300), "1" + std::string(300, '0'));
}

TEST(FormatNumber, ReadsBackExactly) {
  // Values with 16 or 17 significant digits, a huge exponent and the largest finite double, where
  // a shorter text would read back to a neighbouring double.
  const double values[] = {1.0 / 3.0, 2.0 / 3.0 * 1e-10, 6.02214076e23, 1.7976931348623157e308,
                           0.02885270820745592, 11.403346722805527};
  for (double v : values) {
    const auto back = parse_number_strict(format_number(v));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, v);
    // Even 6.02214076e23 and the largest finite double must come out without an exponent.
    EXPECT_EQ(format_number(v).find('e'), std::string::npos);
  }
}

TEST(FormatFixed, PrintfSemanticsWithSystemSpelling) {
  struct Case {
    double value;
    int decimals;
    std::string text;
  };
  const Case cases[] = {
      {0.0, 6, "0.000000"},
      {6000.0, 6, "6000.000000"},
      {-90.0, 6, "-90.000000"},
      {0.00001, 6, "0.000010"},
      {2.675, 2, "2.67"},  // binary value is below the half
      {0.5, 0, "0"},       // round half to even, like printf
      {1.5, 0, "2"},
      {1234.5678, 1, "1234.6"},
      {-0.0001, 2, "-0.00"},
      {1e20, 1, "100000000000000000000.0"},
      {kNaN, 2, "NaN"},
      {kInf, 1, "inf"},
      {-kInf, 3, "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_fixed(c.value, c.decimals), c.text) << c.text;
  }
}

TEST(ParseNumberStrict, AcceptsTheDecimalGrammar) {
  struct Case {
    const char* text;
    double value;
  };
  // Out-of-range exponents are not refused: "1e400" becomes infinity and "1e-400" becomes zero.
  // The infinity words are matched without regard to case.
  const Case cases[] = {
      {"5", 5.0},       {"5.", 5.0},       {".5", 0.5},        {"+5", 5.0},
      {"-0", -0.0},     {"1e3", 1000.0},   {"1E+3", 1000.0},   {"2.5e-3", 0.0025},
      {"6000", 6000.0}, {"-90.5", -90.5},  {"0.00001", 0.00001}, {"1e400", kInf},
      {"-1e400", -kInf}, {"1e-400", 0.0},  {"inf", kInf},      {"Infinity", kInf},
      {"-INF", -kInf},  {"+infinity", kInf},
  };
  for (const auto& c : cases) {
    const auto v = parse_number_strict(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared separately to prove that
    // "-0" keeps its sign.
    EXPECT_EQ(std::signbit(*v), std::signbit(c.value)) << c.text;
  }
  // NaN never compares equal, so the result is checked with isnan instead.
  const auto nan = parse_number_strict("NaN");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
  // value_or(0.0) turns a refusal into 0.0, which fails isnan, so this line also asserts that
  // mixed-case "nAn" is accepted.
  EXPECT_TRUE(std::isnan(parse_number_strict("nAn").value_or(0.0)));
}

TEST(ParseNumberStrict, RefusesEverythingElse) {
  // Leading or trailing white space, hex, digit grouping, a lone sign or point, an exponent
  // without digits, a NaN payload and a cut-off infinity word must all be refused.
  const char* bad[] = {"",     "+",      "-",      ".",        "abc",    " 5",     "5 ",
                       "0x10", "1,000",  "1,5",    "e5",       "5e",     "5e+",    "nan(1)",
                       "--5",  "+-5",    "5..0",   "infinit",  "in f",   "1_000",  "\t5"};
  for (const char* text : bad) {
    EXPECT_FALSE(parse_number_strict(text).has_value()) << '"' << text << '"';
  }
}

TEST(ParseIntegers, StrictWholeNumbers) {
  EXPECT_EQ(parse_unsigned_strict("10"), 10u);
  EXPECT_EQ(parse_unsigned_strict("+7"), 7u);
  // The largest 64-bit value is accepted. The case list below refuses the value one above it
  // rather than letting it wrap.
  EXPECT_EQ(parse_unsigned_strict("18446744073709551615"), 18446744073709551615ull);
  for (const char* bad : {"", "-1", "1.0", " 1", "18446744073709551616", "+", "1e3"}) {
    EXPECT_FALSE(parse_unsigned_strict(bad).has_value()) << bad;
  }
  EXPECT_EQ(parse_signed_strict("-5"), -5);
  EXPECT_EQ(parse_signed_strict("+5"), 5);
  // Only one sign is allowed, and trailing letters make the whole text invalid.
  EXPECT_FALSE(parse_signed_strict("+-5").has_value());
  EXPECT_FALSE(parse_signed_strict("5x").has_value());
}

}  // namespace
}  // namespace marvane
