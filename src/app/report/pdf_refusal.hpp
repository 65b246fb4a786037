#pragma once

// The answer of a command that has no PDF form to --output pdf: an error and
// a hint on standard error, and status 1 (no card was written).

#include <string_view>

#include "app/diagnostics.hpp"
#include "app/stop.hpp"

namespace marvane {

/// Writes "Error: PDF output is not supported for <what>." and returns the
/// stop whose last line is the hint naming the other formats.
Stop refuse_pdf_output(Diagnostics& diagnostics, std::string_view what);

}  // namespace marvane
