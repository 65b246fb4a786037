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

std::size_t levenshtein_at_most(std::string_view a, std::string_view b, std::size_t limit) {
  const std::vector<char32_t> s = code_points(a);
  const std::vector<char32_t> t = code_points(b);
  const std::size_t n = s.size();
  const std::size_t m = t.size();
  // No distance exceeds the longer length; clamping keeps `limit + 1` and
  // `i + limit` from wrapping.
  limit = std::min(limit, std::max(n, m));
  const std::size_t over = limit + 1;
  if ((n > m ? n - m : m - n) > limit) return over;
  // Cells off the band hold `over`; each row sets the two cells next to its
  // band, which the next row reads.
  std::vector<std::size_t> previous(m + 1, over);
  std::vector<std::size_t> current(m + 1, over);
  for (std::size_t j = 0; j <= std::min(m, limit); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    const std::size_t lo = i > limit ? i - limit : 1;
    const std::size_t hi = std::min(m, i + limit);
    current[0] = i <= limit ? i : over;
    if (lo > 1) current[lo - 1] = over;
    std::size_t row_best = current[0];
    for (std::size_t j = lo; j <= hi; ++j) {
      const std::size_t cost = s[i - 1] == t[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j - 1] + cost, previous[j] + 1, current[j - 1] + 1, over});
      row_best = std::min(row_best, current[j]);
    }
    if (hi < m) current[hi + 1] = over;
    if (row_best > limit) return over;
    std::swap(previous, current);
  }
  return std::min(previous[m], over);
}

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
