// The terminal filter: control characters, bidirectional formatting and
// bytes that are not UTF-8 go; every other character stays, up to the limit.

#include "common/terminal_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marvane {
namespace {

TEST(TerminalSafe, RemovesWhatCouldRewriteTheScreen) {
  struct Case {
    std::string in;
    std::string out;
  };
  // U+200D, U+202F, U+2065, U+206A, U+061B; a Hebrew word, degree, bullet.
  const std::string kNeighbours = "\xE2\x80\x8D" "\xE2\x80\xAF" "\xE2\x81\xA5" "\xE2\x81\xAA" "\xD8\x9B";
  const std::string kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xC2\xB0\xE2\x80\xA2";
  const Case cases[] = {
      {"plain text, 1.5 m/s", "plain text, 1.5 m/s"},
      {"l1\nl2\tend", "l1\nl2\tend"},                              // line feed and tab stay
      {"\x1b]0;owned\x07title", "]0;ownedtitle"},                  // OSC retitle
      {"\x1b[2J\x1b" "c\r\x7f", "[2Jc"},                           // clear, reset, CR, DEL
      {std::string("nul\0x", 5), "nulx"},
      {"\xC2\x9B" "31m" "\xC2\x85", "31m"},                        // C1 CSI and NEL
      {"\xFF" "a" "\xC0\xAF", "a"},                                // not UTF-8
      // Overrides and embeddings U+202A..U+202E.
      {"\xE2\x80\xAA" "a" "\xE2\x80\xAB" "b" "\xE2\x80\xAC" "c" "\xE2\x80\xAD" "d" "\xE2\x80\xAE" "e", "abcde"},
      // Isolates U+2066..U+2069.
      {"\xE2\x81\xA6" "a" "\xE2\x81\xA7" "b" "\xE2\x81\xA8" "c" "\xE2\x81\xA9", "abc"},
      // Marks: LRM, RLM, Arabic letter mark.
      {"\xE2\x80\x8E" "a" "\xE2\x80\x8F" "b" "\xD8\x9C" "c", "abc"},
      // Neighbours of those ranges and ordinary right-to-left text stay.
      {kNeighbours, kNeighbours},
      {kHebrew, kHebrew},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminal_safe(c.in), c.out) << c.in;
  }
}

TEST(TerminalSafe, LimitCountsKeptCharacters) {
  EXPECT_EQ(terminal_safe("\x1b\xE2\x80\xAE" "ab\xC2\xB0" "cd", 3), "ab\xC2\xB0");
  EXPECT_EQ(terminal_safe("abc", 0), "");
  EXPECT_EQ(terminal_safe_line("\na\tb\n\x1b" "cd", 3), "abc");
}

TEST(TerminalSafe, OneLineFormDropsLineFeedsAndTabsToo) {
  EXPECT_EQ(terminal_safe_line("l1\nl2\tend\r\n"), "l1l2end");
  EXPECT_EQ(terminal_safe_line("\x1b]0;t\x07" "\xE2\x81\xA7" "a\xC2\xB0"), "]0;ta\xC2\xB0");
}

}  // namespace
}  // namespace marvane
