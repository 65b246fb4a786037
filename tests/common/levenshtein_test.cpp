#include "common/levenshtein.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/unicode_case.hpp"

namespace marvane {
namespace {

TEST(Levenshtein, CountsEditsInCharactersNotBytes) {
  struct Case {
    std::string a;
    std::string b;
    std::size_t distance;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "MV", 2},
      {"VELOCTY", "VELOCITY", 1},     // one insertion
      {"VELOCITY", "VELOCTIY", 2},    // a transposition is two edits
      {"KITTEN", "SITTING", 3},
      {"ROW", "COA", 2},
      {"TEMPÉRATURE", "TEMPERATURE", 1},  // É is two bytes but one character
      {"日本", "日本語", 1},
      {"\xFF", "A", 1},               // a stray byte is one character
      {"ABCDEF", "BADCFE", 4},        // three swaps: the band must hold
      {"ZERO_RANGE", "RANGE_ZERO", 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(levenshtein(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(levenshtein(c.b, c.a), c.distance) << c.b << " / " << c.a;
    for (std::size_t limit = 0; limit <= 3; ++limit) {
      EXPECT_EQ(levenshtein_at_most(c.a, c.b, limit), std::min(c.distance, limit + 1)) << c.a << " / " << c.b;
      EXPECT_EQ(levenshtein_at_most(c.b, c.a, limit), std::min(c.distance, limit + 1)) << c.b << " / " << c.a;
    }
    // The length difference is a lower bound of the distance.
    const std::size_t la = levenshtein_length(c.a);
    const std::size_t lb = levenshtein_length(c.b);
    EXPECT_LE(la > lb ? la - lb : lb - la, c.distance) << c.a << " / " << c.b;
  }
  EXPECT_EQ(levenshtein_length("TEMPÉRATURE"), 11u);
  EXPECT_EQ(levenshtein_length("日本\xFF\xFF"), 4u);
}

// Every pair of short texts over a small alphabet (one letter of two bytes),
// against the full table: the banded distance is min(distance, limit + 1).
TEST(Levenshtein, BandedDistanceAgreesWithTheFullTable) {
  const std::string letters[] = {"a", "b", "é"};
  std::vector<std::string> texts{""};
  for (std::size_t start = 0; texts.size() < 1 + 3 + 9 + 27 + 81;) {
    const std::size_t end = texts.size();
    for (std::size_t i = start; i < end; ++i) {
      for (const auto& l : letters) texts.push_back(texts[i] + l);
    }
    start = end;
  }
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      const std::size_t full = levenshtein(a, b);
      for (std::size_t limit = 0; limit <= 5; ++limit) {
        ASSERT_EQ(levenshtein_at_most(a, b, limit), std::min(full, limit + 1)) << a << " / " << b << " within " << limit;
      }
    }
  }
  EXPECT_EQ(levenshtein_at_most("KITTEN", "SITTING", SIZE_MAX), 3u);  // a limit past any length
}

TEST(UnicodeUpper, UpperCasesBeyondAscii) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"velocity", "VELOCITY"},
      {"température", "TEMPÉRATURE"},
      {"straße", "STRASSE"},        // ß expands to two letters
      {"ﬁeld", "FIELD"},            // ligature expands
      {"preſſure", "PRESSURE"},     // long s upper-cases to S
      {"g7 ", "G7 "},
      {"\xFFx", "\xFFX"},            // stray bytes are kept
  };
  for (const auto& c : cases) EXPECT_EQ(unicode_upper(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace marvane
