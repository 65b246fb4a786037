// The PDF module: the drawing operations of the dope card over PoDoFo,
// behind the C table of pdf_module.h. Everything PoDoFo throws is caught
// here and handed back as a message: no exception leaves the module.

#include "modules/pdf/pdf_module.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <podofo/podofo.h>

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

  static pdf::PdfString pdf_text(std::string_view utf8) {
    return pdf::PdfString(reinterpret_cast<const pdf::pdf_utf8*>(utf8.data()),
                          static_cast<pdf::pdf_long>(utf8.size()));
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

int add_font(Document* d, const char* ttf, std::size_t ttf_size, std::size_t* font_out, char* error,
             std::size_t error_size) {
  return drawing(d, error, error_size, [&] {
    // The metrics copy the bytes; the font takes ownership of the metrics
    // and of the encoding.
    // A subset font's name carries a tag of six capitals, unique in the
    // document: MARVNA+, MARVNB+, …
    const std::string subset_tag = "MARVN" + std::string(1, static_cast<char>('A' + d->fonts.size() % 26)) + "+";
    auto metrics = std::make_unique<pdf::PdfFontMetricsFreetype>(
        &d->freetype, ttf, static_cast<unsigned int>(ttf_size), false, subset_tag.c_str());
    if (!metrics->GetFace()) throw pdf::PdfError(pdf::ePdfError_UnsupportedFontFormat);
    pdf::PdfFont* font = pdf::PdfFontFactory::CreateFontObject(
        metrics.get(), pdf::ePdfFont_Embedded | pdf::ePdfFont_Subsetting,
        new pdf::PdfIdentityEncoding(0, 0xffff, true), &d->document.GetObjects());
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
    d->painter.DrawText(x, y, Document::pdf_text(view(text, text_size)));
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
    for (const auto& font : d->fonts) font->EmbedSubsetFont();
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
    *width_out = f->GetFontMetrics()->StringWidth(Document::pdf_text(view(text, text_size)));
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
