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
  for (const char* bad : {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
}

}  // namespace
}  // namespace marvane
