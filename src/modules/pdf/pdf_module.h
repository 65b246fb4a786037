/*
 * The PDF module (marvane-pdf.so): the dope card's PDF drawing over PoDoFo,
 * loaded only when a card is written (see common/loadable_module.hpp).
 *
 * Every function that can fail returns 0 on success and anything else on
 * failure, after writing a NUL-terminated message into `error` (at most
 * `error_size` bytes, cut short when longer). Positions, font sizes and line
 * thickness are PDF points (1/72 inch) from the lower left corner of the
 * page; texts are UTF-8 given as pointer and length, each ill-formed
 * sequence in them taken as U+FFFD. A document is an opaque handle from
 * create(), released with destroy(); the bytes save() hands back are
 * released with free_bytes().
 *
 * Any change to this table's layout or meaning changes
 * MARVANE_PDF_INTERFACE_VERSION.
 */
#ifndef MARVANE_MODULES_PDF_PDF_MODULE_H
#define MARVANE_MODULES_PDF_PDF_MODULE_H

#include <stddef.h>

#include "common/module_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MARVANE_PDF_MODULE_FILE "marvane-pdf.so"
#define MARVANE_PDF_MODULE_ENTRY "marvane_pdf_module"
#define MARVANE_PDF_INTERFACE_VERSION 2u

/* add_font option: embed only the glyphs the document uses. Meant for fonts
   known to be sound; without it the font file is embedded whole. */
#define MARVANE_PDF_FONT_SUBSET 1u

typedef struct marvane_pdf_document marvane_pdf_document;

typedef struct marvane_pdf_point {
  double x;
  double y;
} marvane_pdf_point;

typedef struct marvane_pdf_api {
  marvane_module_header header;

  /* A document with its title and a first page of the given size, whose
     drawing goes into the layer (optional-content group) named first_layer. */
  int (*create)(const char* title, size_t title_size, double width_pt, double height_pt, const char* first_layer,
                size_t first_layer_size, marvane_pdf_document** document, char* error, size_t error_size);
  /* Releases a document, saved or not; null is ignored. */
  void (*destroy)(marvane_pdf_document* document);

  /* Ends the current page and starts a new one in its own layer. */
  int (*add_page)(marvane_pdf_document* document, double width_pt, double height_pt, const char* layer,
                  size_t layer_size, char* error, size_t error_size);
  /* Embeds a TrueType font from the bytes of its file (copied); *font is
     its number for write_text, 0 for the first font, 1 for the next, …
     A file that FreeType cannot load, whose table directory points outside
     the file, or that lacks a table the drawing needs, is refused with the
     reason. options: 0 or MARVANE_PDF_FONT_SUBSET. */
  int (*add_font)(marvane_pdf_document* document, const char* ttf, size_t ttf_size, unsigned options,
                  size_t* font, char* error, size_t error_size);

  /* Colour (red, green, blue fractions 0..1) of the text and filled shapes
     that follow; colour and thickness of the lines that follow. */
  int (*set_fill_colour)(marvane_pdf_document* document, double r, double g, double b, char* error,
                         size_t error_size);
  int (*set_outline_colour)(marvane_pdf_document* document, double r, double g, double b, char* error,
                            size_t error_size);
  int (*set_outline_thickness)(marvane_pdf_document* document, double thickness_pt, char* error, size_t error_size);

  /* Text whose baseline starts at (x, y), in a font from add_font. A
     character beyond U+FFFF is set as one glyph, the font's missing glyph. */
  int (*write_text)(marvane_pdf_document* document, const char* text, size_t text_size, double size_pt, double x,
                    double y, size_t font, char* error, size_t error_size);
  /* A closed polygon of point_count corners filled with the fill colour. */
  int (*fill_polygon)(marvane_pdf_document* document, const marvane_pdf_point* points, size_t point_count,
                      char* error, size_t error_size);
  /* A straight line stroked with the outline colour and thickness. */
  int (*stroke_line)(marvane_pdf_document* document, double from_x, double from_y, double to_x, double to_y,
                     char* error, size_t error_size);

  /* Ends the document and hands back its bytes in *bytes (release with
     free_bytes) and their count in *size. Nothing can be drawn after it. */
  int (*save)(marvane_pdf_document* document, char** bytes, size_t* size, char* error, size_t error_size);
  void (*free_bytes)(char* bytes);

  /* The advance width in *width_pt of a text set in a font from add_font at
     size_pt: the sum of its glyphs' advances as write_text would draw them. */
  int (*text_width)(marvane_pdf_document* document, const char* text, size_t text_size, double size_pt,
                    size_t font, double* width_pt, char* error, size_t error_size);
} marvane_pdf_api;

/* The module's one exported symbol: its table, as a header pointer. */
MARVANE_MODULE_EXPORT const marvane_module_header* marvane_pdf_module(void);

#ifdef __cplusplus
}
#endif

#endif
