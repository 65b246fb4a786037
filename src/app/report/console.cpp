/*
 * Builds console report text from small pieces. It provides a fixed 42-character box frame, blank
 * padding measured in UTF-8 characters, fixed-decimal number cells and the rules and rows of boxed
 * tables. TextLines gathers the finished lines and gives them back as one text.
 */
#include "app/report/console.hpp"

#include "common/number_text.hpp"

namespace marvane {

std::string repeat(std::string_view text, std::size_t count) {
  std::string out;
  // The exact byte count is reserved up front, so appending never reallocates.
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

// Each "═" is three bytes in UTF-8, so the frame is 42 characters but more bytes.
std::string box_top() { return "╔" + repeat("═", 40) + "╗"; }
std::string box_separator() { return "╠" + repeat("═", 40) + "╣"; }
std::string box_bottom() { return "╚" + repeat("═", 40) + "╝"; }

std::size_t text_width(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // Continuation bytes have the form 10xxxxxx, so "→" counts as one character. A wide glyph
    // still counts as one.
    if ((c & 0xC0) != 0x80) ++count;  // every byte that starts a character
  }
  return count;
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  std::size_t w = text_width(text);
  // Text already at or over the width is returned unchanged, never cut.
  if (w < width) out.append(width - w, ' ');
  return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
  std::size_t w = text_width(text);
  std::string out;
  if (w < width) out.assign(width - w, ' ');
  out += text;
  return out;
}

std::string fixed(double value, int decimals) { return format_fixed(value, decimals); }

std::string fixed_right(double value, std::size_t width, int decimals) {
  return pad_left(format_fixed(value, decimals), width);
}

// For example, ("┌", "┬", "┐", 3, 4) gives ┌────┬────┬────┐.
std::string table_rule(std::string_view left, std::string_view joint, std::string_view right,
                       std::size_t columns, std::size_t cell_width) {
  std::string line(left);
  for (std::size_t i = 0; i < columns; ++i) {
    if (i > 0) line += joint;
    line += repeat("─", cell_width);
  }
  line += right;
  return line;
}

std::string table_rule(std::string_view left, std::string_view joint, std::string_view right,
                       const std::vector<std::size_t>& cell_widths) {
  std::string line(left);
  for (std::size_t i = 0; i < cell_widths.size(); ++i) {
    if (i > 0) line += joint;
    line += repeat("─", cell_widths[i]);
  }
  line += right;
  return line;
}

std::string table_row(const std::vector<std::string>& cells) {
  std::string line = "│";
  for (const std::string& cell : cells) {
    // Cells are joined as given; callers must pad them to the rule's widths.
    line += cell;
    line += "│";
  }
  return line;
}

void TextLines::line(std::string_view text) {
  text_ += text;
  // The last line also ends in a line feed.
  text_ += '\n';
}

}  // namespace marvane
