/*
 * Builds CSV text. join_cells puts a comma between cells and quotes nothing itself. csv_field
 * quotes a cell only when it holds a comma, a quote or a line break. csv_service_field puts an
 * apostrophe before a formula-starting first character, then quotes the result as csv_field does.
 */
#include "app/report/csv.hpp"

namespace marvane {

namespace {

template <typename Cells>
std::string join_cells(const Cells& cells) {
  std::string line;
  bool first = true;
  for (const std::string& cell : cells) {
    if (!first) line += ',';
    line += cell;
    first = false;
  }
  return line;
}

}  // namespace

std::string csv_cells(std::initializer_list<std::string> cells) { return join_cells(cells); }
std::string csv_cells(const std::vector<std::string>& cells) { return join_cells(cells); }

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    // Each quote is doubled inside the outer quotes, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csv_service_field(std::string_view text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) {
    return csv_field(text);
  }
  // Appended, not concatenated: g++ 12 warns falsely (-Wrestrict) of the
  // concatenation in Release builds.
  std::string neutral(1, '\'');
  neutral += text;
  return csv_field(neutral);
}

}  // namespace marvane
