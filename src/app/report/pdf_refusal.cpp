/*
 * Reports the unsupported format on diagnostics, then hands back a stop carrying the hint as its
 * final line.
 */
#include "app/report/pdf_refusal.hpp"

#include <string>

namespace marvane {

Stop refuse_pdf_output(Diagnostics& diagnostics, std::string_view what) {
  diagnostics.line("Error: PDF output is not supported for " + std::string(what) + ".");
  return Stop::with_line("Hint: Use --output json, --output csv, or --output table instead.");
}

}  // namespace marvane
