/*
 * Checks UnitConverter's two jobs: accepting or rejecting typed air temperature and pressure
 * against a range for each unit system, and converting typed values between the user's system and
 * the units the engine and tables use. Each test walks a table of cases, building one converter
 * per case, so adding a case needs only one more row. Range checks return a result holding either
 * the value or a ready message, and the tests compare both exactly.
 */
#include "app/inputs/unit_converter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace marvane {
namespace {

// NaN and infinity are never inside a range, so they reach the out-of-range message, which prints
// them as "NaN" and "inf".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(UnitConverter, DefaultsAndBoundsAreAccepted) {
  struct Case {
    bool pressure;
    bool imperial;
    std::optional<double> in;
    double out;
  };
  // An absent value takes the default for the system (59 F, 15 C, 29.92 inHg, 1013.25 hPa). Both
  // range ends are accepted, and an accepted value comes back unchanged, which is why the loop
  // compares with exact equality.
  const Case cases[] = {
      {false, true, std::nullopt, 59.0},   {false, false, std::nullopt, 15.0},
      {true, true, std::nullopt, 29.92},   {true, false, std::nullopt, 1013.25},
      {false, true, -148.0, -148.0},       {false, true, 392.0, 392.0},
      {false, false, -100.0, -100.0},      {false, false, 200.0, 200.0},
      {false, false, 59.5, 59.5},          {true, true, 8.0, 8.0},
      {true, true, 33.0, 33.0},            {true, false, 250.0, 250.0},
      {true, false, 1100.0, 1100.0},
  };
  for (const auto& c : cases) {
    const UnitConverter convert(c.imperial ? UnitSystem::Imperial : UnitSystem::Metric);
    auto r = c.pressure ? convert.resolve_pressure(c.in) : convert.resolve_temperature(c.in);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, c.out);
  }
}

TEST(UnitConverter, OutOfRangeValuesGiveTheirMessage) {
  struct Case {
    bool pressure;
    bool imperial;
    double in;
    std::string message;
  };
  // Numbers print in shortest form, so 1013.0 shows as "1013". A metric pressure of 29.92 is
  // rejected, so an inHg reading typed under metric units does not pass.
  const Case cases[] = {
      {false, true, 392.5,
       "--temperature 392.5 F is out of range (expected ~-148..392 F for imperial units)"},
      {false, true, kNaN,
       "--temperature NaN F is out of range (expected ~-148..392 F for imperial units)"},
      {false, false, -100.25,
       "--temperature -100.25 C is out of range (expected ~-100..200 C for metric units)"},
      {true, true, 1013.0,
       "--pressure 1013 inHg is out of range (expected ~8..33 inHg for imperial units)"},
      {true, true, 5.0, "--pressure 5 inHg is out of range (expected ~8..33 inHg for imperial units)"},
      {true, false, kInf,
       "--pressure inf hPa is out of range (expected ~250..1100 hPa for metric units)"},
      {true, false, 29.92,
       "--pressure 29.92 hPa is out of range (expected ~250..1100 hPa for metric units)"},
  };
  for (const auto& c : cases) {
    const UnitConverter convert(c.imperial ? UnitSystem::Imperial : UnitSystem::Metric);
    auto r = c.pressure ? convert.resolve_pressure(c.in) : convert.resolve_temperature(c.in);
    // On a wrongly accepted value the expected message is printed, which shows which case slipped
    // through.
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error(), c.message);
  }
}

// The same ranges hold for air from any source; the message names it.
TEST(UnitConverter, AirFromAnySourceKeepsTheRangesAndNamesTheSource) {
  const UnitConverter imperial(UnitSystem::Imperial);
  const UnitConverter metric(UnitSystem::Metric);
  // check_* take the value, the label that opens the message and an optional tail placed after the
  // unit, so air read from other places shares the same ranges and messages.
  EXPECT_EQ(*imperial.check_temperature(-148.0, "temperature", " from a cell"), -148.0);
  EXPECT_EQ(*metric.check_pressure(1100.0, "--zero-pressure"), 1100.0);
  EXPECT_EQ(imperial.check_pressure(1013.0, "pressure", " from column PRESSURE of a row").error(),
            "pressure 1013 inHg from column PRESSURE of a row is out of range (expected ~8..33 inHg for imperial "
            "units)");
  EXPECT_EQ(metric.check_temperature(-300.0, "--zero-temperature").error(),
            "--zero-temperature -300 C is out of range (expected ~-100..200 C for metric units)");
}

TEST(UnitConverter, TypedValuesToEngineAndTableUnits) {
  const UnitConverter imperial(UnitSystem::Imperial);
  const UnitConverter metric(UnitSystem::Metric);
  struct Case {
    const char* what;
    double imperial_in, imperial_out, metric_in, metric_out;
    // Pointer to a const member of UnitConverter, so one row can name any conversion and the loop
    // can call it on both converters.
    double (UnitConverter::*convert)(double) const;
  };
  // Rows give the imperial input and output, then the metric ones. Engine-side conversions turn
  // imperial into SI (1000 ft → 304.8 m, 100 gr → 0.006479891 kg, 212 F → 100 C, 1 fps per F →
  // 0.3048 × 1.8 = 0.54864 m/s per C) and pass metric through except g → kg and mm → m. The fps,
  // inch and grain conversions go the other way: they leave imperial alone and turn 304.8 m/s into
  // 1000 fps or 7.62 mm into 0.3 in.
  const Case cases[] = {
      {"velocity", 1000, 304.8, 800, 800, &UnitConverter::velocity_ms},
      {"mass", 100, 0.006479891, 10, 0.01, &UnitConverter::mass_kg},
      {"length", 2, 0.0508, 50, 0.05, &UnitConverter::length_m},
      {"distance", 100, 91.44, 100, 100, &UnitConverter::distance_m},
      {"wind", 10, 4.4704, 3, 3, &UnitConverter::wind_speed_ms},
      {"temperature", 212, 100, 20, 20, &UnitConverter::temperature_c},
      {"pressure", 29.92, 1013.207888, 1000, 1000, &UnitConverter::pressure_hpa},
      {"height", 1000, 304.8, 1500, 1500, &UnitConverter::height_m},
      {"velocity in fps", 2800, 2800, 304.8, 1000, &UnitConverter::velocity_fps},
      {"length in inches", 0.308, 0.308, 7.62, 0.3, &UnitConverter::length_in},
      {"mass in grains", 175, 175, 10, 154.324, &UnitConverter::mass_grains},
      {"powder sensitivity", 1, 0.54864, 2, 2, &UnitConverter::powder_sensitivity_ms_per_c},
  };
  for (const Case& c : cases) {
    // The 1e-9 tolerance absorbs rounding in the factors, and `what` names the failing row.
    EXPECT_NEAR((imperial.*c.convert)(c.imperial_in), c.imperial_out, 1e-9) << c.what;
    EXPECT_NEAR((metric.*c.convert)(c.metric_in), c.metric_out, 1e-9) << c.what;
  }
}

}  // namespace
}  // namespace marvane
