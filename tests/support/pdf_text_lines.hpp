#pragma once

// The text lines of a PDF as pdftotext -bbox places them: each line's words
// joined by single spaces, with the page it is on and its horizontal extent
// in points.

#include <string>
#include <vector>

namespace marvane::test_support {

struct PdfTextLine {
  int page = 0;             // counted from 1
  double page_width = 0.0;  // points
  double y = 0.0;           // top of the line's words, points from the top
  double x_min = 0.0;       // left edge of the first word, points
  double x_max = 0.0;       // right edge of the last word, points
  std::string text;         // the words joined by single spaces
};

// The lines of the PDF file, in the order pdftotext reads them; words whose
// tops lie at the same height on a page form one line. Throws
// std::runtime_error when pdftotext fails.
std::vector<PdfTextLine> pdf_text_lines(const std::string& pdf_path);

// The lines of which some part lies nearer than `margin_pt` to the left or
// right edge of the page, or beyond it, each as "page N: [x_min, x_max] text".
std::vector<std::string> lines_outside_margins(const std::vector<PdfTextLine>& lines, double margin_pt);

}  // namespace marvane::test_support
