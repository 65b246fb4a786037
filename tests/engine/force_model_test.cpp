/*
 * Checks the acceleration that TrajectorySolver::calculate_acceleration returns for one step, and
 * the force_model helpers behind it. Most tests build a solver through make_solver, fly 800 m/s
 * along x, and compare one component either with a value rebuilt by hand or with a second solver
 * whose inputs should give the same force. expected_drag_x rebuilds the G1 drag with the standard
 * lapse rate, so the height and BC cases can be checked to a relative 1e-12. The remaining tests
 * call the helpers directly: shear factors, BC clusters, bullet-name factors, the custom-table
 * denominator, and the drag lookup, which must match DragTable::interpolate bit for bit.
 */
#include "engine/force_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/atmosphere.hpp"
#include "engine/drag.hpp"
#include "engine/trajectory_solver.hpp"

namespace marvane {
namespace {

// Standard gravity in m/s². It is compared exactly against the y component, so the solver must use
// this same value.
constexpr double kG = 9.80665;
// Air passed to calculate_acceleration. The weather-zone test builds the third field as density
// over 1.225 kg/m³, so 1.0 here means standard sea-level density.
const AirState kSeaLevel{15.0, 1013.25, 1.0};
// With calm wind this is also the airspeed, about Mach 2.35 at 15 °C.
const Vec3 kMuzzle{800.0, 0.0, 0.0};
const Vec3 kCalm{};

// The station matches kSeaLevel's 15 °C and 1013.25, so height is the only thing that moves the
// air away from kSeaLevel.
TrajectorySolver make_solver(BallisticInputs in = {}, double altitude = 0.0) {
  return TrajectorySolver(std::move(in), 0.0, 0.0, StationConditions{15.0, 1013.25, 50.0, altitude});
}

// Drag deceleration of the G1 convention for a flight along x at `speed`
// through air `dh` metres above the station (first standard layer).
double expected_drag_x(double speed, double dh, double bc) {
  const double t_station = 15.0 + 273.15;
  const double t_local = (15.0 + dh * -0.0065) + 273.15;
  // Barometric pressure ratio p_local/p_station. The exponent -g/(L·R), with L = -0.0065 K/m and R
  // = 287.0531, comes to about 5.256.
  const double q = std::pow(t_local / t_station, -kG / (-0.0065 * 287.0531));
  // Ideal-gas density ratio, (p_local/p_station)·(T_station/T_local). The 1013.25 cancels, and at
  // dh = 0 the ratio is exactly 1.
  const double ratio = (t_station * (1013.25 * q)) / (1013.25 * t_local);
  // 401.874 is γ·R for air, so this divides by the speed of sound: at 288.15 K that is about 340.3
  // m/s, giving Mach 2.35 at 800 m/s.
  const double mach = speed / std::sqrt(t_local * 401.874);
  const double cd = drag::G1_DRAG_TABLE().interpolate(mach);
  const double v_fps = speed * 3.28084;
  // Drag in ft/s² from speed in ft/s, coefficient and BC, then turned into m/s² pointing against
  // the flight. At 2624.67 ft/s and BC 0.5 the factor before cd is about 876 m/s².
  return ratio * (v_fps * v_fps * cd * 2.08551e-4) / bc * -0.3048;
}

// The first check holds only if the default inputs carry a BC of 0.5.
TEST(ForceModel, SeaLevelShotDragsAlongTheFlightOnly) {
  const TrajectorySolver solver = make_solver();
  const Vec3 a = solver.calculate_acceleration({}, kMuzzle, kCalm, kSeaLevel);
  EXPECT_NEAR(a.x, expected_drag_x(800.0, 0.0, 0.5), 1e-12 * std::fabs(a.x));
  EXPECT_EQ(a.y, -kG);
  EXPECT_EQ(a.z, 0.0);
  // About 484 m/s² for this bullet at Mach 2.35.
  EXPECT_NEAR(a.x, -484.0, 1.0);
}

// Density is looked up at station altitude plus the bullet's y, rounded to whole metres: 0.4 joins
// 0, and 0.6 uses the air at 1 m.
TEST(ForceModel, AirAtTheBulletsRoundedHeight) {
  const TrajectorySolver solver = make_solver();
  auto drag_at = [&](const TrajectorySolver& s, double y) {
    return s.calculate_acceleration({0.0, y, 0.0}, kMuzzle, kCalm, kSeaLevel).x;
  };
  const double at_zero = drag_at(solver, 0.0);
  EXPECT_EQ(drag_at(solver, 0.4), at_zero);   // rounds to the station height
  EXPECT_EQ(drag_at(solver, 0.6), drag_at(solver, 1.0));
  EXPECT_NE(drag_at(solver, 0.6), at_zero);
  EXPECT_NEAR(drag_at(solver, 0.6), expected_drag_x(800.0, 1.0, 0.5), 1e-12 * std::fabs(at_zero));
  // Heights below the station go through the same layer formula.
  EXPECT_NEAR(drag_at(solver, -30.0), expected_drag_x(800.0, -30.0, 0.5),
              1e-12 * std::fabs(at_zero));

  // A station at 500.5 m: height 0 rounds to 501 m, half a metre up.
  const TrajectorySolver high = make_solver({}, 500.5);
  // Half rounds up, and the layer is measured from the station altitude, so only the 0.5 m
  // difference enters.
  EXPECT_NEAR(drag_at(high, 0.0), expected_drag_x(800.0, 0.5, 0.5), 1e-12 * std::fabs(at_zero));
}

// Passing a wind equal to the velocity leaves zero airspeed. Drag, Coriolis and Magnus then all
// give nothing, although two of them are on, and gravity splits by the 0.3 rad angle into sin
// along x and cos along y.
TEST(ForceModel, StillAirGivesGravityOnTheSlopeAlone) {
  BallisticInputs in;
  in.shooting_angle = 0.3;
  in.enable_coriolis = true;
  in.latitude = 45.0;
  in.enable_magnus = true;
  const TrajectorySolver solver = make_solver(in);
  const Vec3 wind{5.0, 1.0, -2.0};
  const Vec3 a = solver.calculate_acceleration({10.0, 2.0, 0.0}, wind, wind, kSeaLevel);
  EXPECT_EQ(a.x, -kG * std::sin(0.3));
  EXPECT_EQ(a.y, -kG * std::cos(0.3));
  EXPECT_EQ(a.z, 0.0);
}

TEST(ForceModel, WindBandsBeatShearWhichBeatsThePlainWind) {
  const Vec3 crosswind{0.0, 0.0, -10.0};  // 10 m/s from the right
  const TrajectorySolver plain = make_solver();
  auto accel = [](const TrajectorySolver& s, const Vec3& pos, const Vec3& wind) {
    return s.calculate_acceleration(pos, kMuzzle, wind, kSeaLevel);
  };

  // One band of 36 km/h from the right out to 300 m.
  BallisticInputs sheared;
  sheared.enable_wind_shear = true;
  sheared.wind_shear_model = WindShearModel::PowerLaw;
  TrajectorySolver banded = make_solver(sheared);
  // Each segment gives a speed in km/h, a direction, and the distance where it ends. 36 km/h is 10
  // m/s, and a direction of 90 puts all of it on z.
  banded.wind_segments = WindSegmentState::from_segments({{36.0, 90.0, 300.0}});
  const Vec3 band_wind = banded.wind_segments->vectors[0];
  EXPECT_NEAR(band_wind.z, -10.0, 1e-12);

  // Inside the band its wind applies, whatever the plain wind and the shear.
  const Vec3 in_band = accel(banded, {299.0, 98.5, 0.0}, Vec3{0.0, 0.0, 7.0});
  const Vec3 expected_band = accel(plain, {299.0, 98.5, 0.0}, band_wind);
  EXPECT_EQ(in_band.x, expected_band.x);
  EXPECT_EQ(in_band.z, expected_band.z);
  EXPECT_LT(in_band.z, 0.0);  // a wind from the right pushes to the left
  // From the band's end on, and for a position that is not a number, calm.
  const Vec3 calm = accel(plain, {300.0, 98.5, 0.0}, kCalm);
  // 300 is the band's end and already counts as outside. Past the last band the wind is zero
  // rather than the plain crosswind.
  for (const double x : {300.0, 1000.0}) {
    const Vec3 beyond = accel(banded, {x, 98.5, 0.0}, crosswind);
    EXPECT_EQ(beyond.x, calm.x);
    EXPECT_EQ(beyond.z, 0.0);
  }
  // A NaN downrange distance matches no band.
  EXPECT_EQ(accel(banded, {std::nan(""), 98.5, 0.0}, crosswind).z, 0.0);

  // Without bands the shear scales the plain wind: 10^(1/7) at 100 m of h.
  TrajectorySolver shear_only = make_solver(sheared);
  // At the same height with no bands, the -10 m/s crosswind becomes about -13.89 m/s.
  const Vec3 scaled = accel(shear_only, {50.0, 98.5, 0.0}, crosswind);
  const Vec3 expected_scaled =
      accel(plain, {50.0, 98.5, 0.0}, std::pow(10.0, 0.14285714285714285) * crosswind);
  EXPECT_EQ(scaled.z, expected_scaled.z);
  // Without bands or shear the plain wind argument applies as given.
  const Vec3 plain_wind = accel(plain, {50.0, 98.5, 0.0}, crosswind);
  // The plain solver has shear off, so its crosswind differs from the scaled one.
  EXPECT_NE(plain_wind.z, scaled.z);
  EXPECT_LT(plain_wind.z, 0.0);
}

TEST(ForceModel, WindShearFactors) {
  using force_model::wind_shear_factor;
  // These expectations treat each argument as 1.5 m below the height used: 8.5 lands on the 10 m
  // reference height, giving factor 1.
  EXPECT_NEAR(wind_shear_factor(WindShearModel::Logarithmic, 8.5), 1.0, 1e-12);
  // At 100 m with roughness 0.03 this is 8.112/5.809, about 1.396, and the power law gives
  // (100/10)^(1/7).
  EXPECT_NEAR(wind_shear_factor(WindShearModel::Logarithmic, 98.5),
              std::log(100.0 / 0.03) / 5.809142990314028, 1e-12);
  EXPECT_NEAR(wind_shear_factor(WindShearModel::PowerLaw, 98.5), 1.3894954943731375, 1e-12);
  for (const WindShearModel flat :
       {WindShearModel::None, WindShearModel::EkmanSpiral, WindShearModel::CustomLayers}) {
    // These models return exactly 1 at any height. The cast prints the enum if a check fails.
    EXPECT_EQ(wind_shear_factor(flat, 500.0), 1.0) << static_cast<int>(flat);
  }
  // Below 10 m of height no profile weakens the wind; NaN heights count as 1.
  for (const WindShearModel model : {WindShearModel::Logarithmic, WindShearModel::PowerLaw}) {
    EXPECT_EQ(wind_shear_factor(model, 0.0), 1.0);
    EXPECT_EQ(wind_shear_factor(model, -50.0), 1.0);
    EXPECT_EQ(wind_shear_factor(model, std::nan("")), 1.0);
  }
}

TEST(ForceModel, BcBandsLowerBoundInclusiveUpperExclusive) {
  // About 2624.67 ft/s. The bands are written in ft/s and chosen by this airspeed.
  const double v_fps = 800.0 * 3.28084;
  auto drag_x = [&](double bc_value, std::optional<std::vector<BcSegment>> bands) {
    BallisticInputs in;
    in.bc_value = bc_value;
    in.bc_segments = std::move(bands);
    return make_solver(in).calculate_acceleration({}, kMuzzle, kCalm, kSeaLevel).x;
  };
  const double with_04 = drag_x(0.4, std::nullopt);
  const double with_05 = drag_x(0.5, std::nullopt);
  // The lower bound includes the speed and the upper bound excludes it, so only the second band
  // holds, setting 0.4.
  EXPECT_EQ(drag_x(0.5, std::vector<BcSegment>{{2000, v_fps, 0.2}, {v_fps, 4000, 0.4}}), with_04);
  // When no band holds, or the list is empty, bc_value applies.
  EXPECT_EQ(drag_x(0.5, std::vector<BcSegment>{{2000, v_fps, 0.2}}), with_05);
  EXPECT_EQ(drag_x(0.5, std::vector<BcSegment>{}), with_05);
  // The first holding band wins.
  EXPECT_EQ(drag_x(0.5, std::vector<BcSegment>{{0, 4000, 0.4}, {0, 4000, 0.2}}), with_04);
  // A zero BC is floored, not divided by.
  EXPECT_TRUE(std::isfinite(drag_x(0.0, std::nullopt)));
}

TEST(ForceModel, ClusterChoiceAndFactors) {
  using force_model::bc_cluster;
  using force_model::cluster_bc_factor;
  EXPECT_EQ(bc_cluster(0.338, 300.0, 0.6), 0);
  EXPECT_EQ(bc_cluster(0.375, 405.0, 0.05), 3);
  EXPECT_EQ(bc_cluster(0.375, 405.0, 0.9), 3);
  // BC/SD here is about 1.60, well above the 1.1 limit.
  EXPECT_EQ(bc_cluster(0.224, 55.0, 0.25), 2);
  // 0.224 in, 55 gr: SD 0.1566; BC 0.15 is low (ratio < 1.1) and below 0.2.
  EXPECT_EQ(bc_cluster(0.224, 55.0, 0.15), 1);
  EXPECT_EQ(bc_cluster(0.308, 100.0, 0.19), 0);  // BC/SD 1.26: not low
  EXPECT_EQ(bc_cluster(0.0, 50.0, 0.1), 2);      // no diameter: never low

  struct Case {
    int cluster;
    double v;
    double factor;
  };
  // Cluster 1's factor follows the speed in ft/s: 1.27 at 500, 1.4 at 1000, 0.925 at 2750, and a
  // flat 0.9 from 3500 up. A negative speed gives 1.14.
  const Case cases[] = {
      {1, 2750.0, 0.925}, {1, 3500.0, 0.9},  {1, 9000.0, 0.9}, {1, 500.0, 1.27},
      {1, 1000.0, 1.4},   {1, -1.0, 1.14},   {0, 1100.0, 1.04}, {2, 1500.0, 0.985},
      {3, 0.0, 0.94},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(cluster_bc_factor(c.cluster, c.v), c.factor, 1e-12) << c.cluster << " " << c.v;
  }
  // A NaN speed gets exactly the same 1.14 as a negative one.
  EXPECT_EQ(cluster_bc_factor(1, std::nan("")), 1.14);

  // The solver's switch scales the BC in use: the default bullet is
  // cluster 0, factor 1.01 around 2600 ft/s.
  BallisticInputs in;
  in.use_cluster_bc = true;
  // Turning the switch on must equal a plain BC of 0.505, so the factor scales the BC, which
  // divides the drag.
  const double clustered = make_solver(in).calculate_acceleration({}, kMuzzle, kCalm, kSeaLevel).x;
  in.use_cluster_bc = false;
  in.bc_value = 0.5 * 1.01;
  const double scaled = make_solver(in).calculate_acceleration({}, kMuzzle, kCalm, kSeaLevel).x;
  EXPECT_NEAR(clustered, scaled, 1e-12 * std::fabs(scaled));
}

TEST(ForceModel, CoriolisDeflectsToTheRightAtTheNorthPole) {
  // Earth's rotation in rad/s. 2·ω·800 ≈ 0.1167 m/s² is the full Coriolis term at this speed.
  const double omega = 7.2921159e-5;
  auto accel = [](std::optional<double> latitude, double bearing) {
    BallisticInputs in;
    in.enable_coriolis = true;
    // Latitude is given in degrees and bearing in radians, as the 90.0 and π/2 below show.
    in.latitude = latitude;
    in.shot_direction = bearing;
    return make_solver(in).calculate_acceleration({}, kMuzzle, kCalm, kSeaLevel);
  };
  const Vec3 off = make_solver().calculate_acceleration({}, kMuzzle, kCalm, kSeaLevel);

  const Vec3 pole = accel(90.0, 0.0);
  // At the pole the axis is vertical, so -2ω×v for flight along x lies wholly on +z, which this
  // test calls right.
  EXPECT_NEAR(pole.z - off.z, 2.0 * omega * 800.0, 1e-15);
  EXPECT_NEAR(pole.x, off.x, 1e-15);
  EXPECT_NEAR(pole.y, off.y, 1e-15);

  // At the equator, shooting north, the earth's axis is along the flight.
  const Vec3 equator = accel(0.0, 0.0);
  // The axis is parallel to the velocity, so the cross product is zero, checked exactly.
  EXPECT_EQ(equator.x, off.x);
  EXPECT_EQ(equator.y, off.y);
  EXPECT_EQ(equator.z, off.z);
  // Shooting east at the equator lifts the bullet (Eötvös effect).
  EXPECT_NEAR(accel(0.0, std::numbers::pi / 2).y - off.y, 2.0 * omega * 800.0, 1e-12);
  // No latitude: no Coriolis term at all.
  const Vec3 none = accel(std::nullopt, 0.0);
  EXPECT_EQ(none.z, off.z);
}

TEST(ForceModel, MagnusOnlyWithoutSpinDrift) {
  auto accel = [](bool magnus, bool spin_drift, bool right, const Vec3& velocity) {
    BallisticInputs in;
    in.enable_magnus = magnus;
    in.enable_spin_drift = spin_drift;
    in.twist_right = right;
    return make_solver(in).calculate_acceleration({}, velocity, kCalm, kSeaLevel);
  };
  const Vec3 off = accel(false, false, true, kMuzzle);
  const Vec3 right = accel(true, false, true, kMuzzle);
  const Vec3 left = accel(true, false, false, kMuzzle);
  // Right twist pushes toward +z, left twist exactly the opposite, and only z changes.
  EXPECT_GT(right.z, 0.0);
  EXPECT_LT(right.z, 1e-2);  // a small side force
  EXPECT_EQ(left.z, -right.z);
  EXPECT_EQ(right.x, off.x);
  EXPECT_EQ(right.y, off.y);

  const Vec3 with_drift = accel(true, true, true, kMuzzle);
  // With spin drift on, no Magnus force is added.
  EXPECT_EQ(with_drift.z, off.z);
  // Straight up there is no horizontal axis for the force.
  const Vec3 up{0.0, 800.0, 0.0};
  EXPECT_EQ(accel(true, false, true, up).z, accel(false, false, true, up).z);
  EXPECT_EQ(accel(true, false, true, up).x, accel(false, false, true, up).x);
}

TEST(ForceModel, ModelNameDragFactors) {
  using force_model::bullet_model_drag_factor;
  struct Case {
    DragModel model;
    const char* name;
    double factor;
  };
  const Case cases[] = {
      {DragModel::G1, "Sierra MatchKing", 0.9}, {DragModel::G1, "berger hybrid", 0.9},
      {DragModel::G1, "Hornady ELD-X", 0.85},   {DragModel::G1, "fmj", 1.1},
      {DragModel::G1, "Hunting SP", 1.05},      {DragModel::G1, "round nose", 1.0},
      {DragModel::G7, "Scenar", 0.95},          {DragModel::G7, "vld", 0.9},
      {DragModel::G7, "Hybrid", 0.9},           {DragModel::G7, "FMJ", 1.15},
      {DragModel::G7, "ELD", 1.05},             {DragModel::G6, "match", 1.0},
  };
  for (const auto& c : cases) {
    // The factor depends on words in the bullet name and on the drag model. Names without a listed
    // word, and the G6 case, give 1.0.
    EXPECT_EQ(bullet_model_drag_factor(c.model, c.name), c.factor) << c.name;
  }

  BallisticInputs in;
  in.bullet_model = "SMK";
  const double plain = make_solver(in).calculate_acceleration({}, kMuzzle, kCalm, kSeaLevel).x;
  in.use_bullet_model_drag_factor = true;
  const double factored = make_solver(in).calculate_acceleration({}, kMuzzle, kCalm, kSeaLevel).x;
  // With the switch on, the default model's drag is multiplied by SMK's factor of 0.9.
  EXPECT_NEAR(factored, 0.9 * plain, 1e-12 * std::fabs(plain));
}

TEST(ForceModel, CustomTableUsesTheSectionalDensity) {
  BallisticInputs in;
  // A one-point table gives 0.3 at every Mach, 2.35 included.
  in.custom_drag_table = DragTable{{0.0}, {0.3}};
  in.use_bullet_model_drag_factor = true;  // not applied to a custom table
  in.bullet_model = "FMJ";
  const TrajectorySolver solver = make_solver(in);
  const Vec3 a = solver.calculate_acceleration({}, kMuzzle, kCalm, kSeaLevel);
  const double sd = (solver.inputs.bullet_mass_grains / 7000.0) /
                    (solver.inputs.bullet_diameter_inches * solver.inputs.bullet_diameter_inches);
  const double v_fps = 800.0 * 3.28084;
  // With a custom table, the sectional density in lb/in² takes the BC's place and FMJ's 1.1 factor
  // is left out. Sea-level air adds no density ratio.
  EXPECT_NEAR(a.x, (v_fps * v_fps * 0.3 * 2.08551e-4) / sd * -0.3048, 1e-9);

  // Caches of zero fall back to the SI fields.
  BallisticInputs no_cache;
  no_cache.bullet_mass_grains = 0.0;
  no_cache.bullet_diameter_inches = -1.0;
  // Zero grains or a negative diameter sends the helper to bullet_mass and bullet_diameter, whose
  // defaults give the same sectional density.
  EXPECT_NEAR(force_model::custom_drag_denominator(no_cache, 0.5), sd, 1e-12);
}

TEST(ForceModel, WeatherZonesReplaceTheStationAir) {
  TrajectorySolver zoned = make_solver();
  // Each zone holds temperature, pressure, humidity and the distance where it ends. 50 m falls in
  // the first zone; 100 m is already in the second.
  zoned.weather_zones = std::vector<WeatherZone>{{30.0, 900.0, 0.0, 100.0}, {0.0, 1000.0, 80.0, 200.0}};
  const TrajectorySolver plain = make_solver();
  auto drag_x = [](const TrajectorySolver& s, double x, const AirState& air) {
    return s.calculate_acceleration({x, 0.0, 0.0}, kMuzzle, kCalm, air).x;
  };
  // The zone's air replaces the AirState argument entirely, with density from the CIPM formula
  // over 1.225.
  const AirState hot{30.0, 900.0, atmosphere::cipm_air_density(30.0, 900.0, 0.0) / 1.225};
  const AirState cold{0.0, 1000.0, atmosphere::cipm_air_density(0.0, 1000.0, 80.0) / 1.225};
  EXPECT_EQ(drag_x(zoned, 50.0, kSeaLevel), drag_x(plain, 50.0, hot));
  EXPECT_EQ(drag_x(zoned, 100.0, kSeaLevel), drag_x(plain, 100.0, cold));
  EXPECT_EQ(drag_x(zoned, 500.0, kSeaLevel), drag_x(plain, 500.0, cold));  // beyond: the last
  // A NaN distance takes the first zone.
  EXPECT_EQ(drag_x(zoned, std::nan(""), kSeaLevel), drag_x(plain, 0.0, hot));

  TrajectorySolver empty = make_solver();
  empty.weather_zones = std::vector<WeatherZone>{};
  const AirState dry{15.0, 1013.25, atmosphere::cipm_air_density(15.0, 1013.25, 0.0) / 1.225};
  // An empty list still replaces kSeaLevel's ratio of 1, using the station's temperature and
  // pressure with zero humidity.
  EXPECT_EQ(drag_x(empty, 50.0, kSeaLevel), drag_x(plain, 50.0, dry));
}

TEST(ForceModel, DragLookupFromTheLastIntervalMatchesTheTable) {
  // Sweeps up and down, with jumps, and onto the table's own Mach numbers:
  // every value must be the table's interpolation, bit for bit.
  const DragTable zigzag{{0.0, 0.5, 0.4, 1.0, 2.0}, {0.2, 0.3, 0.25, 0.5, 0.4}};
  // Two equal Mach numbers with different coefficients check that the lookup lands on the same
  // side of the step as interpolate.
  const DragTable duplicate{{0.0, 0.5, 0.5, 1.0, 2.0}, {0.2, 0.3, 0.35, 0.5, 0.4}};
  std::vector<BallisticInputs> shots;
  for (const DragModel model : {DragModel::G1, DragModel::G7, DragModel::G6, DragModel::G8}) {
    // One default shot per built-in drag model, then one per custom table.
    shots.emplace_back().drag_model = model;
  }
  for (const DragTable* custom : {&zigzag, &duplicate, &drag::G7_DRAG_TABLE()}) {
    shots.emplace_back().custom_drag_table = *custom;
  }
  for (const BallisticInputs& shot : shots) {
    const TrajectorySolver solver = make_solver(shot);
    // The context fixes which table drag_coefficient reads; per the test name, its lookup starts
    // from the last interval used, so lookup order matters.
    const force_model::ForceContext ctx = force_model::make_force_context(solver, kSeaLevel);
    const DragTable* table = ctx.drag_table;
    std::vector<double> machs;
    // Rising by 0.001 from 0 to 6.0.
    for (int i = 0; i <= 6000; ++i) machs.push_back(i * 0.001);
    // Falling by 0.007 from 6.0 to -0.097, below the table's start.
    for (int i = 6000; i >= -100; i -= 7) machs.push_back(i * 0.001);
    for (const double m : table->mach_values) machs.push_back(m);
    // Jumps far apart, then a NaN, then back to 1.0.
    machs.insert(machs.end(), {4.9, 0.01, 3.3, 3.31, 0.7, std::nan(""), 1.0});
    for (const double mach : machs) {
      const double expected = table->interpolate(mach);
      const double actual = force_model::drag_coefficient(ctx, mach);
      // NaN never equals itself, so it is checked with isnan. Every other value must match
      // exactly, and ASSERT stops at the first mismatch.
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual));
      } else {
        ASSERT_EQ(actual, expected) << "Mach " << mach;
      }
    }
  }
}

}  // namespace
}  // namespace marvane
