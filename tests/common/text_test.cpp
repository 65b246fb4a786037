#include "common/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marvane {
namespace {

TEST(TrimUnicode, RemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"  abc  ", "abc"},
      {"\t\r\nabc\v\f", "abc"},
      {"\xC2\xA0" "abc" "\xE3\x80\x80", "abc"},                // NBSP, ideographic space
      {"\xE2\x80\x83" "a b" "\xE2\x80\xA8", "a b"},            // em space, line separator
      {"\xE2\x80\x8B" "abc", "\xE2\x80\x8B" "abc"},            // zero-width space is not White_Space
      {"   ", ""},
      {"", ""},
      {"\xFF abc \xFF", "\xFF abc \xFF"},                      // invalid bytes stop the trim
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(trim_unicode(c.in)), c.out);
  }
}

TEST(DebugQuote, EscapesLikeADebugString) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {std::string("nul\0x", 5), "\"nul\\u{0}x\""},
      {"\x1b[0m", "\"\\u{1b}[0m\""},
      {"\x7f", "\"\\u{7f}\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"bad\xFF", "\"bad\\xff\""},
      {"it's", "\"it's\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(debug_quote(c.in), c.out);
  }
}

TEST(Utf8, ValidityCheck) {
  EXPECT_TRUE(is_valid_utf8("abc \xC3\xA9 \xF0\x9F\x98\x80"));
  // Each of these byte sequences is malformed and must be refused, even though some start like
  // valid sequences.
  for (const char* bad : {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
}

// The edges of every control and format range, and their neighbours.
TEST(ControlOrFormat, CategoriesCcAndCf) {
  // Every one of these code points must count as control or format, including the first and last
  // of each range.
  for (const char32_t cp : {0x00u, 0x1Fu, 0x7Fu, 0x9Fu, 0xADu, 0x600u, 0x605u, 0x61Cu, 0x6DDu, 0x70Fu, 0x890u,
                            0x891u, 0x8E2u, 0x180Eu, 0x200Bu, 0x200Fu, 0x202Au, 0x202Eu, 0x2060u, 0x2064u, 0x2066u,
                            0x206Fu, 0xFEFFu, 0xFFF9u, 0xFFFBu, 0x110BDu, 0x110CDu, 0x13430u, 0x1343Fu, 0x1BCA0u,
                            0x1BCA3u, 0x1D173u, 0x1D17Au, 0xE0001u, 0xE0020u, 0xE007Fu}) {
    EXPECT_TRUE(is_control_or_format(cp)) << std::hex << static_cast<unsigned>(cp);
  }
  // These neighbours lie just outside the ranges above, up to the highest code point 0x10FFFF, and
  // must not count.
  for (const char32_t cp : {0x20u, 0x7Eu, 0xA0u, 0xACu, 0xAEu, 0x5FFu, 0x606u, 0x61Bu, 0x61Du, 0x88Fu, 0x892u,
                            0x200Au, 0x2010u, 0x2029u, 0x202Fu, 0x2065u, 0x2070u, 0xFEFEu, 0xFF00u, 0xFFF8u, 0xFFFCu,
                            0xFFFDu, 0x13440u, 0x1D172u, 0x1D17Bu, 0xE0000u, 0xE0002u, 0xE001Fu, 0xE0080u,
                            0xF0000u, 0x10FFFFu}) {
    EXPECT_FALSE(is_control_or_format(cp)) << std::hex << static_cast<unsigned>(cp);
  }
}

}  // namespace
}  // namespace marvane
