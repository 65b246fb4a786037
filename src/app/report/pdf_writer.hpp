#pragma once

// A small PDF writer: the handful of drawing operations the dope card needs,
// over PoDoFo. PoDoFo and the libraries it brings live in a loadable module
// (marvane-pdf.so) opened on the first document, so every run that writes
// no card starts without them; without the module a document cannot be
// created and create() says why. Positions are millimetres from the lower left corner of the
// page, font sizes and line thickness points. Every page's drawing lies in
// its own named layer (an optional-content group), so a viewer lists the
// pages as layers that can be shown or hidden.
//
// Drawing calls do not fail one by one: the first failure of the library is
// kept, later drawing is skipped, and save() returns that failure.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/app_error.hpp"
#include "common/result.hpp"

namespace marvane {

/// A colour as red, green and blue fractions 0..1.
struct PdfColour {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
};

/// A point on the page in millimetres from its lower left corner.
struct PdfPointMm {
  double x = 0.0;
  double y = 0.0;
};

/// How much of a font file goes into the document.
enum class PdfFontEmbedding {
  /// Only the glyphs used. The library's subsetter trusts the font's tables,
  /// so this is for fonts known to be sound (the built-in ones).
  Subset,
  /// The whole file, as it was checked and loaded: for fonts from outside.
  Whole,
};

/// A font embedded in one PdfDocumentWriter.
struct PdfFontHandle {
  std::size_t index = 0;
};

/// Opens the PDF module from this file instead of beside the running
/// executable: for in-process tests and benchmarks, whose program does not
/// lie beside the built module.
void use_pdf_module_file(std::filesystem::path file);

class PdfDocumentWriter {
 public:
  /// A document with its title and a first page of the given size, whose
  /// drawing goes into the layer named first_layer. Fails with "PDF support
  /// is not available: …" when the module cannot be opened.
  static Result<PdfDocumentWriter, AppError> create(std::string_view title, double width_mm,
                                                    double height_mm, std::string_view first_layer);

  PdfDocumentWriter(PdfDocumentWriter&&) noexcept;
  PdfDocumentWriter& operator=(PdfDocumentWriter&&) noexcept;
  ~PdfDocumentWriter();

  /// Ends the current page and starts a new one in its own layer.
  void add_page(double width_mm, double height_mm, std::string_view layer);

  /// Embeds a TrueType font given as the bytes of its file. Text is written
  /// with Unicode glyph identifiers (Identity-H), so every character the font
  /// has is kept. A file that is no usable TrueType font is refused with the
  /// module's reason.
  Result<PdfFontHandle, AppError> add_font(std::string_view ttf_bytes,
                                           PdfFontEmbedding embedding = PdfFontEmbedding::Subset);

  /// Colour of the text and filled shapes that follow.
  void set_fill_colour(PdfColour colour);
  /// Colour and thickness (points) of the lines that follow.
  void set_outline_colour(PdfColour colour);
  void set_outline_thickness(double points);

  /// UTF-8 text whose baseline starts at the given point.
  void write_text(std::string_view text, double size_pt, PdfPointMm baseline_start, PdfFontHandle font);
  /// Width in millimetres of a UTF-8 text set in the font at the size, from
  /// the font's own glyph advances. A failure is kept like a drawing
  /// failure (save() returns it) and measures 0.
  double text_width(std::string_view text, double size_pt, PdfFontHandle font);
  /// A closed polygon filled with the fill colour.
  void fill_polygon(std::span<const PdfPointMm> points);
  /// A straight line stroked with the outline colour and thickness.
  void stroke_line(PdfPointMm from, PdfPointMm to);

  /// The finished document, or the first failure of the library. Ends the
  /// document: nothing can be drawn after it.
  Result<std::string, AppError> save();

 private:
  struct State;
  explicit PdfDocumentWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace marvane
