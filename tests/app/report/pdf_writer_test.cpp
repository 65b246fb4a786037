// The PDF writer over its loadable module: without the module a card is an
// error value that says why, and drawing goes on through the module.

#include "app/report/pdf_writer.hpp"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "app/report/builtin_fonts.hpp"
#include "app/report/dope_card.hpp"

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

}  // namespace
}  // namespace marvane
