#include "app/report/pdf_writer.hpp"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include <podofo/podofo.h>

#include "common/text.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

namespace pdf = PoDoFo;

double points_from_mm(double mm) { return mm / units::kMillimetresPerInch * units::kPointsPerInch; }

AppError pdf_error(std::string message) {
  std::string debug = "PdfError { message: " + debug_quote(message) + " }";
  return AppError::with_debug(std::move(message), std::move(debug));
}

AppError pdf_error(const pdf::PdfError& e) {
  const char* name = pdf::PdfError::ErrorName(e.GetError());
  const char* text = pdf::PdfError::ErrorMessage(e.GetError());
  std::string message = name ? name : "PdfError";
  if (text && *text) message += std::string(": ") + text;
  return pdf_error(std::move(message));
}

// Runs one call into the library and turns whatever it throws into an
// error value.
template <typename F>
std::optional<AppError> guarded(F&& f) {
  try {
    std::forward<F>(f)();
    return std::nullopt;
  } catch (const pdf::PdfError& e) {
    return pdf_error(e);
  } catch (const std::exception& e) {
    return pdf_error(e.what());
  } catch (...) {
    return pdf_error("unknown failure of the PDF library");
  }
}

pdf::PdfString pdf_text(std::string_view utf8) {
  return pdf::PdfString(reinterpret_cast<const pdf::pdf_utf8*>(utf8.data()),
                        static_cast<pdf::pdf_long>(utf8.size()));
}

pdf::PdfRect page_rect(double width_mm, double height_mm) {
  return pdf::PdfRect(0.0, 0.0, points_from_mm(width_mm), points_from_mm(height_mm));
}

}  // namespace

struct PdfDocumentWriter::State {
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
  std::optional<AppError> error;

  State() { freetype = document.GetFontLibrary(); }

  ~State() {
    if (page_open) guarded([&] { painter.FinishPage(); });
  }

  // Runs a drawing step unless an earlier one failed; keeps the first failure.
  template <typename F>
  void run(F&& f) {
    if (error || saved) return;
    error = guarded(std::forward<F>(f));
  }

  // A new page whose whole content is marked as belonging to a new layer:
  // /OC /OCn BDC … EMC around the drawing, /OCn in the page's /Properties.
  void open_page(double width_mm, double height_mm, std::string_view layer_name) {
    pdf::PdfPage* page = document.CreatePage(page_rect(width_mm, height_mm));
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
};

PdfDocumentWriter::PdfDocumentWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
PdfDocumentWriter::PdfDocumentWriter(PdfDocumentWriter&&) noexcept = default;
PdfDocumentWriter& PdfDocumentWriter::operator=(PdfDocumentWriter&&) noexcept = default;
PdfDocumentWriter::~PdfDocumentWriter() = default;

Result<PdfDocumentWriter, AppError> PdfDocumentWriter::create(std::string_view title, double width_mm,
                                                              double height_mm,
                                                              std::string_view first_layer) {
  // The library would otherwise report its own warnings on standard error.
  pdf::PdfError::EnableLogging(false);
  pdf::PdfError::EnableDebug(false);

  std::unique_ptr<State> state;
  auto failure = guarded([&] {
    state = std::make_unique<State>();
    state->document.SetPdfVersion(pdf::ePdfVersion_1_5);  // optional content needs 1.5
    state->document.GetInfo()->SetTitle(pdf_text(title));
    state->open_page(width_mm, height_mm, first_layer);
  });
  if (failure) return make_err(std::move(*failure));
  return PdfDocumentWriter(std::move(state));
}

void PdfDocumentWriter::add_page(double width_mm, double height_mm, std::string_view layer) {
  state_->run([&] {
    state_->close_page();
    state_->open_page(width_mm, height_mm, layer);
  });
}

Result<PdfFontHandle, AppError> PdfDocumentWriter::add_font(std::string_view ttf_bytes) {
  State& s = *state_;
  if (s.error) return make_err(*s.error);
  if (s.saved) return make_err(pdf_error("the document is already saved"));
  std::optional<PdfFontHandle> handle;
  auto failure = guarded([&] {
    // The metrics copy the bytes; the font takes ownership of the metrics
    // and of the encoding.
    // A subset font's name carries a tag of six capitals, unique in the
    // document: MARVNA+, MARVNB+, …
    const std::string subset_tag = "MARVN" + std::string(1, static_cast<char>('A' + s.fonts.size() % 26)) + "+";
    auto metrics = std::make_unique<pdf::PdfFontMetricsFreetype>(
        &s.freetype, ttf_bytes.data(), static_cast<unsigned int>(ttf_bytes.size()), false, subset_tag.c_str());
    if (!metrics->GetFace()) throw pdf::PdfError(pdf::ePdfError_UnsupportedFontFormat);
    pdf::PdfFont* font = pdf::PdfFontFactory::CreateFontObject(
        metrics.get(), pdf::ePdfFont_Embedded | pdf::ePdfFont_Subsetting,
        new pdf::PdfIdentityEncoding(0, 0xffff, true), &s.document.GetObjects());
    if (!font) throw pdf::PdfError(pdf::ePdfError_UnsupportedFontFormat);
    std::unique_ptr<pdf::PdfFont> owned(font);
    metrics.release();
    s.fonts.push_back(std::move(owned));
    handle = PdfFontHandle{s.fonts.size() - 1};
  });
  if (failure) return make_err(std::move(*failure));
  return *handle;
}

void PdfDocumentWriter::set_fill_colour(PdfColour c) {
  state_->run([&] { state_->painter.SetColor(c.r, c.g, c.b); });
}

void PdfDocumentWriter::set_outline_colour(PdfColour c) {
  state_->run([&] { state_->painter.SetStrokingColor(c.r, c.g, c.b); });
}

void PdfDocumentWriter::set_outline_thickness(double points) {
  state_->run([&] { state_->painter.SetStrokeWidth(points); });
}

void PdfDocumentWriter::write_text(std::string_view text, double size_pt, PdfPointMm at,
                                   PdfFontHandle font) {
  state_->run([&] {
    pdf::PdfFont* f = state_->fonts.at(font.index).get();
    f->SetFontSize(static_cast<float>(size_pt));
    state_->painter.SetFont(f);
    state_->painter.DrawText(points_from_mm(at.x), points_from_mm(at.y), pdf_text(text));
  });
}

void PdfDocumentWriter::fill_polygon(std::span<const PdfPointMm> points) {
  if (points.size() < 3) return;
  state_->run([&] {
    pdf::PdfPainter& p = state_->painter;
    p.MoveTo(points_from_mm(points[0].x), points_from_mm(points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i) {
      p.LineTo(points_from_mm(points[i].x), points_from_mm(points[i].y));
    }
    p.ClosePath();
    p.Fill();
  });
}

void PdfDocumentWriter::stroke_line(PdfPointMm from, PdfPointMm to) {
  state_->run([&] {
    state_->painter.DrawLine(points_from_mm(from.x), points_from_mm(from.y), points_from_mm(to.x),
                             points_from_mm(to.y));
  });
}

Result<std::string, AppError> PdfDocumentWriter::save() {
  State& s = *state_;
  std::string bytes;
  s.run([&] {
    s.close_page();
    // Fonts made outside the document's font cache are not embedded by
    // Write(); without this the file would name glyphs it does not carry.
    for (const auto& font : s.fonts) font->EmbedSubsetFont();
    s.write_layer_list();
    pdf::PdfRefCountedBuffer buffer;
    pdf::PdfOutputDevice device(&buffer);
    s.document.Write(&device);
    bytes.assign(buffer.GetBuffer(), device.GetLength());
  });
  s.saved = true;
  if (s.error) return make_err(*s.error);
  return bytes;
}

}  // namespace marvane
