#include "app/report/csv.hpp"

namespace marvane {

std::string csv_cells(std::initializer_list<std::string> cells) {
  std::string line;
  bool first = true;
  for (const std::string& cell : cells) {
    if (!first) line += ',';
    line += cell;
    first = false;
  }
  return line;
}

}  // namespace marvane
