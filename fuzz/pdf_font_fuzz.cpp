// Feeds arbitrary font files and card texts to the PDF module's code (linked
// in, not opened): the text before the first NUL byte is drawn, and used as
// the title and a layer name; the rest is a TrueType font file, embedded
// whole as a font from the font folders is. Beside it the built-in font is
// embedded as a subset and draws the same text. A font the module takes
// must give a saved document; any it refuses must say why.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/report/builtin_fonts.hpp"
#include "fuzz_files.hpp"
#include "modules/pdf/pdf_module.h"

namespace {

using marvane::fuzz::broken;

const marvane_pdf_api& api() {
  static const auto* table = reinterpret_cast<const marvane_pdf_api*>(marvane_pdf_module());
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = marvane::fuzz::text_of(data, size);
  const std::size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  const std::string_view font = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  const marvane_pdf_api& pdf = api();
  char error[512] = "";
  marvane_pdf_document* document = nullptr;
  if (pdf.create(text.data(), text.size(), 612, 792, text.data(), text.size(), &document, error, sizeof error) != 0) {
    broken("a document could not be created");
  }

  std::size_t outside = 0;
  const bool taken = pdf.add_font(document, font.data(), font.size(), 0, &outside, error, sizeof error) == 0;
  if (!taken && error[0] == '\0') broken("a font refused without a reason");
  std::size_t builtin = 0;
  if (pdf.add_font(document, reinterpret_cast<const char*>(marvane::builtin_fonts::kLiberationSansRegular),
                   marvane::builtin_fonts::kLiberationSansRegularSize, MARVANE_PDF_FONT_SUBSET, &builtin, error,
                   sizeof error) != 0) {
    broken("the built-in font refused");
  }

  for (const double size_pt : {9.0, 24.0}) {
    if (taken && pdf.write_text(document, text.data(), text.size(), size_pt, 30, 700, outside, error, sizeof error) != 0) {
      broken("text in a font the module took could not be drawn");
    }
    if (pdf.write_text(document, text.data(), text.size(), size_pt, 30, 600, builtin, error, sizeof error) != 0) {
      broken("text in the built-in font could not be drawn");
    }
  }
  if (pdf.add_page(document, 612, 792, text.data(), text.size(), error, sizeof error) != 0) {
    broken("a second page could not be added");
  }

  char* bytes = nullptr;
  std::size_t length = 0;
  const int saved = pdf.save(document, &bytes, &length, error, sizeof error);
  if (saved != 0 && taken) broken("a document with a font the module took could not be saved");
  if (saved == 0 && (length < 8 || std::memcmp(bytes, "%PDF-1.5", 8) != 0)) broken("a saved document that is no PDF");
  pdf.free_bytes(bytes);
  pdf.destroy(document);
  return 0;
}
