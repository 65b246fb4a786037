#include "common/levenshtein.hpp"

#include <algorithm>
#include <vector>

#include "common/text.hpp"

namespace marvane {

namespace {

// Bytes outside well-formed UTF-8 are kept apart from every scalar value by
// mapping them above the Unicode range.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = 0;
    const std::size_t len = decode_utf8(text, pos, c);
    if (len == 0) {
      out.push_back(0x110000 + static_cast<unsigned char>(text[pos]));
      ++pos;
    } else {
      out.push_back(c);
      pos += len;
    }
  }
  return out;
}

}  // namespace

std::size_t levenshtein_length(std::string_view text) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = 0;
    const std::size_t len = decode_utf8(text, pos, c);
    pos += len == 0 ? 1 : len;
    ++count;
  }
  return count;
}

std::size_t levenshtein(std::string_view a, std::string_view b) {
  const std::vector<char32_t> s = code_points(a);
  const std::vector<char32_t> t = code_points(b);
  // One row of the dynamic-programming table at a time.
  std::vector<std::size_t> row(t.size() + 1);
  for (std::size_t j = 0; j <= t.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= s.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= t.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t cost = s[i - 1] == t[j - 1] ? 0 : 1;
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + cost});
      diagonal = above;
    }
  }
  return row[t.size()];
}

}  // namespace marvane
