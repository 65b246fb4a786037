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

}  // namespace marvane
