/*
 * Drives a lazily loaded PDF module through its C function table, converting millimetre positions
 * to points on the way in and widths back to millimetres. PdfDocumentWriter owns one module
 * document through State. Each drawing call passes through State::run, which remembers the first
 * failure and skips later steps, and save() both ends the document and reports that failure. Fonts
 * are the exception: add_font returns its own failure directly.
 */
#include "app/report/pdf_writer.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "common/loadable_module.hpp"
#include "common/text.hpp"
#include "common/units.hpp"
#include "modules/pdf/pdf_module.h"

namespace marvane {

namespace {

// With 25.4 mm and 72 points to the inch, a 210 mm width becomes about 595.3 points; the inverse
// turns the module's widths back into millimetres.
double points_from_mm(double mm) { return mm / units::kMillimetresPerInch * units::kPointsPerInch; }
double mm_from_points(double points) { return points / units::kPointsPerInch * units::kMillimetresPerInch; }

AppError pdf_error(std::string message) {
  std::string debug = "PdfError { message: " + debug_quote(message) + " }";
  return AppError::with_debug(std::move(message), std::move(debug));
}

// This is a function-local static, so the module descriptor is built on the first call and shared
// by every document and by use_pdf_module_file.
LazyModule<marvane_pdf_api>& pdf_module() {
  static LazyModule<marvane_pdf_api> module(
      {MARVANE_PDF_MODULE_FILE, MARVANE_PDF_MODULE_ENTRY, MARVANE_PDF_INTERFACE_VERSION, sizeof(marvane_pdf_api)});
  return module;
}

// Room for the module's message about a failed call.
constexpr std::size_t kErrorSize = 1024;

}  // namespace

void use_pdf_module_file(std::filesystem::path file) { pdf_module().use_file(std::move(file)); }

struct PdfDocumentWriter::State {
  const marvane_pdf_api* api = nullptr;
  marvane_pdf_document* document = nullptr;
  bool saved = false;
  std::optional<AppError> error;

  State(const marvane_pdf_api* a, marvane_pdf_document* d) : api(a), document(d) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // The destructor hands the document back to the module that made it. Copies are deleted so this
  // happens once, and the writer's unique_ptr moves ownership.
  ~State() { api->destroy(document); }

  // Runs a drawing step unless an earlier one failed; keeps the first
  // failure. The step gets the error buffer and its size.
  template <typename F>
  void run(F&& f) {
    // Once the document is saved it accepts no more steps, so drawing after save() is silently
    // ignored.
    if (error || saved) return;
    // The buffer starts empty, so a failing module that writes no message still yields an error,
    // with empty text.
    char message[kErrorSize] = "";
    if (std::forward<F>(f)(message, sizeof message) != 0) error = pdf_error(message);
  }
};

PdfDocumentWriter::PdfDocumentWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
PdfDocumentWriter::PdfDocumentWriter(PdfDocumentWriter&&) noexcept = default;
PdfDocumentWriter& PdfDocumentWriter::operator=(PdfDocumentWriter&&) noexcept = default;
PdfDocumentWriter::~PdfDocumentWriter() = default;

Result<PdfDocumentWriter, AppError> PdfDocumentWriter::create(std::string_view title, double width_mm,
                                                              double height_mm,
                                                              std::string_view first_layer) {
  auto api = pdf_module().get();
  if (!api) return make_err(AppError::message("PDF support is not available: " + api.error()));
  const marvane_pdf_api& pdf = *api.value();
  marvane_pdf_document* document = nullptr;
  char message[kErrorSize] = "";
  if (pdf.create(title.data(), title.size(), points_from_mm(width_mm), points_from_mm(height_mm),
                 first_layer.data(), first_layer.size(), &document, message, sizeof message) != 0) {
    return make_err(pdf_error(message));
  }
  // State takes the document only after a successful create, and from then on its destruction is
  // guaranteed.
  return PdfDocumentWriter(std::make_unique<State>(&pdf, document));
}

void PdfDocumentWriter::add_page(double width_mm, double height_mm, std::string_view layer) {
  state_->run([&](char* error, std::size_t error_size) {
    return state_->api->add_page(state_->document, points_from_mm(width_mm), points_from_mm(height_mm),
                                 layer.data(), layer.size(), error, error_size);
  });
}

Result<PdfFontHandle, AppError> PdfDocumentWriter::add_font(std::string_view ttf_bytes,
                                                            PdfFontEmbedding embedding) {
  State& s = *state_;
  // Checks the kept failure and the saved flag itself instead of using run, because it must return
  // a handle. Its own failure is returned, not kept, so later drawing still goes ahead.
  if (s.error) return make_err(*s.error);
  if (s.saved) return make_err(pdf_error("the document is already saved"));
  std::size_t index = 0;
  char message[kErrorSize] = "";
  // Subset maps to the module's subset flag; Whole sends no options.
  const unsigned options = embedding == PdfFontEmbedding::Subset ? MARVANE_PDF_FONT_SUBSET : 0u;
  if (s.api->add_font(s.document, ttf_bytes.data(), ttf_bytes.size(), options, &index, message, sizeof message) !=
      0) {
    return make_err(pdf_error(message));
  }
  return PdfFontHandle{index};
}

void PdfDocumentWriter::set_fill_colour(PdfColour c) {
  state_->run([&](char* error, std::size_t error_size) {
    return state_->api->set_fill_colour(state_->document, c.r, c.g, c.b, error, error_size);
  });
}

void PdfDocumentWriter::set_outline_colour(PdfColour c) {
  state_->run([&](char* error, std::size_t error_size) {
    return state_->api->set_outline_colour(state_->document, c.r, c.g, c.b, error, error_size);
  });
}

void PdfDocumentWriter::set_outline_thickness(double points) {
  state_->run([&](char* error, std::size_t error_size) {
    return state_->api->set_outline_thickness(state_->document, points, error, error_size);
  });
}

void PdfDocumentWriter::write_text(std::string_view text, double size_pt, PdfPointMm at, PdfFontHandle font) {
  state_->run([&](char* error, std::size_t error_size) {
    return state_->api->write_text(state_->document, text.data(), text.size(), size_pt, points_from_mm(at.x),
                                   points_from_mm(at.y), font.index, error, error_size);
  });
}

double PdfDocumentWriter::text_width(std::string_view text, double size_pt, PdfFontHandle font) {
  // Stays 0 when the step is skipped because of an earlier failure or after save().
  double width_pt = 0.0;
  state_->run([&](char* error, std::size_t error_size) {
    return state_->api->text_width(state_->document, text.data(), text.size(), size_pt, font.index, &width_pt,
                                   error, error_size);
  });
  return mm_from_points(width_pt);
}

void PdfDocumentWriter::fill_polygon(std::span<const PdfPointMm> points) {
  // Fewer than three corners draw nothing and record no failure.
  if (points.size() < 3) return;
  std::vector<marvane_pdf_point> corners;
  corners.reserve(points.size());
  for (const PdfPointMm& p : points) corners.push_back({points_from_mm(p.x), points_from_mm(p.y)});
  state_->run([&](char* error, std::size_t error_size) {
    return state_->api->fill_polygon(state_->document, corners.data(), corners.size(), error, error_size);
  });
}

void PdfDocumentWriter::stroke_line(PdfPointMm from, PdfPointMm to) {
  state_->run([&](char* error, std::size_t error_size) {
    return state_->api->stroke_line(state_->document, points_from_mm(from.x), points_from_mm(from.y),
                                    points_from_mm(to.x), points_from_mm(to.y), error, error_size);
  });
}

Result<std::string, AppError> PdfDocumentWriter::save() {
  State& s = *state_;
  std::string bytes;
  s.run([&](char* error, std::size_t error_size) {
    char* data = nullptr;
    std::size_t size = 0;
    const int status = s.api->save(s.document, &data, &size, error, error_size);
    // The bytes are copied out before free_bytes releases the module's buffer, which happens
    // whatever the status.
    if (status == 0) bytes.assign(data, size);
    s.api->free_bytes(data);
    return status;
  });
  // The document is marked saved even on failure, so later drawing or add_font is refused.
  s.saved = true;
  if (s.error) return make_err(*s.error);
  return bytes;
}

}  // namespace marvane
