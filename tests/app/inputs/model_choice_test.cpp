/*
 * Checks how drag-model text maps to the DragModelArg choice, and how each choice maps to its
 * printed name and to the engine's drag and wind-shear enums.
 */
#include "app/inputs/model_choice.hpp"

#include <gtest/gtest.h>

namespace marvane {
namespace {

TEST(DragModelFromText, OnlyG7InAnyCaseIsG7) {
  EXPECT_EQ(drag_model_from_text("g7"), DragModelArg::G7);
  EXPECT_EQ(drag_model_from_text("G7"), DragModelArg::G7);
  // Anything but an exact, unpadded g7 or G7 falls back to G1, including empty text.
  for (const char* text : {"G1", "g1", "g8", "", " G7", "G7 ", "G77"}) {
    EXPECT_EQ(drag_model_from_text(text), DragModelArg::G1) << '"' << text << '"';
  }
}

TEST(ModelChoice, NamesAndEngineValues) {
  EXPECT_STREQ(drag_model_name(DragModelArg::G1), "G1");
  EXPECT_STREQ(drag_model_name(DragModelArg::G7), "G7");
  EXPECT_EQ(engine_drag_model(DragModelArg::G7), DragModel::G7);
  EXPECT_EQ(engine_wind_shear_model(WindShearModelArg::PowerLaw), WindShearModel::PowerLaw);
  EXPECT_EQ(engine_wind_shear_model(WindShearModelArg::EkmanSpiral), WindShearModel::EkmanSpiral);
}

}  // namespace
}  // namespace marvane
