#pragma once

// The answer of a command that has no PDF form to --output pdf: two lines on
// standard error, and the run still succeeds.

#include <string_view>

#include "app/diagnostics.hpp"

namespace marvane {

/// "Error: PDF output is not supported for <what>." and the hint naming the
/// other formats.
void refuse_pdf_output(Diagnostics& diagnostics, std::string_view what);

}  // namespace marvane
