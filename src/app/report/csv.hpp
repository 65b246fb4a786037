#pragma once

// CSV reports: one line of cells joined by commas. Numbers and fixed words
// go in as they are; a text from outside goes through csv_field first, and
// a text from the remote service through csv_service_field.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace marvane {

/// The cells joined by commas, without a line feed.
std::string csv_cells(std::initializer_list<std::string> cells);
std::string csv_cells(const std::vector<std::string>& cells);

/// A text as one CSV cell: unchanged unless it holds a comma, a double
/// quote, a carriage return or a line feed; then enclosed in double quotes
/// with each double quote doubled.
std::string csv_field(std::string_view text);

/// A text from the remote service as one CSV cell: when it begins with a
/// character that makes a spreadsheet read the cell as a formula ("=", "+",
/// "-", "@", a tab or a carriage return) an apostrophe goes in front, so
/// that it shows as text instead of running; then as csv_field.
std::string csv_service_field(std::string_view text);

}  // namespace marvane
