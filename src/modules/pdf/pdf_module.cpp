// The PDF module: the drawing operations of the dope card over PoDoFo,
// behind the C table of pdf_module.h. Everything PoDoFo throws is caught
// here and handed back as a message: no exception leaves the module.

#include "modules/pdf/pdf_module.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <podofo/podofo.h>

#include "common/text.hpp"

namespace pdf = PoDoFo;

struct marvane_pdf_document {
  // The font metrics keep a pointer to this handle, so it must outlive the
  // document, which owns the fonts (members are destroyed in reverse order).
  FT_Library freetype = nullptr;
  pdf::PdfMemDocument document;
  // A font made by the factory is ours to delete (its PDF objects belong to
  // the document); it goes before the document and after the painter.
  std::vector<std::unique_ptr<pdf::PdfFont>> fonts;
  pdf::PdfPainter painter;
  std::vector<pdf::PdfObject*> layers;  // one optional-content group per page
  bool page_open = false;
  bool saved = false;

  marvane_pdf_document() { freetype = document.GetFontLibrary(); }

  ~marvane_pdf_document() {
    if (!page_open) return;
    try {
      painter.FinishPage();
    } catch (...) {
      // The document is being thrown away: nothing is left to report to.
    }
  }

  // A new page whose whole content is marked as belonging to a new layer:
  // /OC /OCn BDC … EMC around the drawing, /OCn in the page's /Properties.
  void open_page(double width_pt, double height_pt, std::string_view layer_name) {
    pdf::PdfPage* page = document.CreatePage(pdf::PdfRect(0.0, 0.0, width_pt, height_pt));
    pdf::PdfObject* layer = document.GetObjects().CreateObject("OCG");
    layer->GetDictionary().AddKey("Name", pdf_text(layer_name));
    layers.push_back(layer);

    const std::string tag = "OC" + std::to_string(layers.size());
    pdf::PdfDictionary& resources = page->GetResources()->GetDictionary();
    if (!resources.HasKey("Properties")) resources.AddKey("Properties", pdf::PdfDictionary());
    resources.GetKey("Properties")->GetDictionary().AddKey(pdf::PdfName(tag), layer->Reference());

    painter.SetPage(page);
    page_open = true;
    painter.GetCanvas()->Append("/OC /" + tag + " BDC\n");
  }

  void close_page() {
    if (!page_open) return;
    painter.GetCanvas()->Append("EMC\n");
    page_open = false;
    painter.FinishPage();
  }

  // Lists every layer in the catalog, all shown, in page order.
  void write_layer_list() {
    pdf::PdfArray all;
    for (pdf::PdfObject* layer : layers) all.push_back(layer->Reference());
    pdf::PdfDictionary shown;
    shown.AddKey("Order", all);
    shown.AddKey("ON", all);
    pdf::PdfDictionary properties;
    properties.AddKey("OCGs", all);
    properties.AddKey("D", shown);
    document.GetCatalog()->GetDictionary().AddKey("OCProperties", properties);
  }

  // The library's UTF-8 decoder trusts its input and reads past the end of
  // a cut sequence, so only well-formed text reaches it.
  static pdf::PdfString pdf_text(std::string_view utf8) {
    const std::string text = marvane::utf8_lossy(utf8);
    return pdf::PdfString(reinterpret_cast<const pdf::pdf_utf8*>(text.data()),
                          static_cast<pdf::pdf_long>(text.size()));
  }

  // Text as it is set in a font, for drawing and measuring alike. The
  // library looks glyphs up one UTF-16 unit at a time, which would make a
  // character beyond U+FFFF two missing glyphs; it becomes one, through
  // U+FFFF, which no font maps (the end of every 16-bit character map).
  static pdf::PdfString set_text(std::string_view utf8) {
    std::string text = marvane::utf8_lossy(utf8);
    std::string bmp;
    bmp.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
      // Well-formed UTF-8: a lead byte of 0xF0 or more starts four bytes.
      if (static_cast<unsigned char>(text[i]) >= 0xF0) {
        bmp += "\xEF\xBF\xBF";
        i += 4;
      } else {
        bmp += text[i++];
      }
    }
    return pdf_text(bmp);
  }

  // Declares the width of glyph 0, the missing glyph, in the widths of
  // every font: the library lists only glyphs that characters map to, and
  // a reader would draw glyph 0 at the default width of a whole em instead
  // of the advance it is measured with.
  void declare_missing_glyph_widths() {
    for (const auto& font : fonts) {
      pdf::PdfObject* descendants = font->GetObject()->GetIndirectKey("DescendantFonts");
      if (!descendants || !descendants->IsArray() || descendants->GetArray().empty()) continue;
      pdf::PdfObject* cid_font = &descendants->GetArray()[0];
      if (cid_font->IsReference()) cid_font = document.GetObjects().GetObject(cid_font->GetReference());
      if (!cid_font || !cid_font->IsDictionary()) continue;
      pdf::PdfDictionary& dictionary = cid_font->GetDictionary();
      if (!dictionary.HasKey("W")) dictionary.AddKey("W", pdf::PdfArray());
      pdf::PdfObject* widths = dictionary.GetKey("W");
      if (!widths->IsArray()) continue;
      pdf::PdfArray missing;
      missing.push_back(pdf::PdfVariant(font->GetFontMetrics()->GetGlyphWidth(0)));
      pdf::PdfArray& list = widths->GetArray();
      list.insert(list.begin(), pdf::PdfObject(missing));
      list.insert(list.begin(), pdf::PdfObject(static_cast<pdf::pdf_int64>(0)));
    }
  }
};

namespace {

using Document = marvane_pdf_document;

// Copies a message into the caller's buffer, cut short to fit.
void put_error(char* error, std::size_t error_size, std::string_view message) {
  if (!error || error_size == 0) return;
  const std::size_t n = std::min(message.size(), error_size - 1);
  std::memcpy(error, message.data(), n);
  error[n] = '\0';
}

std::string message_of(const pdf::PdfError& e) {
  const char* name = pdf::PdfError::ErrorName(e.GetError());
  const char* text = pdf::PdfError::ErrorMessage(e.GetError());
  std::string message = name ? name : "PdfError";
  if (text && *text) message += std::string(": ") + text;
  return message;
}

// Runs one call into the library; 0 when it went through, else 1 with the
// library's complaint in the error buffer.
template <typename F>
int guarded(char* error, std::size_t error_size, F&& f) {
  try {
    std::forward<F>(f)();
    return 0;
  } catch (const pdf::PdfError& e) {
    put_error(error, error_size, message_of(e));
  } catch (const std::exception& e) {
    put_error(error, error_size, e.what());
  } catch (...) {
    put_error(error, error_size, "unknown failure of the PDF library");
  }
  return 1;
}

// A drawing step on an open document.
template <typename F>
int drawing(Document* d, char* error, std::size_t error_size, F&& f) {
  if (!d) {
    put_error(error, error_size, "no document");
    return 1;
  }
  if (d->saved) {
    put_error(error, error_size, "the document is already saved");
    return 1;
  }
  return guarded(error, error_size, std::forward<F>(f));
}

std::string_view view(const char* data, std::size_t size) {
  return data && size > 0 ? std::string_view(data, size) : std::string_view();
}

int create(const char* title, std::size_t title_size, double width_pt, double height_pt, const char* first_layer,
           std::size_t first_layer_size, Document** out, char* error, std::size_t error_size) {
  if (!out) {
    put_error(error, error_size, "no place for the document");
    return 1;
  }
  *out = nullptr;
  // The library would otherwise report its own warnings on standard error.
  pdf::PdfError::EnableLogging(false);
  pdf::PdfError::EnableDebug(false);
  std::unique_ptr<Document> d;
  const int status = guarded(error, error_size, [&] {
    d = std::make_unique<Document>();
    d->document.SetPdfVersion(pdf::ePdfVersion_1_5);  // optional content needs 1.5
    d->document.GetInfo()->SetTitle(Document::pdf_text(view(title, title_size)));
    d->open_page(width_pt, height_pt, view(first_layer, first_layer_size));
  });
  if (status == 0) *out = d.release();
  return status;
}

void destroy(Document* d) { delete d; }

int add_page(Document* d, double width_pt, double height_pt, const char* layer, std::size_t layer_size, char* error,
             std::size_t error_size) {
  return drawing(d, error, error_size, [&] {
    d->close_page();
    d->open_page(width_pt, height_pt, view(layer, layer_size));
  });
}

// ---- fonts ----------------------------------------------------------------

// A font refused before the library sees it; the message is the reason.
class UnusableFont : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::uint32_t big_endian(const unsigned char* p, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

std::string tag_text(std::uint32_t tag) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<char>((tag >> shift) & 0xFF);
    text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  }
  return text + "'";
}

constexpr std::uint32_t tag_of(const char (&name)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

// The sfnt table directory: a TrueType font (not a collection, not CFF
// outlines) whose every table lies inside the file and which has the
// tables that drawing and embedding read. The library's own parsers take
// offsets and lengths from here unchecked.
void check_table_directory(const unsigned char* ttf, std::size_t size) {
  if (size < 12) throw UnusableFont("the file is too short for a table directory");
  const std::uint32_t version = big_endian(ttf, 4);
  if (version == tag_of("OTTO")) throw UnusableFont("it has PostScript (CFF) outlines, not TrueType ones");
  if (version == tag_of("ttcf")) throw UnusableFont("it is a font collection, not a single font");
  if (version != 0x00010000u && version != tag_of("true")) throw UnusableFont("it is not a TrueType font file");
  const std::size_t tables = big_endian(ttf + 4, 2);
  if (12 + 16 * tables > size) throw UnusableFont("the table directory runs past the end of the file");

  static constexpr std::uint32_t kNeeded[] = {tag_of("cmap"), tag_of("glyf"), tag_of("head"), tag_of("hhea"),
                                             tag_of("hmtx"), tag_of("loca"), tag_of("maxp")};
  bool found[std::size(kNeeded)] = {};
  for (std::size_t t = 0; t < tables; ++t) {
    const unsigned char* entry = ttf + 12 + 16 * t;
    const std::uint32_t tag = big_endian(entry, 4);
    const std::uint64_t offset = big_endian(entry + 8, 4);
    const std::uint64_t length = big_endian(entry + 12, 4);
    if (offset > size || length > size - offset) {
      throw UnusableFont("the table " + tag_text(tag) + " lies outside the file");
    }
    for (std::size_t n = 0; n < std::size(kNeeded); ++n) found[n] = found[n] || tag == kNeeded[n];
  }
  for (std::size_t n = 0; n < std::size(kNeeded); ++n) {
    if (!found[n]) throw UnusableFont("it has no " + tag_text(kNeeded[n]) + " table");
  }
}

// What FreeType makes of the file: a scalable font with glyphs and a
// Unicode character map, which the text is drawn through.
void check_face(FT_Library freetype, const unsigned char* ttf, std::size_t size) {
  FT_Face face = nullptr;
  const FT_Error opened = FT_New_Memory_Face(freetype, ttf, static_cast<FT_Long>(size), 0, &face);
  if (opened != 0) throw UnusableFont("FreeType cannot load it (error " + std::to_string(opened) + ")");
  std::string problem;
  if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face)) {
    problem = "FreeType does not load it as a scalable TrueType font";
  } else if (face->num_glyphs <= 0) {
    problem = "it has no glyphs";
  } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    problem = "it has no Unicode character map";
  }
  FT_Done_Face(face);
  if (!problem.empty()) throw UnusableFont(problem);
}

int add_font(Document* d, const char* ttf, std::size_t ttf_size, unsigned options, std::size_t* font_out,
             char* error, std::size_t error_size) {
  return drawing(d, error, error_size, [&] {
    if (!ttf || ttf_size == 0) throw UnusableFont("the file is empty");
    if (ttf_size > std::numeric_limits<unsigned int>::max()) throw UnusableFont("the file is too large");
    const auto* bytes = reinterpret_cast<const unsigned char*>(ttf);
    check_table_directory(bytes, ttf_size);
    check_face(d->freetype, bytes, ttf_size);
    // The subsetter follows the glyph and table data unchecked: a damaged
    // font can make it write out of bounds or loop. Only the caller knows
    // a font to be sound; any other is embedded whole, through FreeType.
    const bool subset = (options & MARVANE_PDF_FONT_SUBSET) != 0;
    // A subset font's name carries a tag of six capitals, unique in the
    // document: MARVNA+, MARVNB+, …
    const std::string subset_tag = "MARVN" + std::string(1, static_cast<char>('A' + d->fonts.size() % 26)) + "+";
    // The metrics copy the bytes; the font takes ownership of the metrics
    // and of the encoding.
    auto metrics = std::make_unique<pdf::PdfFontMetricsFreetype>(
        &d->freetype, ttf, static_cast<unsigned int>(ttf_size), false, subset ? subset_tag.c_str() : nullptr);
    if (!metrics->GetFace()) throw pdf::PdfError(pdf::ePdfError_UnsupportedFontFormat);
    const int flags = subset ? pdf::ePdfFont_Embedded | pdf::ePdfFont_Subsetting : pdf::ePdfFont_Embedded;
    pdf::PdfFont* font = pdf::PdfFontFactory::CreateFontObject(
        metrics.get(), flags, new pdf::PdfIdentityEncoding(0, 0xffff, true), &d->document.GetObjects());
    if (!font) throw pdf::PdfError(pdf::ePdfError_UnsupportedFontFormat);
    std::unique_ptr<pdf::PdfFont> owned(font);
    metrics.release();
    d->fonts.push_back(std::move(owned));
    if (font_out) *font_out = d->fonts.size() - 1;
  });
}

int set_fill_colour(Document* d, double r, double g, double b, char* error, std::size_t error_size) {
  return drawing(d, error, error_size, [&] { d->painter.SetColor(r, g, b); });
}

int set_outline_colour(Document* d, double r, double g, double b, char* error, std::size_t error_size) {
  return drawing(d, error, error_size, [&] { d->painter.SetStrokingColor(r, g, b); });
}

int set_outline_thickness(Document* d, double thickness_pt, char* error, std::size_t error_size) {
  return drawing(d, error, error_size, [&] { d->painter.SetStrokeWidth(thickness_pt); });
}

int write_text(Document* d, const char* text, std::size_t text_size, double size_pt, double x, double y,
               std::size_t font, char* error, std::size_t error_size) {
  return drawing(d, error, error_size, [&] {
    if (font >= d->fonts.size()) throw std::out_of_range("no font number " + std::to_string(font));
    pdf::PdfFont* f = d->fonts[font].get();
    f->SetFontSize(static_cast<float>(size_pt));
    d->painter.SetFont(f);
    d->painter.DrawText(x, y, Document::set_text(view(text, text_size)));
  });
}

int fill_polygon(Document* d, const marvane_pdf_point* points, std::size_t count, char* error,
                 std::size_t error_size) {
  return drawing(d, error, error_size, [&] {
    if (!points || count < 3) return;
    pdf::PdfPainter& p = d->painter;
    p.MoveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < count; ++i) p.LineTo(points[i].x, points[i].y);
    p.ClosePath();
    p.Fill();
  });
}

int stroke_line(Document* d, double from_x, double from_y, double to_x, double to_y, char* error,
                std::size_t error_size) {
  return drawing(d, error, error_size, [&] { d->painter.DrawLine(from_x, from_y, to_x, to_y); });
}

int save(Document* d, char** bytes_out, std::size_t* size_out, char* error, std::size_t error_size) {
  if (!bytes_out || !size_out) {
    put_error(error, error_size, "no place for the document's bytes");
    return 1;
  }
  *bytes_out = nullptr;
  *size_out = 0;
  const int status = drawing(d, error, error_size, [&] {
    d->close_page();
    // Fonts made outside the document's font cache are not embedded by
    // Write(); without this the file would name glyphs it does not carry.
    for (const auto& font : d->fonts) {
      if (font->IsSubsetting()) font->EmbedSubsetFont();
    }
    d->declare_missing_glyph_widths();
    d->write_layer_list();
    pdf::PdfRefCountedBuffer buffer;
    pdf::PdfOutputDevice device(&buffer);
    d->document.Write(&device);
    const std::size_t size = device.GetLength();
    char* copy = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, buffer.GetBuffer(), size);
    *bytes_out = copy;
    *size_out = size;
  });
  if (d) d->saved = true;
  return status;
}

void free_bytes(char* bytes) { std::free(bytes); }

int text_width(Document* d, const char* text, std::size_t text_size, double size_pt, std::size_t font,
               double* width_out, char* error, std::size_t error_size) {
  if (!width_out) {
    put_error(error, error_size, "no place for the width");
    return 1;
  }
  *width_out = 0.0;
  return drawing(d, error, error_size, [&] {
    if (font >= d->fonts.size()) throw std::out_of_range("no font number " + std::to_string(font));
    pdf::PdfFont* f = d->fonts[font].get();
    // The metrics measure at the font's current size; write_text sets its
    // own size before every text, so changing it here is harmless.
    f->SetFontSize(static_cast<float>(size_pt));
    *width_out = f->GetFontMetrics()->StringWidth(Document::set_text(view(text, text_size)));
  });
}

const marvane_pdf_api kApi = {
    {MARVANE_PDF_INTERFACE_VERSION, sizeof(marvane_pdf_api)},
    create,
    destroy,
    add_page,
    add_font,
    set_fill_colour,
    set_outline_colour,
    set_outline_thickness,
    write_text,
    fill_polygon,
    stroke_line,
    save,
    free_bytes,
    text_width,
};

}  // namespace

extern "C" const marvane_module_header* marvane_pdf_module(void) { return &kApi.header; }
