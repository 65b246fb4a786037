// `marvane estimate-bc` run as a program: it finds again the BC the engine
// flew with, warns about zeroed drops, refuses bad data texts and answers
// PDF output after the fits.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/number_text.hpp"
#include "common/units.hpp"
#include "engine/trajectory_solver.hpp"
#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

const std::vector<std::string> kBullet = {"estimate-bc", "-v", "2800", "-m", "168", "-d", "0.308"};

// What a shooter would measure of a 168 gr .308 G1 0.45 bullet leaving
// level at 2800 fps in standard air, every 100 yd out to 600 yd, as the
// engine flies it: drops below the bore (in) and speeds (fps) as data texts
// in the run's units (metric: metres and m/s).
struct Measurements {
  std::string drops;
  std::string velocities;
};

Measurements g1_045_measurements(bool metric) {
  BallisticInputs shot;
  shot.bc_value = 0.45;
  shot.drag_model = DragModel::G1;
  shot.muzzle_velocity = 2800 * units::kMetresPerFoot;
  shot.bullet_mass = 168 * units::kKgPerGrain;
  shot.bullet_diameter = 0.308 * units::kMetresPerInch;
  TrajectorySolver solver(shot, 0.0, 0.0, StationConditions{15.0, 1013.25, 50.0, 0.0});
  solver.max_range = 700 * units::kMetresPerYard;
  auto flight = solver.solve();
  EXPECT_TRUE(flight.ok());
  const std::vector<TrajectoryPoint>& points = flight->points;

  Measurements m;
  std::size_t k = 1;
  for (int yards = 100; yards <= 600; yards += 100) {
    const double x = yards * units::kMetresPerYard;
    while (k + 1 < points.size() && points[k].position.x < x) ++k;
    const TrajectoryPoint& a = points[k - 1];
    const TrajectoryPoint& b = points[k];
    const double f = (x - a.position.x) / (b.position.x - a.position.x);
    const double drop = -(a.position.y + (b.position.y - a.position.y) * f);
    const double speed = a.velocity + (b.velocity - a.velocity) * f;
    const std::string distance = metric ? format_number(x) : std::to_string(yards);
    m.drops += distance + "," + format_number(metric ? drop : drop / units::kMetresPerInch) + ";";
    m.velocities += distance + "," + format_number(metric ? speed : speed / units::kMetresPerFoot) + ";";
  }
  return m;
}

TEST(EstimateBcE2e, FindsTheBcTheEngineFlewFromDropsOrVelocities) {
  const Measurements imperial = g1_045_measurements(false);
  const Measurements metric = g1_045_measurements(true);
  struct Case {
    std::vector<std::string> args;
    const char* basis;
  };
  const std::vector<Case> cases = {
      {with(kBullet, {"--data", imperial.drops}), "drop"},
      {with(kBullet, {"--velocity-data", imperial.velocities}), "velocity"},
      {{"-u", "metric", "estimate-bc", "-v", "853.44", "-m", "10.886", "-d", "7.8232", "--data", metric.drops},
       "drop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult r = run(with(c.args, {"--drag-model", "both", "-o", "json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["variants"].size(), 2u);
    const nlohmann::json& g1 = j["variants"][0];
    const nlohmann::json& g7 = j["variants"][1];
    EXPECT_EQ(g1["drag_model"], "G1");
    EXPECT_EQ(g1["fit_basis"], c.basis);
    EXPECT_NEAR(g1["estimated_bc"].get<double>(), 0.45, 0.005);
    EXPECT_EQ(g1["reliable"], true);
    EXPECT_EQ(g1["n_points"], 6);
    // The G7 fit of the same flight is reported too, inside its own range.
    EXPECT_EQ(g7["drag_model"], "G7");
    EXPECT_EQ(g7["fit_basis"], c.basis);
    EXPECT_GT(g7["estimated_bc"].get<double>(), 0.1);
    EXPECT_LT(g7["estimated_bc"].get<double>(), 0.4);
  }
}

TEST(EstimateBcE2e, BothDataKindsGiveFourFitsInOrder) {
  const Measurements m = g1_045_measurements(false);
  const RunResult r = run(with(kBullet, {"--data", m.drops, "--velocity-data", m.velocities, "-o", "csv"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 5u) << r.out;
  EXPECT_EQ(rows[0], "drag_model,fit_basis,estimated_bc,fit_rms,fit_rms_unit,n_points,reliable");
  const char* const starts[] = {"G1,drop,0.45", "G1,velocity,0.45", "G7,drop,", "G7,velocity,"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i + 1].rfind(starts[i], 0), 0u) << rows[i + 1];
  EXPECT_NE(rows[1].find(",in,6,true"), std::string::npos);
  EXPECT_NE(rows[2].find(",fps,6,true"), std::string::npos);

  // The table shows the same fits.
  const RunResult table = run(with(kBullet, {"--data", m.drops, "--velocity-data", m.velocities}));
  ASSERT_EQ(table.status, 0) << table.err;
  const std::vector<std::string> shown = lines(table.out);
  ASSERT_EQ(shown.size(), 7u) << table.out;
  EXPECT_EQ(shown[0], "BC Estimation");
  EXPECT_EQ(shown[3].substr(0, 29), "  G1     drop (6 pts)        ");
  EXPECT_EQ(shown[6].substr(0, 29), "  G7     velocity (6 pts)    ");
}

TEST(EstimateBcE2e, ThousandsOfPairsAreFitted) {
  // As many pairs as one command-line word holds (128 KiB on Linux): each
  // is read and scored, nothing is set aside for a count ahead.
  std::string data;
  for (int i = 0; i < 8000; ++i) data += std::to_string(100 + i / 16) + "," + std::to_string(2 + i / 400) + ";";
  ASSERT_LT(data.size(), 128u * 1024u);
  const RunResult r = run(with(kBullet, {"--data", data, "--drag-model", "g1", "-o", "csv"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_NE(rows[1].find(",in,8000,"), std::string::npos) << rows[1];
}

TEST(EstimateBcE2e, ZeroedDropsWarnUnlessTheZeroRangeIsGiven) {
  const RunResult bare = run(with(kBullet, {"--data", "100,0;300,12", "-o", "csv"}));
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.err,
            "Warning: your drop data looks zeroed near 100 yd (a point has ~0 drop), but --zero-range was not "
            "given.\n"
            "         Dope-card drops are below line of sight; pass --zero-range 100 for an accurate BC. Without "
            "it, drop is treated as bore-referenced (flat fire).\n");

  const RunResult zeroed = run(with(kBullet, {"--data", "100,0;300,12", "--zero-range", "100", "-o", "csv"}));
  EXPECT_EQ(zeroed.status, 0) << zeroed.err;
  EXPECT_EQ(zeroed.err, "");
  EXPECT_EQ(lines(zeroed.out).size(), 3u) << zeroed.out;
}

TEST(EstimateBcE2e, BadInputsEndWithOneErrorLine) {
  struct Case {
    std::vector<std::string> more;
    const char* err;
  };
  const std::vector<Case> cases = {
      {{"--data", "100,"}, "Error: \"Invalid value ''.\"\n"},
      {{"--data", "100,2,3"}, "Error: \"Malformed data pair '100,2,3': expected \\\"distance,value\\\".\"\n"},
      {{"--data", "100,2", "--drag-model", "g8"}, "Error: \"Unknown --drag-model 'g8'; use g1, g7, or both.\"\n"},
      {{"--data", "100,2;300,NaN"}, "Error: \"Invalid value 'NaN': data values must be finite numbers.\"\n"},
      {{"--velocity-data", "inf,2000"}, "Error: \"Invalid distance 'inf': data values must be finite numbers.\"\n"},
      {{"--distance1", "100", "--drop1", "nan", "--distance2", "300", "--drop2", "12"},
       "Error: \"Invalid --drop1 'NaN': data values must be finite numbers.\"\n"},
      // The air is not held to plausible ranges, but it must be a number.
      {{"--data", "100,2", "--pressure", "NaN"}, "Error: --pressure must be a finite number; got NaN\n"},
      {{"--distance1", "100", "--drop1", "2", "--distance2", "300"},
       "Error: \"No data provided. Supply drop data (--data \\\"d,drop;...\\\" or "
       "--distance1/--drop1/--distance2/--drop2) and/or velocity data (--velocity-data \\\"d,vel;...\\\").\"\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(with(kBullet, c.more));
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(EstimateBcE2e, DataNoBcChangesGiveNoEstimate) {
  // Every zeroed path crosses the sight line at the zero range: drops
  // measured only there fit every BC alike.
  const std::string undetermined =
      "Error: MarvaneError { message: \"The data cannot determine a BC: every trial BC fits them equally well. "
      "Drops at the zero range are the same for every BC; add points at other distances.\" }\n";
  const std::vector<std::vector<std::string>> flat = {
      {"--data", "100,0", "--zero-range", "100"},
      {"--data", "100,0", "--zero-range", "100", "--drag-model", "g7"},
      {"--data", "100,0;100,0.5", "--zero-range", "100", "--drag-model", "both"},
  };
  for (const std::vector<std::string>& data : flat) {
    for (const char* format : {"table", "json", "csv", "pdf"}) {
      SCOPED_TRACE(data[1] + " " + format);
      const RunResult r = run(with(kBullet, data, {"-o", format}));
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, undetermined);
    }
  }

  // Points too close for any BC to matter are named by that cause.
  const std::string prefix =
      "Error: MarvaneError { message: \"The data cannot determine a BC: every trial BC fits them equally well. ";
  const struct {
    std::vector<std::string> data;
    std::string cause;
  } near[] = {
      {{"--data", "10,0.1"},
       "The points lie too close to the muzzle for any BC to change them; add points farther out."},
      {{"--data", "101,0", "--zero-range", "100"},
       "The points lie too close to the muzzle or to the zero range for any BC to change them; add points farther "
       "out."},
  };
  for (const auto& c : near) {
    SCOPED_TRACE(c.data[1]);
    const RunResult r = run(with(kBullet, c.data));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, prefix + c.cause + "\" }\n");
  }

  // Beside fits the data do determine, those fits are reported unreliable.
  const Measurements m = g1_045_measurements(false);
  const RunResult mixed = run(with(kBullet, {"--data", "100,0", "--zero-range", "100", "--velocity-data",
                                             m.velocities, "-o", "json"}));
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  const nlohmann::json j = nlohmann::json::parse(mixed.out);
  ASSERT_EQ(j["variants"].size(), 4u);
  const bool reliable[] = {false, true, false, true};  // G1 drop, G1 velocity, G7 drop, G7 velocity
  for (int i = 0; i < 4; ++i) EXPECT_EQ(j["variants"][i]["reliable"], reliable[i]) << i;
  EXPECT_NEAR(j["variants"][1]["estimated_bc"].get<double>(), 0.45, 0.005);

  const RunResult table = run(with(kBullet, {"--data", "100,0", "--zero-range", "100", "--velocity-data",
                                             m.velocities, "--drag-model", "g1"}));
  ASSERT_EQ(table.status, 0) << table.err;
  const std::vector<std::string> shown = lines(table.out);
  ASSERT_GE(shown.size(), 5u);
  EXPECT_NE(shown[3].find("⚠ UNRELIABLE (data do not determine BC)"), std::string::npos) << table.out;
  EXPECT_EQ(shown[4].find("UNRELIABLE"), std::string::npos) << table.out;
}

TEST(EstimateBcE2e, PdfIsRefusedAfterTheFits) {
  const RunResult r = run(with(kBullet, {"--data", "100,2;300,20", "-o", "pdf"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: PDF output is not supported for BC estimation.\n"
            "Hint: Use --output json, --output csv, or --output table instead.\n");

  // The fits run first: data no trial path reaches (a level shot is far
  // below the ground long before 3000 yd) fails them, and the run with it.
  const RunResult unreachable = run(with(kBullet, {"--data", "3000,400", "-o", "pdf"}));
  EXPECT_EQ(unreachable.status, 1);
  EXPECT_EQ(unreachable.out, "");
  EXPECT_EQ(unreachable.err,
            "Error: MarvaneError { message: \"Unable to estimate BC from provided data. Check that the values and "
            "units are correct.\" }\n");
}

}  // namespace
}  // namespace marvane::e2e
