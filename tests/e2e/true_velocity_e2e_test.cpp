// The true-velocity command run as a program: the local search, the remote
// service and its terms consent against a local test server, the fallback
// and the BC5D table fetched with --bc-table-auto.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include "support/bc_table_fixtures.hpp"
#include "support/child_process.hpp"
#include "support/refusal.hpp"
#include "support/http_test_server.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;
using nlohmann::json;
namespace fs = std::filesystem;

// A .308 175 gr bullet, BC 0.475, its drop measured as 3.5 MIL at 600 yd.
const std::vector<std::string> kTruing = {"true-velocity", "--measured-drop", "3.5", "-b", "0.475", "-m", "175"};
// The range and diameter of the 600 yd shot, kept apart from kTruing so some cases can give a
// different range.
const std::vector<std::string> kAt600 = {"--range", "600", "-d", "0.308"};

// The service's answer. Its "extra" field is left out of the report, and its _fps fields come out
// under plain names.
const std::string kAnswer =
    R"({"effective_velocity_fps":2712.5,"velocity_adjustment_fps":-37.5,"adjustment_percent":-1.36,)"
    R"("confidence":"high","iterations":7,"final_error_mil":0.01,"calculated_drop_mil":4.21,"extra":1})";

// Printed after an API error when neither --offline nor --offline-fallback was given.
const std::string kHint = "Hint: Use --offline for local calculation or --offline-fallback for automatic fallback";

// The consent record that accept_terms writes. With it on record the terms route is not called.
std::string accepted_record() {
  return "{\n  \"accepted\": true,\n  \"accepted_version\": \"2026-01-26\",\n  \"accepted_at\": \"1769400000\",\n"
         "  \"terms_hash\": \"abc\"\n}";
}

// A home folder, a cache and a server standing in for the service, the
// terms document and the table server.
class TrueVelocityCommand : public ::testing::Test {
 protected:
  // Terms are served so that a run with no record reaches the prompt. A test that needs a failed
  // fetch registers 404 in its place.
  TrueVelocityCommand() { server.on("/terms.txt", reply(200, "The terms.\n")); }

  void accept_terms() const { home.write_file(".marvane/tos.json", accepted_record()); }

  // The 600 yd truing with more options.
  RunResult truing(const std::vector<std::string>& more, std::string stdin_text = {}) const {
    // kTruing, then kAt600, then the extra options, then the server addresses run_args adds.
    return run_args(with(kTruing, kAt600, more), std::move(stdin_text));
  }

  // Any command line, pointed at the test server and the temporary folders.
  RunResult run_args(const std::vector<std::string>& args, std::string stdin_text = {}) const {
    RunOptions options;
    // Both the service and the table downloads go to the test server, and tables are asked for
    // under /tables.
    options.args = with(args, {"--api-url", server.base_url(), "--bc-table-url", server.base_url() + "/tables"});
    // HOME holds .marvane/tos.json. XDG_CACHE_HOME puts the table cache in a temporary folder, the
    // one the manifest test inspects.
    options.env = {{"HOME", home.path.string()},
                   {"XDG_CACHE_HOME", cache.path.string()},
                   {"MARVANE_TERMS_URL", server.base_url() + "/terms.txt"}};
    options.stdin_text = std::move(stdin_text);
    return run(options);
  }

  // Requests for one path, so terms fetches and table downloads can be told apart from truing
  // calls.
  std::size_t calls_to(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& request : server.requests()) n += request.path == path ? 1 : 0;
    return n;
  }

  HttpTestServer server;
  TempDir home;
  TempDir cache;
};

TEST_F(TrueVelocityCommand, OfflineTruesLocallyWithoutTouchingTheNetwork) {
  // --offline, so neither the service nor the terms are touched, as the zero request count below
  // shows.
  const RunResult r = truing({"--offline", "--chrono-velocity", "2750", "-o", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Calculating effective velocity locally...\n");
  const json report = json::parse(r.out);
  EXPECT_EQ(report["velocity_unit"], "fps");
  EXPECT_EQ(report["measured_drop_mil"], 3.5);
  EXPECT_EQ(report["used_bc_table"], false);
  // The velocity must lie inside the 1500 to 4500 fps the search covers. The adjustment and
  // percentage come from the 2750 chrono: an answer of 2712.5, say, gives -37.5 fps and (-37.5 /
  // 2750) × 100 = -1.36%.
  EXPECT_LE(report["iterations"].get<int>(), 13);
  const double effective = report["effective_velocity"].get<double>();
  EXPECT_GT(effective, 1500);
  EXPECT_LT(effective, 4500);
  EXPECT_DOUBLE_EQ(report["velocity_adjustment"].get<double>(), effective - 2750);
  EXPECT_DOUBLE_EQ(report["adjustment_percent"].get<double>(), (effective - 2750) / 2750 * 100);
  EXPECT_EQ(server.request_count(), 0u);

  // The same shot in metric units (the global option before the
  // subcommand) reports m/s.
  const RunResult m = run_args({"-u", "metric", "true-velocity", "--measured-drop", "3.5", "--range", "548.64", "-b",
                                "0.475", "-m", "11.34", "-d", "7.8232", "--zero-distance", "91.44", "--sight-height",
                                "50.8", "--offline", "-o", "json"});
  // The same shot in metric: 548.64 m = 600 yd, 11.34 g ≈ 175 gr, 7.8232 mm = 0.308 in, and 91.44
  // m and 50.8 mm equal the 100 yd zero and 2 in sight height the imperial run takes when no flag
  // is given. Its answer must lie within 2 m/s of the imperial one × 0.3048.
  ASSERT_EQ(m.status, 0) << m.err;
  const json metric_report = json::parse(m.out);
  EXPECT_EQ(metric_report["velocity_unit"], "m/s");
  EXPECT_NEAR(metric_report["effective_velocity"].get<double>(), effective * 0.3048, 2.0);
}

TEST_F(TrueVelocityCommand, DropsOfAKnownVelocityTrueBackToIt) {
  // The drops `trajectory` computes at 2700 fps, zeroed at 100 yd with a
  // 2 in sight, sampled every 100 yd (91.44 m).
  const RunResult path = run({"trajectory", "-v", "2700", "-b", "0.475", "-m", "175", "-d", "0.308", "--auto-zero",
                              "100", "--sight-height", "2", "--max-range", "1050", "--ignore-ground-impact",
                              "--sample-trajectory", "--sample-interval", "91.44", "--full", "-o", "csv"});
  ASSERT_EQ(path.status, 0) << path.err;
  // Drops in inches, keyed by range rounded to the yard, so 299.99 and 300.0 both land on 300.
  std::map<int, double> drop_in;
  for (const std::string& row : lines(path.out)) {
    double yd = 0.0, inches = 0.0;
    // The header row does not parse as two numbers and is skipped. Only range and drop, the first
    // two columns, are read.
    if (std::sscanf(row.c_str(), "%lf,%lf,", &yd, &inches) == 2) drop_in[static_cast<int>(std::lround(yd))] = inches;
  }

  // The search stops once the drop matches within 0.01 MIL, which is worth
  // more velocity the closer the range.
  const struct {
    int range_yd;
    double tolerance_fps;
  } cases[] = {{300, 10.0}, {500, 6.0}, {700, 4.0}, {900, 3.0}, {1000, 3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range_yd);
    ASSERT_EQ(drop_in.count(c.range_yd), 1u) << path.out;
    // Inches over yards turned into MIL. For example, 10 in at 300 yd is 0.254 m / 274.32 m × 1000
    // = 0.926 MIL.
    const double mil = drop_in[c.range_yd] * 0.0254 / (c.range_yd * 0.9144) * 1000.0;
    char measured[32];
    // Six decimals keep the measured drop far finer than the 0.01 MIL at which the search stops.
    std::snprintf(measured, sizeof measured, "%.6f", mil);
    const RunResult r = run_args({"true-velocity", "--measured-drop", measured, "--range", std::to_string(c.range_yd),
                                  "-b", "0.475", "-m", "175", "-d", "0.308", "--offline", "-o", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json report = json::parse(r.out);
    EXPECT_NEAR(report["effective_velocity"].get<double>(), 2700.0, c.tolerance_fps) << r.out;
    // The final error must be inside that stop tolerance.
    EXPECT_LT(std::abs(report["final_error_mil"].get<double>()), 0.01) << r.out;
  }
}

TEST_F(TrueVelocityCommand, ValuesNoSearchCanFlyAreRefusedBeforeAnyRequest) {
  // Consent is on record and the service would answer 500, so any request sent for a case would
  // show in the count at the end.
  accept_terms();
  server.on("/v1/true-velocity", reply(500, "down"));
  // Each case holds one invalid value and its exact error. Bullet length runs from 0.5 to 10
  // calibres: 0.308 × 0.5 = 0.154 and 0.308 × 10 = 3.08. In metric, 7.82 mm is 0.30787 in, giving
  // 0.153937 to 3.07874, and the 4 given is still read as inches.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {with(kTruing, {"--range", "0", "-d", "0.308"}), "Error: --range must be a finite number above 0; got 0\n"},
      {with(kTruing, kAt600, {"--altitude", "inf"}), "Error: --altitude must be a finite number; got inf\n"},
      {with(kTruing, kAt600, {"--sight-height=-nan"}), "Error: --sight-height must be a finite number; got NaN\n"},
      {with(kTruing, kAt600, {"--chrono-velocity", "0"}),
       "Error: --chrono-velocity must be a finite number above 0 and at most 6000; got 0\n"},
      // A length no bullet has, in inches whatever --units.
      {with(kTruing, kAt600, {"--bullet-length", "0.1"}),
       "Error: --bullet-length must be a finite length from 0.5 to 10 calibres of the bullet's diameter (0.154 to "
       "3.08); got 0.1\n"},
      {with(kTruing, {"--range", "600", "-d", "7.82", "--units", "metric", "--bullet-length", "4"}),
       "Error: --bullet-length must be a finite length from 0.5 to 10 calibres of the bullet's diameter (0.153937 "
       "to 3.07874); got 4\n"},
  };
  for (const auto& c : cases) {
    // The last argument, the offending value, labels the case.
    SCOPED_TRACE(c.args[c.args.size() - 1]);
    // Offline, online and with the fallback alike, and no request goes out.
    for (const std::string mode : {"--offline", "--offline-fallback", "--api-timeout=5"}) {
      const RunResult r = run_args(with(c.args, {mode}));
      EXPECT_EQ(r.status, 1) << mode;
      EXPECT_EQ(r.err, c.error) << mode;
    }
  }
  // No request went out for any case in any mode.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(TrueVelocityCommand, RemoteTruingSendsTheWorkingValuesAndReportsTheAnswer) {
  accept_terms();
  server.on("/v1/true-velocity", reply(200, kAnswer));
  // The drag model is given as g7 and sent as "G7". --units imperial leaves every value as given.
  const RunResult r = truing({"--chrono-velocity", "2750", "--bullet-length", "1.24", "--temperature", "41",
                              "--drag-model", "g7", "--units", "imperial", "-o", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Calculating effective velocity via API...\n");
  // The report keeps the service's numbers, drops "extra", and adds measured_drop_mil,
  // used_bc_table and velocity_unit.
  EXPECT_EQ(json::parse(r.out), json::parse(R"({"adjustment_percent": -1.36, "calculated_drop_mil": 4.21,
      "confidence": "high", "effective_velocity": 2712.5, "final_error_mil": 0.01, "iterations": 7,
      "measured_drop_mil": 3.5, "used_bc_table": false, "velocity_adjustment": -37.5, "velocity_unit": "fps"})"));

  ASSERT_EQ(calls_to("/v1/true-velocity"), 1u);
  EXPECT_EQ(calls_to("/terms.txt"), 0u);  // consent already on record
  // The body carries the working values in imperial units. Where no flag was given it uses
  // defaults: a 100 yd zero, altitude 0, 29.92 inHg, 50 humidity and a 2 in sight height.
  EXPECT_EQ(server.requests().back().body,
            R"({"measured_drop_mil":3.5,"range_yd":600.0,"bc":0.475,"drag_model":"G7","weight_gr":175.0,)"
            R"("caliber":0.308,"zero_range_yd":100.0,"chrono_velocity_fps":2750.0,"altitude_ft":0.0,)"
            R"("temperature_f":41.0,"pressure_inhg":29.92,"humidity":50.0,"sight_height_in":2.0,)"
            R"("use_bc_enhancement":true})");

  // The table shows the answer; metric shows it in m/s.
  const RunResult table = truing({"--units", "metric", "--sight-height", "50.8"});
  // In metric, 2712.5 fps × 0.3048 = 826.8 m/s and -37.5 fps × 0.3048 = -11.4 m/s. The 600 range
  // is read as metres and sent as 656.2 yd, and the 50.8 mm sight height as 2.0 in.
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("║  Effective Muzzle Velocity:    826.8  m/s                 ║"), std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("║  Adjustment from Chrono:       -11.4  m/s                 ║"), std::string::npos);
  EXPECT_NE(table.out.find("║  Confidence:                    high                        ║"), std::string::npos);
  const json metric_body = json::parse(server.requests().back().body);
  EXPECT_DOUBLE_EQ(metric_body["range_yd"].get<double>(), 600 / 0.9144);
  EXPECT_DOUBLE_EQ(metric_body["sight_height_in"].get<double>(), 2.0);
}

// Control and bidirectional characters in the service's confidence word
// reach no output, JSON included (where an escape would hand them on).
TEST_F(TrueVelocityCommand, TheServicesConfidenceIsFilteredInEveryFormat) {
  accept_terms();
  // The confidence word carries U+202E, U+202C, U+009B and U+2066 among its letters.
  server.on("/v1/true-velocity",
            reply(200, R"({"effective_velocity_fps":2712.5,"confidence":"hi\u202egh\u202c\u009b31m\u2066",)"
                       R"("iterations":7,"final_error_mil":0.01,"calculated_drop_mil":4.21})"));
  for (const char* format : {"json", "csv", "table"}) {
    SCOPED_TRACE(format);
    const RunResult r = truing({"-o", format});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each character is checked in two spellings, its universal character name and its UTF-8
    // bytes.
    for (const std::string raw : {"\u202e", "\u202c", "\u2066", "\u009b", "\xe2\x80\xae", "\xe2\x80\xac",
                                  "\xe2\x81\xa6", "\xc2\x9b"}) {
      EXPECT_EQ(r.out.find(raw), std::string::npos) << r.out;
    }
    // Removing them leaves the letters and the "31m" that followed U+009B, so "high31m" remains.
    EXPECT_NE(r.out.find("high31m"), std::string::npos) << r.out;
  }
  // In JSON the word is stored already filtered, not escaped.
  EXPECT_EQ(json::parse(truing({"-o", "json"}).out)["confidence"], "high31m");
}

// A table name the terminal would show reordered, or a hidden name, fails
// the manifest as other unusable names do: nothing is fetched or shown.
TEST_F(TrueVelocityCommand, UnusableTableNamesFailTheManifest) {
  // Four unusable names: one with U+202E, one with a zero-width space U+200B, and two that start
  // with a dot.
  for (const std::string file : {R"(bc5d_\u202egnp.exe_0308.bin)", R"(bc5d_308\u200b.bin)",
                                 ".marvane-0123456789abcdef.tmp", ".bc5d_308.bin"}) {
    SCOPED_TRACE(file);
    server.on("/tables/manifest.json",
              reply(200, R"({"tables": {"308": {"file": ")" + file + R"(", "size": 1, "crc32": "00000000"}}})"));
    const RunResult r = truing({"--offline", "--bc-table-auto"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Every rejected name is reported as a missing 'file', and the local search goes on without a
    // table.
    EXPECT_EQ(r.err,
              "Warning: Manifest parse error: Missing 'file' for caliber 308\n"
              "         Continuing without BC5D correction table.\n"
              "Calculating effective velocity locally...\n");
    // The manifest is the last request, so no table file was asked for.
    EXPECT_EQ(server.requests().back().path, "/tables/manifest.json");
    // The dot-named temporary file must not appear in the table cache.
    EXPECT_FALSE(fs::exists(cache.path / "marvane-engine" / "bc5d" / ".marvane-0123456789abcdef.tmp"));
  }
}

TEST_F(TrueVelocityCommand, AFailedRequestEndsTheRunOrFallsBackToTheLocalSearch) {
  accept_terms();
  server.on("/v1/true-velocity", reply(500, "boom"));
  // No fallback, so the run ends with status 1, the server's text in the error and the hint after
  // it.
  const RunResult failed = truing({});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "Calculating effective velocity via API...\nAPI Error: Server error 500: boom\n" + kHint + "\n");
  EXPECT_EQ(failed.out, "");

  const RunResult fallback = truing({"--offline-fallback", "-o", "csv"});
  ASSERT_EQ(fallback.status, 0) << fallback.err;
  EXPECT_EQ(fallback.err,
            "Calculating effective velocity via API...\nWarning: API request failed: Server error 500: boom\n"
            "Falling back to local calculation...\n\n");
  const auto rows = lines(fallback.out);
  ASSERT_EQ(rows.size(), 2u);
  // A header and one row, whose last cell is false.
  EXPECT_TRUE(rows[1].ends_with(",false")) << rows[1];

  // A fallback that fails too ends the run.
  const RunResult short_of_range = run_args(with(kTruing, {"--range", "100000", "-d", "0.308", "--offline-fallback"}));
  // A range of 100000 that the trajectory never reaches, so the local search fails after the
  // service has failed.
  EXPECT_EQ(short_of_range.status, 1);
  EXPECT_TRUE(short_of_range.err.ends_with(
      "Falling back to local calculation...\n\nError: Fallback calculation also failed: Trajectory didn't reach "
      "target range\n"))
      << short_of_range.err;
}

TEST_F(TrueVelocityCommand, ADropBeyondTheSearchedVelocitiesIsRefused) {
  accept_terms();
  server.on("/v1/true-velocity", reply(500, "boom"));
  const std::string outside = " lies outside what muzzle velocities from ";
  // Each case names a drop that no searched velocity gives, together with the error expected. The
  // bounds are printed in the run's units: 1500 fps × 0.3048 = 457.2 m/s and 4500 fps × 0.3048 =
  // 1371.6 m/s.
  const struct {
    std::vector<std::string> args;
    std::string last_line;
  } cases[] = {
      // A subsonic load's drop, and one only a load faster than any searched gives.
      {{"true-velocity", "--offline", "--measured-drop", "20", "--range", "200", "-b", "0.2", "-m", "150", "-d",
        "0.308"},
       "Error: Local calculation failed: the measured drop of 20 MIL" + outside +
           "1500 fps to 4500 fps can reach: even at 1500 fps the bullet drops less"},
      {{"true-velocity", "--offline-fallback", "--measured-drop", "0.1", "--range", "600", "-b", "0.2", "-m", "150",
        "-d", "0.308"},
       "Error: Fallback calculation also failed: the measured drop of 0.1 MIL" + outside +
           "1500 fps to 4500 fps can reach: even at 4500 fps the bullet drops more"},
      {{"true-velocity", "--offline", "--units", "metric", "--measured-drop", "0.1", "--range", "550", "-b", "0.2",
        "-m", "10", "-d", "7.82"},
       "Error: Local calculation failed: the measured drop of 0.1 MIL" + outside +
           "457.2 m/s to 1371.6 m/s can reach: even at 1371.6 m/s the bullet drops more"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(refused_with(run_args(c.args), c.last_line));
  }
}

TEST_F(TrueVelocityCommand, NothingIsSentWithoutConsent) {
  // No accept_terms here, so each online run must show the prompt.
  server.on("/v1/true-velocity", reply(200, kAnswer));

  // Refused: the run ends even when a fallback was asked for.
  for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--offline-fallback"}}) {
    // "n" on stdin refuses. The run ends with status 1 and no stdout, with or without
    // --offline-fallback.
    const RunResult refused = truing(more, "n\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.ends_with("Cannot use online features without accepting Terms of Service.\n"))
        << refused.err;
    EXPECT_EQ(refused.out, "");
  }

  // The terms cannot be fetched: an error, or the local search with a fallback.
  server.on("/terms.txt", reply(404, "missing"));
  // The terms fetch gets 404. Without a fallback the run ends; with one, the local search reports
  // as usual.
  const RunResult failed = truing({});
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.err.ends_with("Error: \"Failed to fetch Terms of Service: http status: 404\"\n")) << failed.err;
  const RunResult fallback = truing({"--offline-fallback", "-o", "json"});
  ASSERT_EQ(fallback.status, 0) << fallback.err;
  EXPECT_TRUE(fallback.err.ends_with("Warning: Could not verify TOS acceptance: Failed to fetch Terms of Service: "
                                     "http status: 404\nFalling back to local calculation...\n\n"))
      << fallback.err;
  EXPECT_EQ(json::parse(fallback.out)["measured_drop_mil"], 3.5);

  // None of the runs above sent a truing request.
  EXPECT_EQ(calls_to("/v1/true-velocity"), 0u);

  // Accepting records the answer and sends.
  server.on("/terms.txt", reply(200, "The terms.\n"));
  // "yes" accepts, and the request then goes out once.
  const RunResult accepted = truing({"-o", "json"}, "yes\n");
  ASSERT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(calls_to("/v1/true-velocity"), 1u);
}

TEST_F(TrueVelocityCommand, PdfIsRefusedAfterTheRemoteCall) {
  accept_terms();
  server.on("/v1/true-velocity", reply(200, kAnswer));
  // The format is refused only after the service has answered, so the request is made and counted.
  const RunResult r = truing({"-o", "pdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Calculating effective velocity via API...\n"
            "Error: PDF output is not supported for velocity truing results.\n"
            "Hint: Use --output json, --output csv, or --output table instead.\n");
  EXPECT_EQ(calls_to("/v1/true-velocity"), 1u);
}

TEST_F(TrueVelocityCommand, AFetchedBc5dTableGivesTheLocalSearchItsBands) {
  // The fixture table's CRC-32, formatted below as eight lower-case hex digits for the manifest's
  // crc32 field.
  const std::string table = test_fixtures::bc5d_fixture_bytes(0.308f);
  // crc32(0, Z_NULL, 0) gives zlib's starting value.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(table.data()),
                          static_cast<uInt>(table.size()));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc));
  server.on("/tables/manifest.json",
            reply(200, R"({"tables": {"308": {"file": "bc5d_308.bin", "size": 1, "crc32": ")" + std::string(hex) +
                           R"("}}})"));
  // The table file, served under the name the manifest gives.
  server.on("/tables/bc5d_308.bin", reply(200, table));

  const RunResult r = truing({"--offline", "--bc-table-auto"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto err = lines(r.err);
  ASSERT_GE(err.size(), 3u) << r.err;
  EXPECT_EQ(err[0], "Downloading BC5D table: bc5d_308.bin...");
  EXPECT_EQ(err[1], "Downloaded bc5d_308.bin (" + std::to_string(table.size()) + " bytes)");
  // Once downloaded, the table becomes 28 BC segments for the search.
  EXPECT_EQ(err[2], "BC5D Table: Generated 28 velocity-dependent BC segments");
  EXPECT_EQ(err.back(), "Calculating effective velocity locally...");
  EXPECT_NE(r.out.find("║  BC5D Table:                     Yes                       ║"), std::string::npos) << r.out;

  // A caliber the server has no table for: a warning, and no bands.
  const RunResult other = run_args(with(kTruing, {"--range", "600", "-d", "0.264", "--offline", "--bc-table-auto"}));
  // The manifest lists only 308, so a .264 bullet gets no table. The run warns, names the calibers
  // that are available, and its report has no BC5D line.
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.err,
            "Warning: No BC5D table available for caliber 0.264 (6.7mm)\nAvailable calibers: 308\n"
            "         Continuing without BC5D correction table.\n"
            "Calculating effective velocity locally...\n");
  EXPECT_EQ(other.out.find("BC5D"), std::string::npos);
}

}  // namespace
}  // namespace marvane::e2e
