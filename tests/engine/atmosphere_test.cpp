/*
 * Checks the atmosphere model through its public calls. calculate_atmosphere takes °C, hPa and
 * percent humidity and returns density and speed of sound; cipm_air_density must give the
 * identical density. saturation_vapor_pressure works in kelvin and pascals. The tests cover how
 * humidity, temperature and pressure are clamped or passed through as NaN, which standard layer an
 * altitude falls in, and how resolve_station_conditions replaces default-looking readings with
 * standard-atmosphere values at an altitude.
 */
#include "engine/atmosphere.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace marvane::atmosphere {
namespace {

// Fed to every input to show that NaN reaches the outputs instead of being clamped away.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Atmosphere, SeaLevelDryAirIsTheStandardAtmosphere) {
  const auto dry = calculate_atmosphere(15.0, 1013.25, 0.0);
  EXPECT_NEAR(dry.density, 1.225, 0.002);
  EXPECT_NEAR(dry.speed_of_sound, 340.3, 0.2);
  // Exact equality: the density in the combined result is bit-for-bit the value cipm_air_density
  // returns.
  EXPECT_EQ(cipm_air_density(15.0, 1013.25, 0.0), dry.density);
}

TEST(Atmosphere, MoistAirIsLighterAndCarriesSoundFaster) {
  const auto dry = calculate_atmosphere(15.0, 1013.25, 0.0);
  const auto half = calculate_atmosphere(15.0, 1013.25, 50.0);
  const auto wet = calculate_atmosphere(15.0, 1013.25, 100.0);
  EXPECT_LT(half.density, dry.density);
  EXPECT_LT(wet.density, half.density);
  EXPECT_GT(half.speed_of_sound, dry.speed_of_sound);
  EXPECT_GT(wet.speed_of_sound, half.speed_of_sound);
}

// Humidity is held to 0..100 before use, so −10 and 150 give exactly the 0 and 100 results.
TEST(Atmosphere, HumidityOutsidePercentRangeIsClamped) {
  const auto dry = calculate_atmosphere(25.0, 1000.0, 0.0);
  const auto below = calculate_atmosphere(25.0, 1000.0, -10.0);
  const auto wet = calculate_atmosphere(25.0, 1000.0, 100.0);
  const auto above = calculate_atmosphere(25.0, 1000.0, 150.0);
  EXPECT_EQ(below.density, dry.density);
  EXPECT_EQ(below.speed_of_sound, dry.speed_of_sound);
  EXPECT_EQ(above.density, wet.density);
  EXPECT_EQ(above.speed_of_sound, wet.speed_of_sound);
}

TEST(Atmosphere, VeryColdAirClampsOnlyTheVapourTerms) {
  // The saturation curve is held at 173.15 K ...
  EXPECT_EQ(saturation_vapor_pressure(153.15), saturation_vapor_pressure(173.15));
  // ... while the gas law and the speed of sound see the real 153.15 K.
  const auto cold = calculate_atmosphere(-120.0, 1013.25, 50.0);
  // The dry-air speed √(γ R T) at 153.15 K (−120 °C) ≈ 248.1 m/s, which shows the gas terms use
  // the unclamped temperature.
  EXPECT_NEAR(cold.speed_of_sound, std::sqrt(153.15 * 1.4 * 287.0531), 0.01);
  // The ideal-gas density p M / (R T) at 153.15 K ≈ 2.305 kg/m³. The 0.02 tolerance leaves room
  // for the model's other terms.
  EXPECT_NEAR(cold.density, 101325.0 * 0.02896546 / (153.15 * 8.314472), 0.02);
}

TEST(Atmosphere, SaturationVapourPressureAtKnownPoints) {
  // The saturation pressure is in pascals, while calculate_atmosphere takes hectopascals: 101325
  // Pa is the 1013.25 hPa used elsewhere.
  EXPECT_NEAR(saturation_vapor_pressure(273.16), 611.657, 0.01);   // triple point
  EXPECT_NEAR(saturation_vapor_pressure(373.124), 101325.0, 10.0);  // boiling point
}

TEST(Atmosphere, ZeroPressureDoesNotDivideByZero) {
  const auto vacuum = calculate_atmosphere(15.0, 0.0, 50.0);
  EXPECT_TRUE(std::isfinite(vacuum.density));
  EXPECT_GE(vacuum.density, 0.0);
  EXPECT_LT(vacuum.density, 1e-300);
  // With any humidity the vapour fraction saturates at 1.
  EXPECT_NEAR(vacuum.speed_of_sound, std::sqrt(288.15 * 1.4 * (1 - 0.062) * 287.0531 * 1.378), 1e-9);
}

TEST(Atmosphere, NotANumberPropagates) {
  for (const auto& [t, p, h] : {std::tuple{kNaN, 1013.25, 50.0}, std::tuple{15.0, kNaN, 50.0},
                                std::tuple{15.0, 1013.25, kNaN}}) {
    const auto air = calculate_atmosphere(t, p, h);
    EXPECT_TRUE(std::isnan(air.density)) << t << " " << p << " " << h;
    EXPECT_TRUE(std::isnan(cipm_air_density(t, p, h)));
  }
  // Speed of sound is only required to be NaN for a NaN temperature; the other NaN inputs are
  // checked on density alone.
  EXPECT_TRUE(std::isnan(calculate_atmosphere(kNaN, 1013.25, 50.0).speed_of_sound));
}

TEST(Atmosphere, StandardLayerLookup) {
  struct Case {
    double altitude;
    double expected_base;
  };
  // Layer bases are 0, 11000, 32000, 47000 and 71000 m, and the lookup picks the highest base at
  // or below the altitude. Negative altitudes, −∞ and NaN fall to the first layer, and anything
  // above 71000 m stays in the top layer.
  const Case cases[] = {
      {0.0, 0.0},          {10999.999, 0.0},    {11000.0, 11000.0}, {-500.0, 0.0},
      {kNaN, 0.0},         {32000.0, 32000.0},  {50999.0, 47000.0}, {71000.0, 71000.0},
      {1e9, 71000.0},      {-std::numeric_limits<double>::infinity(), 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standard_layer_for(c.altitude).base_altitude, c.expected_base) << c.altitude;
  }
}

TEST(Atmosphere, StationConditionsFillDefaultsFromStandardAtmosphere) {
  struct Case {
    double t, p, altitude;
    double expected_t, expected_p;
    double tolerance_p;
    // Flags marking a value as measured; both default to unset, so the value can be replaced when
    // it looks like the default.
    bool t_given = false;
    bool p_given = false;
  };
  const Case cases[] = {
      // Both defaults replaced at 1000 m.
      {15.0, 1013.25, 1000.0, 8.5, 898.7457, 1e-4},
      // Only the value left at its default is replaced.
      {20.0, 1013.25, 1000.0, 20.0, 898.7457, 1e-4},
      {15.0, 900.0, 1000.0, 8.5, 900.0, 0.0},
      // |altitude| must exceed 1 m strictly.
      {15.0, 1013.25, 1.0, 15.0, 1013.25, 0.0},
      {15.0, 1013.25, -1.0, 15.0, 1013.25, 0.0},
      // 15.1 − 15 is below 0.1 in doubles; 0.5 hPa off is not "within".
      {15.1, 1013.75, 1000.0, 8.5, 1013.75, 0.0},
      // Below sea level counts as sea level.
      {15.0, 1013.25, -500.0, 15.0, 1013.25, 1e-9},
      // Base of the isothermal layer.
      {15.0, 1013.25, 11000.0, -56.5, 226.321, 1e-9},
      // NaN altitude is never far.
      {15.0, 1013.25, kNaN, 15.0, 1013.25, 0.0},
      // A given value is a measurement, kept however close to the default;
      // the other is still filled.
      {15.0, 1013.25, 1000.0, 15.0, 898.7457, 1e-4, true, false},
      {15.05, 1013.25, 1000.0, 8.5, 1013.25, 0.0, false, true},
      {15.0, 1013.0, 1000.0, 15.0, 1013.0, 0.0, true, true},
  };
  for (const auto& c : cases) {
    // Each case's expected temperature and pressure follow from the rules given in the comments
    // inside cases.
    const auto r = resolve_station_conditions(c.t, c.p, c.altitude, c.t_given, c.p_given);
    EXPECT_NEAR(r.temperature, c.expected_t, 1e-9) << c.t << " " << c.p << " " << c.altitude;
    EXPECT_NEAR(r.pressure, c.expected_p, c.tolerance_p) << c.t << " " << c.p << " " << c.altitude;
  }
}

TEST(Atmosphere, StationAltitudeAboveTheModelIsHeldAt84000m) {
  // These calls omit the two flags, so both values count as unmeasured and are filled from the
  // model at the capped altitude.
  const auto top = resolve_station_conditions(15.0, 1013.25, 84000.0);
  const auto above = resolve_station_conditions(15.0, 1013.25, 120000.0);
  const auto inf = resolve_station_conditions(15.0, 1013.25, std::numeric_limits<double>::infinity());
  EXPECT_EQ(above.temperature, top.temperature);
  EXPECT_EQ(above.pressure, top.pressure);
  EXPECT_EQ(inf.pressure, top.pressure);
  EXPECT_GT(top.pressure, 0.0);
}

}  // namespace
}  // namespace marvane::atmosphere
