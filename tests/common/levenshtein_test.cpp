#include "common/levenshtein.hpp"

#include <gtest/gtest.h>

#include <string>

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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(levenshtein(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(levenshtein(c.b, c.a), c.distance) << c.b << " / " << c.a;
    // The length difference is a lower bound of the distance.
    const std::size_t la = levenshtein_length(c.a);
    const std::size_t lb = levenshtein_length(c.b);
    EXPECT_LE(la > lb ? la - lb : lb - la, c.distance) << c.a << " / " << c.b;
  }
  EXPECT_EQ(levenshtein_length("TEMPÉRATURE"), 11u);
  EXPECT_EQ(levenshtein_length("日本\xFF\xFF"), 4u);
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
