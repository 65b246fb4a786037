/*
 * Tests the input side of BC estimation. parse_bc_fit_models turns the --drag-model text into a
 * list of models. bc_fit_shot converts the bullet and air of a commands::EstimateBC into SI units
 * and fills defaults. gather_bc_estimation_inputs reads the drop and velocity data, chooses the
 * models and may warn that the drops look zeroed. Failures come back as a Stop that carries either
 * an error value or a plain line, and message_of reads whichever one is set.
 */
#include "app/inputs/bc_estimation_inputs.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marvane {
namespace {

// The bullet of `estimate-bc -v 2800 -m 168 -d 0.308` with the parser's
// defaults and no data.
commands::EstimateBC bullet() {
  // Every field not set here keeps its default, so each test sets only what it checks.
  commands::EstimateBC c;
  c.velocity = 2800;
  c.mass = 168;
  c.diameter = 0.308;
  c.drag_model = "both";
  return c;
}

// The message a stop shows, without the "Error: " of an error value.
std::string message_of(const Stop& stop) { return stop.error ? stop.error->display : stop.line; }

TEST(ParseBcFitModels, WordsInAnyCaseAroundBlanks) {
  const std::vector<DragModel> g1 = {DragModel::G1};
  const std::vector<DragModel> g7 = {DragModel::G7};
  const std::vector<DragModel> both = {DragModel::G1, DragModel::G7};
  // Matching ignores case and surrounding blanks; "both", "all", "g1g7" and "g1,g7" each give G1
  // then G7, in that order.
  const std::pair<const char*, std::vector<DragModel>> cases[] = {
      {"g1", g1},      {"G1", g1},     {" g7\t", g7},  {"both", both},     {"BOTH", both},
      {"All", both},   {"g1g7", both}, {" G1,G7 ", both}, {"g1,g7", both},
  };
  for (const auto& [text, models] : cases) {
    auto r = parse_bc_fit_models(text);
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_EQ(*r, models) << text;
  }
  // The error quotes the trimmed, lower-case text. A blank after the comma is not removed, so "g1,
  // g7" is refused, and so is the empty string.
  const std::pair<const char*, const char*> refused[] = {
      {"g8", "Unknown --drag-model 'g8'; use g1, g7, or both."},
      {" G8 ", "Unknown --drag-model 'g8'; use g1, g7, or both."},
      {"g1, g7", "Unknown --drag-model 'g1, g7'; use g1, g7, or both."},
      {"", "Unknown --drag-model ''; use g1, g7, or both."},
  };
  for (const auto& [text, message] : refused) {
    auto r = parse_bc_fit_models(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error(), message);
  }
}

TEST(BcFitShot, ConvertsEachUnitSystemAndFillsDefaults) {
  // Nothing optional given: 0.05 m sight height even in imperial, standard air.
  auto plain = bc_fit_shot(bullet(), UnitSystem::Imperial);
  ASSERT_TRUE(plain.ok());
  // Imperial conversions: fps × 0.3048 m/s, grains × 6.479891e-5 kg, inches × 0.0254 m.
  EXPECT_EQ(plain->velocity, 2800 * 0.3048);
  EXPECT_EQ(plain->mass, 168 * 6.479891e-5);
  EXPECT_EQ(plain->diameter, 0.308 * 0.0254);
  // The defaults are 0.05 m sight height, 15 °C, 1013.25 hPa, 50 % humidity and 0 m altitude.
  EXPECT_EQ(plain->sight_height, 0.05);
  EXPECT_FALSE(plain->zero_range.has_value());
  EXPECT_EQ(plain->station.temperature, 15.0);
  EXPECT_EQ(plain->station.pressure, 1013.25);
  EXPECT_EQ(plain->station.humidity, 50.0);
  EXPECT_EQ(plain->station.altitude, 0.0);

  commands::EstimateBC c = bullet();
  c.zero_range = 100;
  c.sight_height = 1.5;
  c.temperature = 95;
  c.pressure = 25.5;
  c.humidity = 20;
  c.altitude = 5000;
  auto imperial = bc_fit_shot(c, UnitSystem::Imperial);
  ASSERT_TRUE(imperial.ok());
  // yd × 0.9144, (°F − 32) × 5/9, inHg × 33.8639, ft × 0.3048.
  EXPECT_EQ(*imperial->zero_range, 100 * 0.9144);
  EXPECT_EQ(imperial->sight_height, 1.5 * 0.0254);
  EXPECT_EQ(imperial->station.temperature, (95.0 - 32.0) * 5.0 / 9.0);
  EXPECT_EQ(imperial->station.pressure, 25.5 * 33.8639);
  EXPECT_EQ(imperial->station.humidity, 20.0);
  EXPECT_EQ(imperial->station.altitude, 5000 * 0.3048);

  // Metric: grams, mm, metres, °C and hPa; the sight height divides by 1000.
  c = bullet();
  c.velocity = 850;
  c.mass = 10.9;
  c.diameter = 7.82;
  c.zero_range = 100;
  c.sight_height = 38;
  c.temperature = -5;
  c.pressure = 990;
  c.altitude = 1500;
  // Out of every plausible range, and still taken: the command reads the
  // air as measured and checks no range of it.
  auto metric = bc_fit_shot(c, UnitSystem::Metric);
  ASSERT_TRUE(metric.ok());
  EXPECT_EQ(metric->velocity, 850.0);
  EXPECT_EQ(metric->mass, 10.9 * 0.001);
  EXPECT_EQ(metric->diameter, 7.82 * 0.001);
  EXPECT_EQ(*metric->zero_range, 100.0);
  EXPECT_EQ(metric->sight_height, 38.0 / 1000.0);
  EXPECT_EQ(metric->station.temperature, -5.0);
  EXPECT_EQ(metric->station.pressure, 990.0);
  EXPECT_EQ(metric->station.altitude, 1500.0);

  // 250 °C and 2000 hPa are accepted as well.
  c.temperature = 250;
  c.pressure = 2000;
  EXPECT_TRUE(bc_fit_shot(c, UnitSystem::Metric).ok());
}

TEST(BcFitShot, RefusesAShotTheEngineCannotFly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    void (*set)(commands::EstimateBC&, double);
    double value;
    const char* line;
  };
  // Velocity must be above 0 and at most 6000; the other fields only need to be finite. The text
  // includes "Error: ", NaN prints as "NaN" and the infinities as "inf" and "-inf", and the status
  // is 1.
  const Case cases[] = {
      {[](commands::EstimateBC& c, double v) { c.velocity = v; }, 0.0,
       "Error: --velocity must be a finite number above 0 and at most 6000; got 0"},
      {[](commands::EstimateBC& c, double v) { c.temperature = v; }, nan,
       "Error: --temperature must be a finite number; got NaN"},
      {[](commands::EstimateBC& c, double v) { c.pressure = v; }, -inf,
       "Error: --pressure must be a finite number; got -inf"},
      {[](commands::EstimateBC& c, double v) { c.altitude = v; }, inf,
       "Error: --altitude must be a finite number; got inf"},
      {[](commands::EstimateBC& c, double v) { c.zero_range = v; }, nan,
       "Error: --zero-range must be a finite number; got NaN"},
      {[](commands::EstimateBC& c, double v) { c.sight_height = v; }, inf,
       "Error: --sight-height must be a finite number; got inf"},
  };
  for (const Case& k : cases) {
    commands::EstimateBC c = bullet();
    k.set(c, k.value);
    auto r = bc_fit_shot(c, UnitSystem::Imperial);
    ASSERT_FALSE(r.ok()) << k.line;
    EXPECT_EQ(r.error().text(), k.line);
    EXPECT_EQ(r.error().status, 1);
  }
}

TEST(GatherBcEstimationInputs, DataComesFromTheTextsOrAllFourLegacyOptions) {
  CapturedDiagnostics diagnostics;
  commands::EstimateBC c = bullet();
  c.data = "100,2;300,20";
  c.velocity_data = "100,2600";
  c.drag_model = "g7";
  auto r = gather_bc_estimation_inputs(c, UnitSystem::Imperial, diagnostics);
  ASSERT_TRUE(r.ok()) << r.error().text();
  // Drops are converted from yd and in to metres; velocity points from yd and fps.
  EXPECT_EQ(r->drops, (std::vector<DataPair>{{100 * 0.9144, 2 * 0.0254}, {300 * 0.9144, 20 * 0.0254}}));
  EXPECT_EQ(r->velocities, (std::vector<DataPair>{{100 * 0.9144, 2600 * 0.3048}}));
  EXPECT_EQ(r->models, (std::vector<DragModel>{DragModel::G7}));

  // --data wins over the legacy options.
  c.distance1 = 50;
  c.drop1 = -1;
  c.distance2 = 150;
  c.drop2 = 3;
  // The first pair is still the --data one at 100 yd, not the legacy 50.
  r = gather_bc_estimation_inputs(c, UnitSystem::Imperial, diagnostics);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->drops.size(), 2u);
  EXPECT_EQ(r->drops[0].first, 100 * 0.9144);

  // Without it, all four legacy options make two pairs; metric drops are
  // metres and stay as given.
  c.data.reset();
  c.velocity_data.reset();
  // Metric legacy pairs pass through as given: 50 m / −1 m and 150 m / 3 m.
  r = gather_bc_estimation_inputs(c, UnitSystem::Metric, diagnostics);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->drops, (std::vector<DataPair>{{50, -1}, {150, 3}}));
  EXPECT_TRUE(r->velocities.empty());

  // Three of the four are no data at all.
  c.drop2.reset();
  // With only three legacy options and no velocity data there is nothing to fit, and nothing is
  // logged.
  r = gather_bc_estimation_inputs(c, UnitSystem::Metric, diagnostics);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(message_of(r.error()),
            "No data provided. Supply drop data (--data \"d,drop;...\" or --distance1/--drop1/--distance2/--drop2) "
            "and/or velocity data (--velocity-data \"d,vel;...\").");
  EXPECT_EQ(diagnostics.text(), "");
}

TEST(GatherBcEstimationInputs, ErrorsComeInTheOrderOfTheSteps) {
  struct Case {
    std::optional<std::string> data;
    std::optional<std::string> velocity_data;
    std::optional<double> drop1;
    std::string drag_model;
    const char* message;
  };
  const std::string bad_model = "g8";
  // The order is --data, then --velocity-data, then the no-data check, then the drag model. "100,"
  // fails on its empty value before "x,1" is read, and a bad model shows only once every earlier
  // step has passed.
  const Case cases[] = {
      {"100,", "x,1", std::nullopt, bad_model, "Invalid value ''."},
      {"100,1", "x,1", std::nullopt, bad_model, "Invalid distance 'x'."},
      {std::nullopt, std::nullopt, std::nullopt, bad_model,
       "No data provided. Supply drop data (--data \"d,drop;...\" or --distance1/--drop1/--distance2/--drop2) "
       "and/or velocity data (--velocity-data \"d,vel;...\")."},
      {std::nullopt, "100,2600", std::nullopt, bad_model, "Unknown --drag-model 'g8'; use g1, g7, or both."},
      // The legacy drops are numbers the parser already read: only the
      // non-finite ones are refused, before the velocity data is read.
      {std::nullopt, "x,1", std::numeric_limits<double>::quiet_NaN(), "both",
       "Invalid --drop1 'NaN': data values must be finite numbers."},
      {std::nullopt, std::nullopt, -std::numeric_limits<double>::infinity(), "both",
       "Invalid --drop1 '-inf': data values must be finite numbers."},
  };
  for (const Case& k : cases) {
    commands::EstimateBC c = bullet();
    c.data = k.data;
    c.velocity_data = k.velocity_data;
    // All four legacy options are set only in the cases that give a drop1.
    if (k.drop1) {
      c.distance1 = 100;
      c.drop1 = k.drop1;
      c.distance2 = 200;
      c.drop2 = 4;
    }
    c.drag_model = k.drag_model;
    CapturedDiagnostics diagnostics;
    auto r = gather_bc_estimation_inputs(c, UnitSystem::Imperial, diagnostics);
    ASSERT_FALSE(r.ok()) << k.message;
    EXPECT_EQ(message_of(r.error()), k.message);
    // A refusal leaves the diagnostics empty.
    EXPECT_EQ(diagnostics.text(), "");
  }
}

TEST(ZeroedDropWarning, NamesTheDropNearestZeroUnlessAZeroRangeIsGiven) {
  const std::string imperial_warning =
      "Warning: your drop data looks zeroed near 100 yd (a point has ~0 drop), but --zero-range was not given.\n"
      "         Dope-card drops are below line of sight; pass --zero-range 100 for an accurate BC. Without it, "
      "drop is treated as bore-referenced (flat fire).\n";
  struct Case {
    UnitSystem units;
    const char* data;
    std::optional<double> zero_range;
    std::string warning;
  };
  // The cases warn only when one drop is within 0.05 m of zero, another is beyond 0.25 m in size,
  // and no zero range is given. The metric case shows the size check ignores sign (−0.4 m), and
  // that 91.7 m is printed as 92.
  const Case cases[] = {
      // 0 in is below 0.05 m and 12 in (0.3048 m) above 0.25 m.
      {UnitSystem::Imperial, "100,0;300,12", std::nullopt, imperial_warning},
      {UnitSystem::Imperial, "100,0;300,12", 100.0, ""},
      // The point nearest zero is named, not the first small one.
      {UnitSystem::Imperial, "50,-1.5;100,0.2;300,12", std::nullopt,
       "Warning: your drop data looks zeroed near 100 yd (a point has ~0 drop), but --zero-range was not given.\n"
       "         Dope-card drops are below line of sight; pass --zero-range 100 for an accurate BC. Without it, "
       "drop is treated as bore-referenced (flat fire).\n"},
      // Nothing large beside it (9.8 in is 0.249 m), or nothing small.
      {UnitSystem::Imperial, "100,0;300,9.8", std::nullopt, ""},
      {UnitSystem::Imperial, "100,2;300,12", std::nullopt, ""},
      {UnitSystem::Metric, "91.7,0.01;300,-0.4", std::nullopt,
       "Warning: your drop data looks zeroed near 92 m (a point has ~0 drop), but --zero-range was not given.\n"
       "         Dope-card drops are below line of sight; pass --zero-range 92 for an accurate BC. Without it, "
       "drop is treated as bore-referenced (flat fire).\n"},
  };
  for (const Case& k : cases) {
    commands::EstimateBC c = bullet();
    c.data = k.data;
    c.zero_range = k.zero_range;
    CapturedDiagnostics diagnostics;
    auto r = gather_bc_estimation_inputs(c, k.units, diagnostics);
    // Each case must succeed, since the warning is only advice.
    ASSERT_TRUE(r.ok()) << k.data;
    EXPECT_EQ(diagnostics.text(), k.warning) << k.data;
  }
}

}  // namespace
}  // namespace marvane
