/*
 * Runs pdftotext -bbox on a PDF and scans its text output tag by tag, without an XML parser. A
 * page tag starts a new page number, reads its width and clears the map of line heights, and each
 * word tag joins the line whose top matches its yMin exactly or starts a new one.
 * lines_outside_margins then checks each line's horizontal extent against the margins.
 */
#include "support/pdf_text_lines.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "support/child_process.hpp"

namespace marvane::test_support {

namespace {

// The value of attribute `name` in one tag of the -bbox output.
double attribute(const std::string& tag, const std::string& name) {
  // The leading space and the trailing `="` keep a name from matching the end of a longer
  // attribute name, and the value starts name.size() + 3 characters after `at`: for ` yMin="72.5"`
  // found at 10, parsing starts at 17.
  const std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) throw std::runtime_error("no " + name + " in " + tag);
  return std::strtod(tag.c_str() + at + name.size() + 3, nullptr);
}

std::string unescape_xml(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  // "&amp;" comes last, so "&amp;lt;" becomes "&lt;" and not "<"; searching again from pos + 1
  // skips the character just inserted.
  for (const auto& [entity, character] : entities) {
    const std::string from = entity;
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + 1)) {
      text.replace(pos, from.size(), character);
    }
  }
  return text;
}

}  // namespace

std::vector<PdfTextLine> pdf_text_lines(const std::string& pdf_path) {
  RunOptions options;
  options.binary = "/usr/bin/pdftotext";
  options.args = {"-bbox", pdf_path, "-"};
  const RunResult r = run(options);
  if (r.status != 0) throw std::runtime_error("pdftotext -bbox " + pdf_path + " failed: " + r.err);

  std::vector<PdfTextLine> lines;
  int page = 0;
  double page_width = 0.0;
  std::map<double, std::size_t> line_at;  // top of a line on this page -> its index
  // Each '<' opens a tag; text between tags is only read through the word tag before it.
  for (std::size_t pos = r.out.find('<'); pos != std::string::npos; pos = r.out.find('<', pos + 1)) {
    const std::size_t end = r.out.find('>', pos);
    if (end == std::string::npos) break;
    const std::string tag = r.out.substr(pos, end - pos + 1);
    // rfind with position 0 is a prefix test.
    if (tag.rfind("<page ", 0) == 0) {
      ++page;
      page_width = attribute(tag, "width");
      // Cleared per page so that words at the same height on different pages never merge.
      line_at.clear();
    } else if (tag.rfind("<word ", 0) == 0) {
      // The word's text lies between the end of its opening tag and the next "</word>".
      const std::size_t close = r.out.find("</word>", end);
      const std::string word = unescape_xml(r.out.substr(end + 1, close - end - 1));
      const double y = attribute(tag, "yMin");
      const double x_min = attribute(tag, "xMin");
      const double x_max = attribute(tag, "xMax");
      // The key is the exact yMin, so tops at 100.0 and 100.0 join one line while 100.0 and
      // 100.001 make two; later words are appended in the order pdftotext lists them.
      const auto [it, added] = line_at.try_emplace(y, lines.size());
      if (added) {
        lines.push_back({page, page_width, y, x_min, x_max, word});
      } else {
        PdfTextLine& line = lines[it->second];
        line.x_min = std::min(line.x_min, x_min);
        line.x_max = std::max(line.x_max, x_max);
        line.text += " " + word;
      }
    }
  }
  return lines;
}

std::vector<std::string> lines_outside_margins(const std::vector<PdfTextLine>& lines, double margin_pt) {
  // pdftotext prints its coordinates to the thousandth of a point.
  constexpr double kRounding = 0.002;
  std::vector<std::string> outside;
  for (const PdfTextLine& line : lines) {
    // Both bounds allow kRounding: with margin 72 on a 612-point page, x_min 71.999 and x_max
    // 540.001 still count as inside.
    if (line.x_min >= margin_pt - kRounding && line.x_max <= line.page_width - margin_pt + kRounding) continue;
    // std::to_string prints six decimals, e.g. "71.500000".
    outside.push_back("page " + std::to_string(line.page) + ": [" + std::to_string(line.x_min) + ", " +
                      std::to_string(line.x_max) + "] " + line.text);
  }
  return outside;
}

}  // namespace marvane::test_support
