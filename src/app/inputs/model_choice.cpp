#include "app/inputs/model_choice.hpp"

#include "common/unicode_case.hpp"

namespace marvane {

DragModelArg drag_model_from_text(std::string_view text) {
  return unicode_upper(text) == "G7" ? DragModelArg::G7 : DragModelArg::G1;
}

const char* drag_model_name(DragModelArg model) { return model == DragModelArg::G7 ? "G7" : "G1"; }

DragModel engine_drag_model(DragModelArg model) {
  return model == DragModelArg::G7 ? DragModel::G7 : DragModel::G1;
}

std::string engine_wind_shear_model(WindShearModelArg model) {
  // TODO(merge): map onto the engine's wind-shear enum.
  switch (model) {
    case WindShearModelArg::None: return "none";
    case WindShearModelArg::Logarithmic: return "logarithmic";
    case WindShearModelArg::PowerLaw: return "power_law";
    case WindShearModelArg::EkmanSpiral: return "ekman_spiral";
    case WindShearModelArg::CustomLayers: return "custom_layers";
  }
  return "none";
}

}  // namespace marvane
