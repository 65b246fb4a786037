/*
 * Parses semicolon-separated "distance,value" measurement text into number pairs, and picks the
 * pair whose value is nearest zero. The parser strips outer quotes and walks the text piece by
 * piece. It stops at the first malformed or non-finite number with a message the user sees.
 */
#include "app/inputs/data_pairs.hpp"

#include <cmath>

#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane {
namespace {

// Every leading and trailing copy is removed, so ''5,1'' becomes 5,1.
std::string_view strip_all(std::string_view text, char quote) {
  while (!text.empty() && text.front() == quote) text.remove_prefix(1);
  while (!text.empty() && text.back() == quote) text.remove_suffix(1);
  return text;
}

// One number of a pair; `what` is "distance" or "value".
Result<double, std::string> read_part(std::string_view part, const char* what) {
  const std::optional<double> number = parse_number_strict(part);
  if (!number) return make_err("Invalid " + std::string(what) + " '" + std::string(part) + "'.");
  if (!std::isfinite(*number)) {
    return make_err("Invalid " + std::string(what) + " '" + std::string(part) +
                    "': data values must be finite numbers.");
  }
  return *number;
}

}  // namespace

Result<std::vector<DataPair>, std::string> parse_data_pairs(std::string_view text) {
  const std::string_view body = strip_all(strip_all(trim_unicode(text), '\''), '"');

  // The pieces are read one by one as the text is walked, so a long text
  // costs its pairs and nothing more.
  std::vector<DataPair> pairs;
  std::size_t start = 0;
  // The <= lets the piece after the last semicolon be read, as well as a text with no semicolon at
  // all; end + 1 then passes the size and ends the loop.
  while (start <= body.size()) {
    const std::size_t semicolon = body.find(';', start);
    const std::size_t end = semicolon == std::string_view::npos ? body.size() : semicolon;
    const std::string_view piece = trim_unicode(body.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;

    const std::size_t comma = piece.find(',');
    // A piece needs exactly one comma, so both "100,1,2" and "100" are refused.
    if (comma == std::string_view::npos || piece.find(',', comma + 1) != std::string_view::npos) {
      return make_err("Malformed data pair '" + std::string(piece) + "': expected \"distance,value\".");
    }
    MARVANE_TRY_ASSIGN(const double distance, read_part(trim_unicode(piece.substr(0, comma)), "distance"));
    MARVANE_TRY_ASSIGN(const double value, read_part(trim_unicode(piece.substr(comma + 1)), "value"));
    pairs.emplace_back(distance, value);
  }
  // A text of only separators or white space, such as ";;", yields no pairs and gets this error.
  if (pairs.empty()) return make_err(std::string("No valid data pairs found."));
  return pairs;
}

std::optional<DataPair> nearest_zero_drop_point(const std::vector<DataPair>& pairs) {
  std::optional<DataPair> nearest;
  for (const DataPair& pair : pairs) {
    // The strict comparison keeps the first of equally near values; e.g. values 0.3, -0.1 and 0.1
    // give the -0.1 pair.
    if (!nearest || std::abs(pair.second) < std::abs(nearest->second)) nearest = pair;
  }
  return nearest;
}

}  // namespace marvane
