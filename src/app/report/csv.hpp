#pragma once

// CSV reports: one line of cells joined by commas. Cells are numbers and
// fixed words, so nothing needs quoting.

#include <initializer_list>
#include <string>

namespace marvane {

/// The cells joined by commas, without a line feed.
std::string csv_cells(std::initializer_list<std::string> cells);

}  // namespace marvane
