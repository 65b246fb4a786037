/*
 * Turns a CSV file's heading row into canonical column names and fetches one named data row from
 * it. canonicalize_csv_header upper-cases each heading and moves near misses onto the known column
 * table. load_csv_row reads the heading through CsvReader, warns once per corrected heading, then
 * scans records for the requested first cell and maps names to non-empty cells. csv_number reads
 * numbers out of that map, trying keys in order.
 */
#include "app/inputs/csv_import.hpp"

#include "app/inputs/csv_reader.hpp"
#include "common/levenshtein.hpp"
#include "common/number_text.hpp"
#include "common/terminal_text.hpp"
#include "common/text.hpp"
#include "common/unicode_case.hpp"

namespace marvane {

namespace {

// Only A–Z are folded, so non-ASCII letters must match byte for byte: "Alpha" equals "ALPHA", but
// "é" does not equal "É".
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
    // An exact known name returns at once with no correction, before any distance is computed.
    if (upper == known) return {upper, std::nullopt};
  }

  // Names are ASCII, so their length in characters is their size. A cell
  // whose length differs from a name's by more than two cannot be within
  // two edits of it and is not compared (a heading cell may be megabytes);
  // the others only as far as two edits reach.
  const std::size_t length = levenshtein_length(upper);
  std::optional<std::string_view> best;
  // Starting at 3 lets only distances of one or two win; the strict comparison below keeps the
  // earliest table entry among equally close names.
  std::size_t best_distance = 3;
  for (std::string_view known : KNOWN_CSV_COLUMNS) {
    if (length > known.size() + 2 || known.size() > length + 2) continue;
    const std::size_t d = levenshtein_at_most(upper, known, 2);
    if (d >= 1 && d <= 2 && d < best_distance) {
      best = known;
      best_distance = d;
    }
  }
  if (best) {
    return {std::string(*best), HeaderCorrection{std::string(cell), std::string(*best)}};
  }
  return {upper, std::nullopt};
}

Result<CsvRow, std::string> load_csv_row(const std::string& path, std::string_view row_name,
                                         Diagnostics& diagnostics) {
  MARVANE_TRY_ASSIGN(CsvReader reader, CsvReader::open(path));

  std::vector<std::string> record;
  MARVANE_TRY_ASSIGN(const bool has_heading, reader.next_record(record));

  std::vector<std::string> names;
  names.reserve(record.size());
  std::vector<HeaderCorrection> corrections;
  if (has_heading) {
    for (const auto& cell : record) {
      CanonicalHeader h = canonicalize_csv_header(cell);
      names.push_back(std::move(h.name));
      if (h.correction) corrections.push_back(std::move(*h.correction));
    }
  }
  for (const auto& c : corrections) {
    // The heading is the file's text: shown only as plain characters.
    diagnostics.line("Warning: Column '" + std::string(trim_unicode(terminal_safe_line(c.heading))) +
                     "' not recognized - did you mean '" + c.substituted + "'? Using " + c.substituted + ".");
  }
  // A file with no records at all has no heading and ends here.
  if (names.empty()) return make_err(std::string("CSV file has no header row"));

  while (true) {
    MARVANE_TRY_ASSIGN(const bool more, reader.next_record(record));
    if (!more) break;
    if (record.empty() || !equals_ignore_ascii_case(record.front(), row_name)) continue;

    CsvRow row;
    // Cells beyond the heading's width are dropped, and cells missing at the end of a short row
    // stay absent; empty cells are left out so lookups treat them as unset.
    const std::size_t n = std::min(names.size(), record.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (!record[i].empty()) row[names[i]] = std::move(record[i]);
    }
    return row;
  }
  return make_err("Row '" + std::string(row_name) + "' not found in CSV");
}

std::optional<double> csv_number(const CsvRow& row, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    // Keys are upper-cased to match the canonical names; a present cell that does not read as a
    // number is passed over for the next key.
    const auto it = row.find(unicode_upper(key));
    if (it == row.end()) continue;
    if (const auto value = parse_number_strict(it->second)) return *value;
  }
  return std::nullopt;
}

}  // namespace marvane
