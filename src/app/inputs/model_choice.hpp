#pragma once

// The drag-model and wind-shear choices between their three edges: the
// command line's enums, the text a profile or report holds, and the engine.

#include <string>
#include <string_view>

#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// G7 for "g7" or "G7" (nothing around it); every other text means G1.
DragModelArg drag_model_from_text(std::string_view text);

/// "G1" or "G7", as profiles store and reports show it.
const char* drag_model_name(DragModelArg model);

/// The engine's drag function.
DragModel engine_drag_model(DragModelArg model);

/// The engine's altitude wind-shear model.
WindShearModel engine_wind_shear_model(WindShearModelArg model);

}  // namespace marvane
