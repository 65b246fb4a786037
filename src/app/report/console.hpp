#pragma once

// Console report pieces: the 42-column box, padded cells counted in
// characters, fixed-decimal number cells and the rules of the boxed tables.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marvane {

/// "╔" + 40 × "═" + "╗", "╠" … "╣", "╚" … "╝".
std::string box_top();
std::string box_separator();
std::string box_bottom();

/// n copies of a text.
std::string repeat(std::string_view text, std::size_t count);

/// Number of characters (code points) of a UTF-8 text.
std::size_t text_width(std::string_view text);

/// Text filled with blanks to at least width characters: left-aligned
/// (blanks after) and right-aligned (blanks before). Longer text is kept.
std::string pad_right(std::string_view text, std::size_t width);
std::string pad_left(std::string_view text, std::size_t width);

/// A number with a fixed count of decimals (NaN, inf, -inf spelled so).
std::string fixed(double value, int decimals);
/// The same, right-aligned in width characters.
std::string fixed_right(double value, std::size_t width, int decimals);

/// One rule of a table of `columns` cells `cell_width` wide, drawn with "─":
/// left corner, joints between cells, right corner (e.g. "┌", "┬", "┐").
std::string table_rule(std::string_view left, std::string_view joint, std::string_view right,
                       std::size_t columns, std::size_t cell_width);

/// A rule over cells of the given widths, as above.
std::string table_rule(std::string_view left, std::string_view joint, std::string_view right,
                       const std::vector<std::size_t>& cell_widths);

/// One line of a boxed table: "│" + the cells joined by "│" + "│".
std::string table_row(const std::vector<std::string>& cells);

/// Collects report lines, each ended by a line feed.
class TextLines {
 public:
  void line(std::string_view text);
  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace marvane
