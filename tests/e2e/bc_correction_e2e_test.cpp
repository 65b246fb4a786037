// The trajectory command with BC correction tables and the automatic zero,
// run as a program against table files made by make_bc_table.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include "common/number_text.hpp"
#include "support/bc_table_fixtures.hpp"
#include "support/child_process.hpp"
#include "support/http_test_server.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// Writes a table file with make_bc_table; arguments as the tool takes them.
void make_table(const std::vector<std::string>& args) {
  // Runs the table tool as its own process. A failing ASSERT here only leaves make_table, so the
  // calling test goes on.
  RunOptions options;
  options.binary = MARVANE_MAKE_BC_TABLE;
  options.args = args;
  const RunResult r = run(options);
  ASSERT_EQ(r.status, 0) << r.err;
}

// The base shot that every test extends with with(). Without a table, the zero and other options
// fall back to the program's defaults.
const std::vector<std::string> kShot = {"trajectory", "-v", "2800", "-b", "0.5", "-m", "175", "-d", "0.308"};

// Requires stdout to be one JSON document, so the run needs "-o json". at() throws when the key is
// missing.
double impact_velocity(const RunResult& r) {
  return nlohmann::json::parse(r.out).at("impact_velocity").get<double>();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(BcCorrectionCommand, BccrTableIsLoadedAndItsFactorsApplied) {
  TempDir dir;
  const std::string flat = dir.file("flat.bccr");
  const std::string sloped = dir.file("sloped.bccr");
  make_table({"bccr", flat, "0.8"});
  make_table({"bccr", sloped, "0.6:1.0"});  // factor 0.6 at 0 fps rising to 1.0 at 5000 fps

  const RunResult r = run(with(kShot, {"--bc-table", flat, "-o", "json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // Table diagnostics and the effective values go to stderr, and the result goes to stdout, so the
  // lines are checked by position.
  const auto lines = e2e::lines(r.err);
  ASSERT_GE(lines.size(), 5u) << r.err;
  EXPECT_EQ(lines[0], "BC Table: Loaded " + flat + " (v1, 2x2x2x2x2)");
  EXPECT_EQ(lines[1], "BC Table: Generated 26 velocity-dependent BC segments");
  EXPECT_TRUE(lines[2].starts_with("BC Table: Muzzle correction=0.8000 for BC=0.500 G1 175gr ")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with("\" @ 2800fps")) << lines[2];
  EXPECT_EQ(lines[3], "BC Table: BC range 0.40000 - 0.40000 across velocity envelope");
  EXPECT_EQ(lines[4],
            "Effective values: velocity=2800.0 (trued=2800.0), BC=0.500 (table-corrected=0.4000, factor=0.8000)");
  // A flat factor of 0.8 flies like a plain BC of 0.4 (the table holds
  // single-precision factors).
  const RunResult plain = run({"trajectory", "-v", "2800", "-b", "0.4", "-m", "175", "-d", "0.308", "-o", "json"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NEAR(impact_velocity(r), impact_velocity(plain), 1e-3);

  // A factor that falls with speed makes the slower bands draggier than the
  // muzzle BC alone: the bands are in use.
  const RunResult banded = run(with(kShot, {"--bc-table", sloped, "-o", "json"}));
  ASSERT_EQ(banded.status, 0) << banded.err;
  // The sloped table moves linearly from 0.6 at 0 fps to 1.0 at 5000 fps. At 2800 fps that gives
  // 0.6 + 0.4 × 0.56 = 0.824, printed as "factor=0.8240", and a muzzle-only BC of 0.412.
  const double muzzle_factor = 0.6 + 0.4 * 2800.0 / 5000.0;
  EXPECT_TRUE(contains(banded.err, "factor=" + format_fixed(muzzle_factor, 4) + ")")) << banded.err;
  const RunResult muzzle_only =
      run({"trajectory", "-v", "2800", "-b", format_number(0.5 * muzzle_factor), "-m", "175", "-d", "0.308", "-o", "json"});
  ASSERT_EQ(muzzle_only.status, 0) << muzzle_only.err;
  // With the bands in use, the banded run must lose more than 1 fps extra. That margin keeps a
  // rounding difference from passing.
  EXPECT_LT(impact_velocity(banded), impact_velocity(muzzle_only) - 1.0);
}

TEST(BcCorrectionCommand, CorruptBccrTableWarnsAndTheRunGoesOn) {
  TempDir dir;
  const std::string broken = dir.file("broken.bccr");
  // A table made with this checksum option must fail to load. The run still exits 0, with exactly
  // two warning lines.
  make_table({"bccr", broken, "0.8", "--checksum=5"});
  const RunResult r = run(with(kShot, {"--bc-table", broken}));
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = e2e::lines(r.err);
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_TRUE(lines[0].starts_with("Warning: Failed to load BC table: ")) << lines[0];
  // The prefix checked above is 34 characters long, so a longer line proves that a reason follows
  // it.
  EXPECT_GT(lines[0].size(), 34u);
  EXPECT_EQ(lines[1], "         Continuing without BC correction table.");
  // The output must match a run with no table at all.
  EXPECT_EQ(r.out, run(kShot).out);
}

TEST(BcCorrectionCommand, Bc5dFolderIsLoadedAndItsLadderPrinted) {
  TempDir dir;
  make_table({"bc5d", dir.file("bc5d_308.bin"), "0.308", "0.9"});
  const RunResult r = run(with(kShot, {"--bc-table-dir", dir.path, "--bc-table-auto", "--print-bc-segments"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = e2e::lines(r.err);
  // Five header lines, one line for each of the 26 segments, and then the muzzle correction and
  // effective values lines.
  ASSERT_EQ(lines.size(), 5u + 26u + 2u) << r.err;
  EXPECT_EQ(lines[0],
            "BC5D Table: Loaded caliber 0.308 (v2, API test, 2x2x2x2x2 (weight x bc x muzzle_vel x current_vel x "
            "drag_types))");
  EXPECT_EQ(lines[1], "BC5D Table: Generated 26 velocity-dependent BC segments");
  EXPECT_TRUE(lines[2].ends_with("\" length (est; not a lookup axis)")) << lines[2];
  EXPECT_EQ(lines[3], "BC5D Table: BC range 0.45000 - 0.45000 across velocity envelope");
  EXPECT_EQ(lines[4], "BC5D Table: segment ladder (velocities in fps; paste as arguments):");
  EXPECT_EQ(lines[5], "  --bc-segment 2700:2800:0.45000");
  EXPECT_EQ(lines[30], "  --bc-segment 500:600:0.45000");
  EXPECT_EQ(lines[31], "BC5D Table: Muzzle correction=0.9000 for BC=0.500 G1 175gr @ 2800fps");
  EXPECT_EQ(lines[32],
            "Effective values: velocity=2800.0 (trued=2800.0), BC=0.500 (table-corrected=0.4500, factor=0.9000)");
  // The folder wins over downloading: no download warning.
  EXPECT_FALSE(contains(r.err, "download"));
}

// A table server holding the BC5D table of 0.308 in.
class Bc5dTableServer {
 public:
  // Declared before server, so the table bytes exist by the time the constructor registers them.
  const std::string table = test_fixtures::bc5d_fixture_bytes(0.308f);

  Bc5dTableServer() {
    // Standard zlib CRC-32, seeded with crc32(0, Z_NULL, 0). The manifest must carry the real
    // checksum, or the download would be rejected.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(table.data()),
                            static_cast<uInt>(table.size()));
    char hex[9];
    // Eight lowercase hex digits plus the terminating NUL fill hex[9] exactly.
    std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc));
    server.on("/bc5d/manifest.json", reply(200, R"({"version": "1", "tables": {"308": {"file": "bc5d_308.bin", )"
                                                R"("size": 1, "crc32": ")" + std::string(hex) + R"("}}})"));
    server.on("/bc5d/bc5d_308.bin", reply(200, table));
  }

  // Both routes registered above lie under this base, which the program is given with
  // --bc-table-url.
  std::string url() const { return server.base_url() + "/bc5d/"; }

  HttpTestServer server;
};

// A run of the shot with the table fetched from the server into the cache.
RunResult run_auto(const Bc5dTableServer& tables, const std::vector<std::pair<std::string, std::string>>& env) {
  RunOptions options;
  // JSON output lets runs be compared by their stdout.
  options.args = with(kShot, {"--bc-table-auto", "--bc-table-url", tables.url(), "-o", "json"});
  options.env = env;
  return run(options);
}

TEST(BcCorrectionCommand, AutoFetchedTableIsAppliedAsFromItsFolder) {
  Bc5dTableServer tables;
  TempDir home;
  TempDir cache;
  // HOME and XDG_CACHE_HOME both point into temporary folders, so the downloaded table lands in
  // the cache folder and no real cache is touched.
  const RunResult r = run_auto(tables, {{"HOME", home.path.string()}, {"XDG_CACHE_HOME", cache.path.string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto err = e2e::lines(r.err);
  ASSERT_GE(err.size(), 4u) << r.err;
  EXPECT_EQ(err[0], "Downloading BC5D table: bc5d_308.bin...");
  EXPECT_EQ(err[1], "Downloaded bc5d_308.bin (" + std::to_string(tables.table.size()) + " bytes)");
  EXPECT_TRUE(err[2].starts_with("BC5D Table: Loaded caliber 0.308 ")) << err[2];
  EXPECT_TRUE(err.back().starts_with("Effective values: ")) << err.back();

  // The cache folder the download went into, passed back as a table folder for the comparison run.
  const std::string folder = (cache.path / "marvane-engine" / "bc5d").string();
  const RunResult local = run(with(kShot, {"--bc-table-dir", folder, "-o", "json"}));
  ASSERT_EQ(local.status, 0) << local.err;
  // Equal output shows that the fetched table is the one applied. Output different from a
  // table-less run shows that it had an effect.
  EXPECT_EQ(r.out, local.out);
  EXPECT_NE(r.out, run(with(kShot, {"-o", "json"})).out);

  // The next run finds the table in the cache: only the manifest is fetched.
  const RunResult again = run_auto(tables, {{"HOME", home.path.string()}, {"XDG_CACHE_HOME", cache.path.string()}});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(contains(again.err, "Download")) << again.err;
  EXPECT_EQ(again.out, r.out);
  const auto seen = tables.server.requests();
  // Three requests in all: the manifest and the table on the first run, and only the manifest on
  // the second.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].path, "/bc5d/manifest.json");
}

TEST(BcCorrectionCommand, ARelativeOrEmptyXdgCacheHomeLeavesTheCacheInTheHomeFolder) {
  Bc5dTableServer tables;
  // Both a relative and an empty XDG_CACHE_HOME must be ignored, leaving the cache under
  // $HOME/.cache.
  for (const char* xdg : {"cache", ""}) {
    SCOPED_TRACE(xdg);
    TempDir home;
    const RunResult r = run_auto(tables, {{"HOME", home.path.string()}, {"XDG_CACHE_HOME", xdg}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(home.path / ".cache" / "marvane-engine" / "bc5d" / "bc5d_308.bin"));
  }
}

TEST(BcCorrectionCommand, AFailedTableDownloadWarnsAndTheRunGoesOn) {
  TempDir home;
  RunOptions options;
  options.args = with(kShot, {"--bc-table-auto", "--bc-table-url",
                              "http://127.0.0.1:" + std::to_string(unused_local_port())});
  options.env = {{"HOME", home.path.string()}};
  // With XDG_CACHE_HOME removed, only HOME can decide where the cache lies.
  options.unset_env = {"XDG_CACHE_HOME"};
  const RunResult r = run(options);
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = e2e::lines(r.err);
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_TRUE(lines[0].starts_with("Warning: Network error: Connection failed: ")) << lines[0];
  EXPECT_EQ(lines[1], "         Continuing without BC5D correction table.");
  EXPECT_EQ(r.out, run(kShot).out);
}

// The drop (second CSV column) of the sampled row at the given distance.
double drop_at(const RunResult& r, const std::string& distance) {
  // Matches the distance text exactly, with its two decimals and the following comma, so that
  // "100.00" does not match "1000.00".
  for (const std::string& line : e2e::lines(r.out)) {
    if (line.starts_with(distance + ",")) {
      const std::string rest = line.substr(distance.size() + 1);
      // The drop is the text between the first and second commas.
      return std::stod(rest.substr(0, rest.find(',')));
    }
  }
  ADD_FAILURE() << "no sample at " << distance << " in\n" << r.out;
  // ADD_FAILURE lets the test go on. The NaN then also fails the caller's EXPECT_NEAR.
  return NAN;
}

TEST(BcCorrectionCommand, AutoZeroCrossesTheLineOfSightAtTheZeroDistance) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* distance;
    double tolerance;  // inches
  };
  // 9.144 m is 10 yd and 27.432 m is 30 yd, so sampled rows land exactly on 100 yd and 300 yd.
  const Case cases[] = {
      {"imperial 100 yd", {"--auto-zero", "100", "--sample-interval", "9.144"}, "100.00", 0.05},
      {"imperial 300 yd G7", {"--auto-zero", "300", "--drag-model", "g7", "--sample-interval", "27.432"}, "300.00", 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run(with(with(kShot, c.args), {"--sample-trajectory", "--full", "-o", "csv"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(drop_at(r, c.distance), 0.0, c.tolerance);
  }
  // Metric: 200 m; drops are printed in metres with two decimals.
  const RunResult metric = run({"-u", "metric", "trajectory", "-v", "850", "-b", "0.5", "-m", "11.3", "-d", "7.82",
                                "--auto-zero", "200", "--sample-trajectory", "--full", "-o", "csv"});
  ASSERT_EQ(metric.status, 0) << metric.err;
  // A drop within 0.005 m must be zero once printed in metres with two decimals.
  EXPECT_NEAR(drop_at(metric, "200.00"), 0.0, 0.005);
  // Without the zero the bullet is well below the line there.
  EXPECT_GT(drop_at(run(with(kShot, {"--sample-interval", "9.144", "--sample-trajectory", "--full", "-o", "csv"})),
                    "100.00"),
            1.0);
}

TEST(BcCorrectionCommand, AutoZeroUnderZeroDayConditions) {
  const std::vector<std::string> base = with(kShot, {"--auto-zero", "100", "--sample-interval", "9.144",
                                                     "--sample-trajectory", "--full", "-o", "csv"});
  // A zero-day velocity tells on standard error and changes the angle: the
  // faster zero-day bullet puts today's slower one low at 100 yd.
  const RunResult faster = run(with(base, {"--zero-velocity", "3000"}));
  ASSERT_EQ(faster.status, 0) << faster.err;
  EXPECT_EQ(faster.err,
            "Solving zero angle under supplied zero-day conditions (velocity/atmosphere may differ from the "
            "shot-day trajectory).\n");
  // A positive drop is below the line of sight. A drop over 0.05 shows that the zero-day angle was
  // used.
  EXPECT_GT(drop_at(faster, "100.00"), 0.05);

  // The powder temperature alone brings no message.
  const RunResult powder = run(with(base, {"--zero-powder-temp", "40"}));
  ASSERT_EQ(powder.status, 0) << powder.err;
  EXPECT_EQ(powder.err, "");
}

TEST(BcCorrectionCommand, ZeroDistanceFromTheRifleRowAndAnUnreachableZero) {
  TempDir dir;
  // The row's ZERO_RANGE of 100 sets the zero distance without --auto-zero.
  const std::string rifles = dir.write_file("rifles.csv", "RIFLE_NAME,ZERO_RANGE,BC\nR700,100,0.5\n");
  const RunResult r = run(with(kShot, {"--profile", rifles, "--profile-row", "R700", "--sample-interval", "9.144",
                                       "--sample-trajectory", "--full", "-o", "csv"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // A profile BC is shown as trued, not table-corrected.
  EXPECT_TRUE(contains(r.err, "Effective values: velocity=2800.0 (trued=2800.0), BC=0.500 (trued=0.5000)\n"))
      << r.err;
  EXPECT_NEAR(drop_at(r, "100.00"), 0.0, 0.05);

  // No angle reaches 20000 yd. The run exits 1 with a MarvaneError on stderr and prints nothing on
  // stdout.
  const RunResult unreachable = run(with(kShot, {"--auto-zero", "20000"}));
  EXPECT_EQ(unreachable.status, 1);
  EXPECT_TRUE(unreachable.err.starts_with("Error: MarvaneError { message: \"")) << unreachable.err;
  EXPECT_EQ(unreachable.out, "");
}

}  // namespace
}  // namespace marvane::e2e
