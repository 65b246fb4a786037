/*
 * Loads one named row from a CSV file whose first record is a header. canonicalize_csv_header
 * trims and upper-cases each heading, then maps it to a known column, either exactly or to the
 * nearest name within two edits. load_csv_row warns about each such substitution and returns the
 * first record whose first cell matches the row name, keyed by the canonical headings. csv_get_f64
 * then reads numbers from that row by trying several key spellings in turn.
 */
#include "app/csv_import.hpp"

#include <iostream>
#include <ostream>

#include "app/csv_reader.hpp"
#include "common/levenshtein.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"
#include "common/unicode_case.hpp"

namespace marvane {

namespace {

// Only the letters A to Z are folded. Every other byte, including bytes of non-ASCII letters, must
// match exactly.
bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

CanonicalHeader canonicalize_csv_header(std::string_view cell) {
  const std::string upper = unicode_upper(trim_unicode(cell));
  for (std::string_view known : KNOWN_CSV_COLUMNS) {
    if (upper == known) return {upper, std::nullopt};
  }

  std::optional<std::string_view> best;
  // Starting at 3 admits only distances 1 and 2. Because the comparison is strict, a tie keeps the
  // known column listed first.
  std::size_t best_distance = 3;
  for (std::string_view known : KNOWN_CSV_COLUMNS) {
    const std::size_t d = levenshtein(upper, known);
    if (d >= 1 && d <= 2 && d < best_distance) {
      best = known;
      best_distance = d;
    }
  }
  if (best) {
    // The correction keeps the raw cell so the warning can show what the file actually held.
    return {std::string(*best), HeaderCorrection{std::string(cell), std::string(*best)}};
  }
  // An unrecognised heading stays under its upper-cased name, so its cells are still stored in the
  // row.
  return {upper, std::nullopt};
}

Result<CsvRow, std::string> load_csv_row(const std::string& path, std::string_view row_name,
                                         std::ostream& warnings) {
  auto opened = CsvReader::open(path);
  if (!opened) return make_err(std::move(opened.error()));
  CsvReader reader = std::move(opened.value());

  std::vector<std::string> record;
  auto first = reader.next_record(record);
  if (!first) return make_err(std::move(first.error()));

  std::vector<std::string> names;
  names.reserve(record.size());
  std::vector<HeaderCorrection> corrections;
  // The reader reports false when the file holds no record at all. names then stays empty and the
  // missing-header error below applies.
  if (*first) {
    for (const auto& cell : record) {
      CanonicalHeader h = canonicalize_csv_header(cell);
      names.push_back(std::move(h.name));
      if (h.correction) corrections.push_back(std::move(*h.correction));
    }
  }
  for (const auto& c : corrections) {
    warnings << "Warning: Column '" << trim_unicode(c.heading) << "' not recognized - did you mean '"
             << c.substituted << "'? Using " << c.substituted << ".\n";
  }
  // Warnings are flushed before any later error return, so they reach the stream even when loading
  // fails afterwards.
  warnings.flush();
  if (names.empty()) return make_err(std::string("CSV file has no header row"));

  while (true) {
    auto next = reader.next_record(record);
    if (!next) return make_err(std::move(next.error()));
    if (!*next) break;
    // Empty records and other names are skipped. The first matching record wins, so later rows
    // with the same name are never read.
    if (record.empty() || !equals_ignore_ascii_case(record.front(), row_name)) continue;

    CsvRow row;
    // Cells beyond the header's width, and headings beyond the record's width, are ignored. Empty
    // cells are left out of the row, so a lookup for them falls back to its default.
    const std::size_t n = std::min(names.size(), record.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (!record[i].empty()) row[names[i]] = std::move(record[i]);
    }
    return row;
  }
  return make_err("Row '" + std::string(row_name) + "' not found in CSV");
}

Result<CsvRow, std::string> load_csv_row(const std::string& path, std::string_view row_name) {
  return load_csv_row(path, row_name, std::cerr);
}

double csv_get_f64(const CsvRow& row, const std::vector<std::string_view>& keys,
                   double default_value) {
  for (std::string_view key : keys) {
    // Keys are upper-cased to meet the canonical headings. A present but non-numeric value moves
    // on to the next key instead of failing.
    const auto it = row.find(unicode_upper(key));
    if (it == row.end()) continue;
    if (const auto value = parse_number_strict(it->second)) return *value;
  }
  return default_value;
}

}  // namespace marvane
