/*
 * Checks the engine's plain records: the field order that aggregate initialisation relies on, the
 * defaults of BallisticInputs and how the derived ones follow from the base ones, the deep copy
 * made by clone(), the display and debug text of MarvaneError, and the wind vectors that
 * WindSegmentState builds from its segments. Exact literals pin the computed defaults, so a change
 * to a unit factor or to the length estimate fails here.
 */
#include "engine/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/stability.hpp"

namespace marvane {
namespace {

// Positional construction follows the documented field order.
static_assert(StationConditions{1, 2, 3, 4}.humidity == 3 && StationConditions{1, 2, 3, 4}.altitude == 4);
static_assert(BcSegment{1, 2, 3}.velocity_max_fps == 2 && BcSegment{1, 2, 3}.bc == 3);
static_assert(WindSegment{1, 2, 3}.angle == 2 && WindSegment{1, 2, 3}.until_distance == 3);
static_assert(AirState{1, 2, 3}.density_ratio == 3);
// Pins the enumerator values at compile time, so reordering DragModel stops the build instead of
// shifting the numbers.
static_assert(static_cast<int>(DragModel::G6) == 3 && static_cast<int>(DragModel::G8) == 5);

TEST(BallisticInputsRecord, DefaultsAgreeWithEachOther) {
  const BallisticInputs in;
  EXPECT_EQ(in.bullet_length, stability::estimate_bullet_length_m(in.bullet_diameter, in.bullet_mass));
  // The defaults are a 0.00762 m diameter (0.3 in) and a 0.01 kg mass (about 154.32 gr). The
  // literal catches any change to the length formula.
  EXPECT_EQ(in.bullet_length, 0.02885270820745592);
  EXPECT_NEAR(in.bullet_diameter_inches, in.bullet_diameter / 0.0254, 1e-12);
  EXPECT_NEAR(in.bullet_mass_grains, in.bullet_mass / 6.479891e-5, 1e-9);
  EXPECT_EQ(in.bullet_diameter_inches, 0.3);
  EXPECT_EQ(in.bullet_mass_grains, 154.32358352941432);

  EXPECT_EQ(in.wind_shear_model, WindShearModel::None);
  // Each optional member converts to false here, meaning it holds no value by default.
  EXPECT_FALSE(in.latitude || in.powder_temp || in.bullet_model || in.powder_temp_curve || in.bc_segments ||
               in.custom_drag_table);
  EXPECT_EQ(in.bc_value, 0.5);
  EXPECT_EQ(in.muzzle_velocity, 800.0);
  EXPECT_EQ(in.ground_threshold, -100.0);
  EXPECT_EQ(in.temperature, 15.0);
  EXPECT_EQ(in.pressure, 1013.25);
  EXPECT_EQ(in.humidity, 0.5);
  EXPECT_EQ(in.twist_rate, 12.0);
  EXPECT_EQ(in.sample_interval, 10.0);
  EXPECT_TRUE(in.twist_right && in.use_rk4 && in.use_adaptive);
  EXPECT_FALSE(in.enable_magnus || in.enable_coriolis || in.use_powder_sensitivity || in.enable_spin_drift ||
               in.use_bullet_model_drag_factor || in.enable_wind_shear || in.sample_trajectory ||
               in.enable_pitch_damping || in.enable_precession || in.enable_aerodynamic_jump ||
               in.use_cluster_bc || in.use_bc_segments);
  EXPECT_EQ(in.drag_model, DragModel::G1);
}

TEST(BallisticInputsRecord, CloneSharesNothing) {
  auto source = std::make_unique<BallisticInputs>();
  source->bullet_model = "SMK";
  source->powder_temp_curve = std::vector<std::pair<double, double>>{{0, 800}, {20, 820}};
  source->bc_segments = std::vector<BcSegment>{{2000, 3000, 0.45}};
  source->custom_drag_table = DragTable{{0.0, 1.0}, {0.2, 0.4}};

  // clone() must give the copy its own string, vectors and drag table. Each one is changed through
  // the copy below and then checked unchanged in the source.
  BallisticInputs copy = source->clone();
  copy.bullet_model->append("-X");
  copy.powder_temp_curve->push_back({40, 850});
  (*copy.bc_segments)[0].bc = 0.5;
  copy.custom_drag_table->cd_values[0] = 9.0;
  copy.wind_shear_model = WindShearModel::PowerLaw;

  EXPECT_EQ(*source->bullet_model, "SMK");
  EXPECT_EQ(source->powder_temp_curve->size(), 2u);
  EXPECT_EQ((*source->bc_segments)[0].bc, 0.45);
  EXPECT_EQ(source->custom_drag_table->cd_values[0], 0.2);
  // Plain enum members are copied too, and changing the copy's wind shear model leaves the source
  // at None.
  EXPECT_EQ(source->wind_shear_model, WindShearModel::None);

  // Dropping the source leaves the copy whole (the sanitizer build checks
  // that nothing dangles).
  source.reset();
  EXPECT_EQ(*copy.bullet_model, "SMK-X");
  EXPECT_EQ(copy.powder_temp_curve->back().second, 850);
  EXPECT_EQ(copy.custom_drag_table->cd_values[1], 0.4);
}

TEST(MarvaneErrorRecord, DisplayAndDebugForms) {
  struct Case {
    std::string message;
    std::string debug;
  };
  const Case cases[] = {
      {"No trajectory points calculated", R"(MarvaneError { message: "No trajectory points calculated" })"},
      {"", R"(MarvaneError { message: "" })"},
      {"say \"hi\"", R"(MarvaneError { message: "say \"hi\"" })"},
      {"a\\b\nc\rd\te", R"(MarvaneError { message: "a\\b\nc\rd\te" })"},
      {"bell\x07", R"(MarvaneError { message: "bell\u{7}" })"},
      {"caf\xC3\xA9", "MarvaneError { message: \"caf\xC3\xA9\" }"},
  };
  for (const auto& c : cases) {
    const MarvaneError e(c.message);
    EXPECT_EQ(e.display(), c.message);
    EXPECT_EQ(e.debug(), c.debug);
  }
}

TEST(WindSegmentStateRecord, VectorsPointWhereTheWindBlows) {
  // Each segment is (speed, angle, until_distance). A speed of 36 gives a vector of length 10, and
  // the segments stay in the order given.
  const auto state = WindSegmentState::from_segments({{36.0, 0.0, 100.0}, {36.0, 90.0, 200.0}, {0.0, 45.0, 300.0}});
  ASSERT_EQ(state.segments.size(), 3u);
  ASSERT_EQ(state.vectors.size(), 3u);
  EXPECT_EQ(state.segments[1].until_distance, 200.0);
  // A head wind blows toward the shooter, a wind from the right toward -z.
  EXPECT_NEAR(state.vectors[0].x, -10.0, 1e-12);
  EXPECT_NEAR(state.vectors[0].z, 0.0, 1e-12);
  EXPECT_NEAR(state.vectors[1].x, 0.0, 1e-12);
  EXPECT_NEAR(state.vectors[1].z, -10.0, 1e-12);
  // A zero-speed segment gives an exact 0 for x even at 45 degrees.
  EXPECT_EQ(state.vectors[2].x, 0.0);
  // The wind is horizontal: no vector has a vertical component.
  for (const auto& v : state.vectors) EXPECT_EQ(v.y, 0.0);
}

}  // namespace
}  // namespace marvane
