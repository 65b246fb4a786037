/*
 * Maps the drag-model and wind-shear choices between the command line's enums, profile or report
 * text and the engine's enums; any drag text or enum value other than G7 becomes G1.
 */
#include "app/inputs/model_choice.hpp"

#include "common/unicode_case.hpp"

namespace marvane {

DragModelArg drag_model_from_text(std::string_view text) {
  // Upper-casing first lets "g7" match as well as "G7".
  return unicode_upper(text) == "G7" ? DragModelArg::G7 : DragModelArg::G1;
}

const char* drag_model_name(DragModelArg model) { return model == DragModelArg::G7 ? "G7" : "G1"; }

DragModel engine_drag_model(DragModelArg model) {
  return model == DragModelArg::G7 ? DragModel::G7 : DragModel::G1;
}

WindShearModel engine_wind_shear_model(WindShearModelArg model) {
  switch (model) {
    case WindShearModelArg::None: return WindShearModel::None;
    case WindShearModelArg::Logarithmic: return WindShearModel::Logarithmic;
    case WindShearModelArg::PowerLaw: return WindShearModel::PowerLaw;
    case WindShearModelArg::EkmanSpiral: return WindShearModel::EkmanSpiral;
    case WindShearModelArg::CustomLayers: return WindShearModel::CustomLayers;
  }
  // Reached only for a value outside the listed enumerators, and falls back to no shear.
  return WindShearModel::None;
}

}  // namespace marvane
