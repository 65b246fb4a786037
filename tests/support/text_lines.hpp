#pragma once

// Reports and diagnostics seen line by line.

#include <string>
#include <vector>

namespace marvane::test_support {

// The lines of a text, split at line feeds (a final line feed does not start
// an extra empty line).
std::vector<std::string> lines(const std::string& text);

// True when one of the lines is exactly `line`.
bool has_line(const std::vector<std::string>& lines, const std::string& line);

}  // namespace marvane::test_support
