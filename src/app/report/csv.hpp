#pragma once

// CSV reports: one line of cells joined by commas. Cells are numbers and
// fixed words, so nothing needs quoting.

#include <initializer_list>
#include <string>
#include <vector>

namespace marvane {

/// The cells joined by commas, without a line feed.
std::string csv_cells(std::initializer_list<std::string> cells);
std::string csv_cells(const std::vector<std::string>& cells);

}  // namespace marvane
