// The PDF writer over its loadable module: without the module a card is an
// error value that says why, and drawing goes on through the module.

#include "app/report/pdf_writer.hpp"

#include <array>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/report/builtin_fonts.hpp"
#include "app/report/dope_card.hpp"
#include "support/pdf_text_lines.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PdfWriter, WithoutTheModuleACardIsAnErrorThatSaysWhy) {
  use_pdf_module_file("/nonexistent/marvane-pdf.so");
  auto created = PdfDocumentWriter::create("T", 100, 100, "Layer 1");
  DopeCardEnvironment environment;
  auto card = generate_dope_card_pdf(make_dope_card_config(PdfMetadata{}, DragModelArg::G1, 0.5),
                                     {DopeCardRow{0.1, 0.1, 0.1, 100}}, environment);
  use_pdf_module_file(MARVANE_PDF_MODULE);

  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().display.rfind("PDF support is not available: /nonexistent/marvane-pdf.so: ", 0), 0u)
      << created.error().display;
  EXPECT_EQ(created.error().debug.rfind("\"PDF support is not available: ", 0), 0u) << created.error().debug;
  ASSERT_FALSE(card.ok());
  EXPECT_EQ(card.error().display, created.error().display);
}

TEST(PdfWriter, FirstFailureIsKeptAndSaveReportsIt) {
  auto created = PdfDocumentWriter::create("T", 100, 100, "Layer 1");
  ASSERT_TRUE(created.ok()) << created.error().display;
  PdfDocumentWriter& document = created.value();
  const std::string regular(reinterpret_cast<const char*>(builtin_fonts::kLiberationSansRegular),
                            builtin_fonts::kLiberationSansRegularSize);
  auto font = document.add_font(regular);
  ASSERT_TRUE(font.ok()) << font.error().display;

  const std::array<PdfPointMm, 3> triangle = {PdfPointMm{10, 10}, PdfPointMm{20, 10}, PdfPointMm{15, 20}};
  document.fill_polygon(triangle);
  document.write_text("fine", 8, {10, 50}, font.value());
  document.write_text("no such font", 8, {10, 40}, PdfFontHandle{5});  // fails in the module
  document.stroke_line({0, 0}, {10, 10});                              // skipped
  auto later_font = document.add_font(regular);
  ASSERT_FALSE(later_font.ok());

  auto saved = document.save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().display, later_font.error().display);
  EXPECT_EQ(saved.error().debug.rfind("PdfError { message: ", 0), 0u) << saved.error().debug;
}

TEST(PdfWriter, SavedDocumentIsAPdfAndTakesNoMoreFonts) {
  auto created = PdfDocumentWriter::create("Title", 215.9, 279.4, "Layer 1");
  ASSERT_TRUE(created.ok()) << created.error().display;
  PdfDocumentWriter& document = created.value();
  document.add_page(215.9, 279.4, "Page 2");
  auto saved = document.save();
  ASSERT_TRUE(saved.ok()) << saved.error().display;
  EXPECT_EQ(saved.value().rfind("%PDF-1.5", 0), 0u);
  EXPECT_TRUE(has(saved.value(), "/OCProperties")) << "the two pages' layers";

  auto font = document.add_font("whatever");
  ASSERT_FALSE(font.ok());
  EXPECT_EQ(font.error().display, "the document is already saved");
}

// A character beyond U+FFFF is one glyph, the font's missing glyph when it
// has none, and it is drawn as wide as it is measured: the words around a
// run of emoji lie as far apart on the page as the measure says. So are
// characters of the basic plane that the font lacks.
TEST(PdfWriter, CharactersTheFontLacksAreDrawnAsWideAsTheyAreMeasured) {
  constexpr double kPointsPerMm = 72.0 / 25.4;
  const std::string regular(reinterpret_cast<const char*>(builtin_fonts::kLiberationSansRegular),
                            builtin_fonts::kLiberationSansRegularSize);
  std::string emoji;
  for (int i = 0; i < 20; ++i) emoji += "\U0001F600";
  std::string ideographs;
  for (int i = 0; i < 20; ++i) ideographs += "\u4E00";
  for (const PdfFontEmbedding embedding : {PdfFontEmbedding::Subset, PdfFontEmbedding::Whole}) {
    SCOPED_TRACE(embedding == PdfFontEmbedding::Subset ? "subset" : "whole");
    auto created = PdfDocumentWriter::create("T", 215.9, 279.4, "Layer 1");
    ASSERT_TRUE(created.ok()) << created.error().display;
    PdfDocumentWriter& document = created.value();
    auto font = document.add_font(regular, embedding);
    ASSERT_TRUE(font.ok()) << font.error().display;

    const double missing = document.text_width("\u4E00", 10, font.value());  // none in Liberation Sans
    EXPECT_GT(missing, 0.0);
    EXPECT_DOUBLE_EQ(document.text_width("\U0001F600", 10, font.value()), missing);
    EXPECT_NEAR(document.text_width(emoji, 10, font.value()), 20 * missing, 1e-9);

    const std::string lines[] = {"Start " + emoji + " End", "Start " + ideographs + " End"};
    double measured_pt[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
      measured_pt[i] = document.text_width(lines[i], 10, font.value()) * kPointsPerMm;
      document.write_text(lines[i], 10, {20, 200.0 - 20.0 * static_cast<double>(i)}, font.value());
    }
    auto saved = document.save();
    ASSERT_TRUE(saved.ok()) << saved.error().display;
    test_support::TempDir dir;
    std::ofstream(dir.file("text.pdf"), std::ios::binary) << saved.value();
    const auto drawn = test_support::pdf_text_lines(dir.file("text.pdf"));
    ASSERT_EQ(drawn.size(), 2u);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].text, "Start End");
      // Each glyph's declared width is whole thousandths of an em: a few
      // hundredths of a point apart from the exact advance at most.
      EXPECT_NEAR(drawn[i].x_max - drawn[i].x_min, measured_pt[i], 0.1) << lines[i];
    }
  }
}

}  // namespace
}  // namespace marvane
