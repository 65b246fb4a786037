// `marvane trajectory --online` and `--compare` run end to end against a
// local test server, with the terms consent on record in a temporary home
// (or asked for against the same server): the query sent, the remote
// report in its three forms, the comparison, failures with and without
// --offline-fallback, and the consent that never fails open.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.hpp"
#include "support/http_test_server.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// The metric shot: 800 m/s, 10 g and 7.62 mm. The query sends these as 2624.7 fps, 154.3 gr and
// 0.300 in.
const std::vector<std::string> kMetricShot = {"-u", "metric", "trajectory", "-v", "800", "-b", "0.5",
                                              "-m", "10",     "-d",         "7.62"};
// The imperial shot that most tests use. Mass and diameter are given because the program requires
// them.
const std::vector<std::string> kImperialShot = {"trajectory", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308"};

// The consent record the fixture writes, so online runs find the terms already accepted and ask
// for nothing.
const char* const kAcceptedRecord =
    "{\n  \"accepted\": true,\n  \"accepted_version\": \"2026-01-26\",\n  \"accepted_at\": \"1700000000\",\n"
    "  \"terms_hash\": \"cbf29ce484222325\"\n}";

// Three points, every result, a confidence and two corrections.
const char* const kThreePoints = R"({
  "trajectory": [
    {"distance": 0, "drop": -2.0, "wind_drift": 0, "velocity": 2700, "energy": 2719, "time": 0},
    {"distance": 100, "drop": 0.0, "wind_drift": 0.4, "velocity": 2500, "energy": 2331, "time": 0.115},
    {"distance": 200, "drop": -3.1, "wind_drift": 1.6, "velocity": 2310, "energy": 1990, "time": 0.239}
  ],
  "results": {"barrel_angle": 0.0573, "time_of_flight": 0.239, "max_height": 1.9,
              "final_velocity": 2310, "final_energy": 1990},
  "bc_confidence": 0.91,
  "ml_corrections_applied": ["drag refit", "spin model"]
})";

// A remote answer of count points 4 yd apart, each with a drop of -0.01 × i². For example, i = 9
// lies at 36 yd with a drop of -0.81. Only distance, drop, velocity and time are given.
std::string many_points(int count) {
  nlohmann::json points = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    points.push_back({{"distance", i * 4}, {"drop", -0.01 * i * i}, {"velocity", 2700 - i}, {"time", i * 0.005}});
  }
  return nlohmann::json{{"trajectory", points}}.dump();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The data rows of a comparison box.
std::size_t comparison_rows(const std::string& out) {
  std::size_t rows = 0;
  bool inside = false;
  for (const std::string& line : lines(out)) {
    // The rule under the column headings opens the data rows and the bottom border closes them, so
    // only the lines between are counted.
    if (line == "╠══════════╪══════════╪══════════╪══════════╣") {
      inside = true;
    } else if (line == "╚══════════╧══════════╧══════════╧══════════╝") {
      inside = false;
    } else if (inside) {
      ++rows;
    }
  }
  return rows;
}

// The constructor puts the consent record into a fresh temporary home before each test. The
// consent test removes it again.
class OnlineTrajectory : public ::testing::Test {
 protected:
  OnlineTrajectory() { home_.write_file(".marvane/tos.json", kAcceptedRecord); }

  // Runs against the test server with the home folder of the test.
  RunResult run_online(const std::vector<std::string>& args, const std::string& input = {}) {
    RunOptions options;
    // The service address is appended, so every run reaches the test server whatever args hold.
    options.args = with(args, {"--api-url", server_.base_url()});
    // HOME is where the program looks for .marvane/tos.json. MARVANE_TERMS_URL sends the terms
    // fetch to the same server, which answers 404 until a test registers /terms.txt.
    options.env = {{"HOME", home_.path.string()}, {"MARVANE_TERMS_URL", server_.base_url() + "/terms.txt"}};
    // Standard input answers the terms prompt, as "n\n" or "yes\n".
    options.stdin_text = input;
    return run(options);
  }

  // Registering the route again replaces the earlier answer. The comparison test relies on this
  // when it swaps three points for 250.
  void answer(const std::string& body) { server_.on("/v1/calculate", reply(200, body)); }

  // Counts only calculation requests, so terms fetches do not change the number.
  std::size_t calculate_requests() const {
    std::size_t n = 0;
    for (const RecordedRequest& r : server_.requests()) n += r.path == "/v1/calculate" ? 1 : 0;
    return n;
  }

  TempDir home_;
  HttpTestServer server_;
};

TEST_F(OnlineTrajectory, QueryOfAMetricAndAnImperialShot) {
  answer(kThreePoints);
  // No --max-range is given, so target_distance shows 1093.6 yd, which is 1000 m.
  RunResult metric = run_online(with(kMetricShot, {"--online", "--auto-zero", "200"}));
  ASSERT_EQ(metric.status, 0) << metric.err;
  RunResult imperial = run_online(with(kImperialShot, {"--online", "--drag-model", "g7", "--auto-zero", "100",
                                                       "--max-range", "800", "--wind-speed", "10",
                                                       "--wind-direction", "90", "--temperature", "40",
                                                       "--pressure", "29.5", "--humidity", "30", "--altitude",
                                                       "5000", "--shooting-angle", "5", "--sample-interval", "25",
                                                       "--ignore-ground-impact", "--enable-weather-zones",
                                                       "--enable-3d-weather", "--wind-shear-model", "logarithmic",
                                                       "--weather-zone-interpolation", "cubic"}));
  ASSERT_EQ(imperial.status, 0) << imperial.err;

  const auto seen = server_.requests();
  // Consent is on record, so the two calculation requests are the only ones. The service takes
  // imperial units: the 200 m zero goes as 218.7 yd, 15 °C as 59.0 and a 10 m step as 10.9361 yd.
  ASSERT_EQ(seen.size(), 2u);
  // Metric: a 200 m zero, and the defaults 15 °C, 1013.25 hPa, 10 m steps, the ground at 0.
  EXPECT_EQ(seen[0].query,
            "bc_value=0.5&bc_type=G1&bullet_mass=154.3&muzzle_velocity=2624.7&target_distance=1093.6"
            "&zero_distance=218.7&wind_speed=0.0&wind_angle=0.0&temperature=59.0&pressure=29.92&humidity=50.0"
            "&altitude=0.0&shooting_angle=0.0&bullet_diameter=0.300&ground_threshold=0.0"
            "&enable_weather_zones=false&enable_3d_weather=false&wind_shear_model=power_law"
            "&weather_zone_interpolation=linear&trajectory_step=10.9361");
  // Imperial values pass through as given, with g7 sent as G7. --sample-interval 25 arrives as
  // 27.3403, which is 25 m in yards, so that flag is read in metres even in an imperial run.
  // --ignore-ground-impact becomes a ground threshold of -1000000000.
  EXPECT_EQ(seen[1].query,
            "bc_value=0.475&bc_type=G7&bullet_mass=168.0&muzzle_velocity=2700.0&target_distance=800.0"
            "&zero_distance=100.0&wind_speed=10.0&wind_angle=90.0&temperature=40.0&pressure=29.50&humidity=30.0"
            "&altitude=5000.0&shooting_angle=5.0&bullet_diameter=0.308&ground_threshold=-1000000000.0"
            "&enable_weather_zones=true&enable_3d_weather=true&wind_shear_model=logarithmic"
            "&weather_zone_interpolation=cubic&trajectory_step=27.3403");
  EXPECT_EQ(seen[1].header("Accept"), "application/json");
}

// Neither --online nor --compare warns about these options. The only stderr --compare prints is
// its opening line.
TEST_F(OnlineTrajectory, OptionsTheServiceReadsAreNotWarnedAboutOnline) {
  answer(kThreePoints);
  const std::vector<std::string> service_options = {"--enable-weather-zones", "--enable-3d-weather",
                                                    "--weather-zone-interpolation", "cubic", "--longitude", "10"};
  RunResult online = run_online(with(kImperialShot, {"--online"}, service_options));
  ASSERT_EQ(online.status, 0) << online.err;
  EXPECT_EQ(online.err, "");
  RunResult compare = run_online(with(kImperialShot, {"--compare"}, service_options));
  ASSERT_EQ(compare.status, 0) << compare.err;
  EXPECT_EQ(compare.err, "Running comparison between local and API calculations...\n\n");
}

TEST_F(OnlineTrajectory, FreeTextCannotAddOrChangeAParameter) {
  answer(kThreePoints);
  // The value holds '&' and '=', which would add a bc_value pair if sent raw.
  RunResult r = run_online(with(kImperialShot, {"--online", "--weather-zone-interpolation", "x&bc_value=9"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto seen = server_.requests();
  ASSERT_EQ(seen.size(), 1u);
  const auto pairs = seen[0].query_pairs();
  // Twenty pairs is the count an ordinary query has, so no pair was added.
  ASSERT_EQ(pairs.size(), 20u);
  EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"bc_value", "0.475"}));
  // No zero distance anywhere: 100 m.
  EXPECT_EQ(pairs[5], (std::pair<std::string, std::string>{"zero_distance", "109.4"}));
  EXPECT_EQ(pairs[18], (std::pair<std::string, std::string>{"weather_zone_interpolation", "x&bc_value=9"}));
  // Nineteen '&' separate twenty pairs. A raw '&' from the value would make twenty, so the value's
  // own '&' went out encoded.
  EXPECT_EQ(std::count(seen[0].query.begin(), seen[0].query.end(), '&'), 19);
}

TEST_F(OnlineTrajectory, RemoteResultAsBoxJsonAndCsv) {
  answer(kThreePoints);
  RunResult box = run_online(with(kImperialShot, {"--online"}));
  ASSERT_EQ(box.status, 0) << box.err;
  // A successful online run prints nothing on stderr.
  EXPECT_TRUE(box.err.empty()) << box.err;
  const auto out = lines(box.out);
  EXPECT_TRUE(has_line(out, "║    TRAJECTORY RESULTS (API/ML)         ║"));
  EXPECT_TRUE(has_line(out, "║   • drag refit                       ║"));
  EXPECT_TRUE(has_line(out, "║ BC Confidence:         91.0%           ║"));
  EXPECT_TRUE(has_line(out, "║ Time of Flight:       0.239 s          ║"));
  EXPECT_TRUE(has_line(out, "║ Zero Angle:          0.0573°          ║"));
  // max_height 1.9, taken as inches, is 0.0528 yd and shows as 0.05. bc_confidence 0.91 shows as
  // 91.0%.
  EXPECT_TRUE(has_line(out, "║ Max Ordinate:          0.05 yd        ║"));
  EXPECT_TRUE(has_line(out, "║ Impact Velocity:    2310.00 fps       ║"));
  EXPECT_TRUE(has_line(out, "║ Impact Energy:      1990.00 ft-lb     ║"));

  // JSON is metric whatever the unit system.
  RunResult json = run_online(with(kImperialShot, {"--online", "-o", "json", "--full"}));
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["source"], "api");
  EXPECT_EQ(doc["bc_confidence"], 0.91);
  // 2310 fps × 0.3048 = 704.088 m/s, and the third point's 200 yd × 0.9144 = 182.88 m.
  EXPECT_DOUBLE_EQ(doc["impact_velocity"].get<double>(), 2310 * 0.3048);
  EXPECT_DOUBLE_EQ(doc["trajectory"][2]["range"].get<double>(), 200 * 0.9144);
  EXPECT_EQ(doc["ml_corrections_applied"], (nlohmann::json{"drag refit", "spin model"}));
  // Pretty-printed with a two-space indent and ending in a newline.
  EXPECT_EQ(json.out.substr(0, 4), "{\n  ");
  EXPECT_EQ(json.out.back(), '\n');

  RunResult csv = run_online(with(kMetricShot, {"--online", "-o", "csv"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  // Without --full the CSV holds only summary rows of metric, value and unit. The corrections are
  // joined with ';' into one cell.
  EXPECT_EQ(csv.out,
            "metric,value,unit\nsource,api,\ntime_of_flight,0.2390,s\nzero_angle,0.0573,degrees\n"
            "bc_confidence,91.00,%\nml_corrections,drag refit;spin model,\n");
}

TEST_F(OnlineTrajectory, WrappedValuesAndSkippedPoints) {
  // Values come bare or wrapped in {"value": ...}. Of the five entries only the first and last
  // reach the output. The second gives its velocity as a string and has no drop, the third has no
  // distance, and the fourth is not an object.
  answer(R"({"trajectory": [
      {"distance": {"value": 100}, "velocity": {"value": 2500}, "drop": {"value": -1.5}, "time": {"value": 0.12}},
      {"distance": 150, "velocity": "2400"},
      {"drop": -5, "velocity": 2300},
      "not a point",
      {"distance": 200, "velocity": 2300, "drop": -4, "energy": {"value": 1800}, "time": 0.25}],
    "results": {"max_height": {"value": 3}, "final_velocity": {"value": 2300}}})");
  RunResult r = run_online(with(kImperialShot, {"--online", "-o", "csv", "--full"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // Drift and energy missing from a point come out as 0.00.
  EXPECT_EQ(r.out,
            "range_yd,drop_in,drift_in,velocity_fps,energy_ft-lb,time_s\n"
            "100.00,-1.50,0.00,2500.00,0.00,0.1200\n"
            "200.00,-4.00,0.00,2300.00,1800.00,0.2500\n");
  RunResult box = run_online(with(kImperialShot, {"--online"}));
  ASSERT_EQ(box.status, 0) << box.err;
  EXPECT_TRUE(has_line(lines(box.out), "║ Time of Flight:       0.250 s          ║"));  // the last point's time
  EXPECT_TRUE(has_line(lines(box.out), "║ Impact Velocity:    2300.00 fps       ║"));
  // Here results gives max_height only in wrapped form, and the box then has no Max Ordinate line.
  EXPECT_FALSE(contains(box.out, "Max Ordinate"));
}

TEST_F(OnlineTrajectory, ServiceTextsAreQuotedInCsvAndCleanedForTheTerminal) {
  // The corrections hold a comma, double quotes, an ESC-led sequence and a BEL.
  answer(R"({"trajectory": [], "ml_corrections_applied": ["wind, gusts", "a \"b\"", "\u001b[31mred\u0007"]})");
  RunResult csv = run_online(with(kImperialShot, {"--online", "-o", "csv"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  // The comma makes the whole joined cell quoted, and the inner quotes are doubled. ESC and BEL
  // are dropped, leaving the printable "[31mred".
  EXPECT_EQ(lines(csv.out).back(), "ml_corrections,\"wind, gusts;a \"\"b\"\";[31mred\",");
  RunResult box = run_online(with(kImperialShot, {"--compare"}));
  ASSERT_EQ(box.status, 0) << box.err;
  // The comparison box drops the ESC byte in the same way.
  EXPECT_FALSE(contains(box.out, "\x1b"));
  EXPECT_TRUE(has_line(lines(box.out), "║   - [31mred                          ║"));

  // A server's error text is cleaned too.
  server_.on("/v1/calculate", reply(500, "broken\x1b]0;title\x07 here"));
  RunResult failed = run_online(with(kImperialShot, {"--online"}));
  EXPECT_EQ(failed.status, 1);
  // Only ESC and BEL go. The printable "]0;title" between them stays in the message.
  EXPECT_TRUE(contains(failed.err, "Error: API request failed: Server error 500: broken]0;title here\n"))
      << failed.err;
}

TEST_F(OnlineTrajectory, CompareShowsTheFirstTenPointsWhateverTheOutput) {
  answer(kThreePoints);
  // -o json does not change what --compare prints, which is still the box on stdout.
  RunResult three = run_online(with(kImperialShot, {"--compare", "-o", "json"}));
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(three.err, "Running comparison between local and API calculations...\n\n");
  const auto out = lines(three.out);
  EXPECT_EQ(out[1], "║     COMPARISON: LOCAL vs API           ║");
  EXPECT_TRUE(has_line(out, "║   - drag refit                       ║"));
  EXPECT_TRUE(has_line(out, "║ Range yd │ API Drop │Local Drop│  Δ Drop  ║"));
  // Three remote points give three rows. At the muzzle, Δ Drop is the API's -2.00 minus the local
  // 60.00, which is -62.00.
  EXPECT_EQ(comparison_rows(three.out), 3u);
  // At the muzzle the local path starts at the bore height (5 ft = 60 in).
  EXPECT_TRUE(has_line(out, "║      0.0 │    -2.00 │    60.00 │   -62.00 ║")) << three.out;
  EXPECT_EQ(out.back(), "");

  answer(many_points(250));
  // With 250 points the box shows only the first ten. In a metric run the heading reads metres.
  RunResult many = run_online(with(kMetricShot, {"--online", "--compare"}));
  ASSERT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(comparison_rows(many.out), 10u);
  EXPECT_TRUE(has_line(lines(many.out), "║ Range m │ API Drop │Local Drop│  Δ Drop  ║"));
  // The tenth point (i = 9) is 36 yd = 32.9 m, and its -0.81 in drop is -0.02 m. The eleventh, at
  // 40 yd, would be 36.6 m.
  EXPECT_TRUE(contains(many.out, "║     32.9 │    -0.02 │ "));  // the 10th point, 36 yd
  EXPECT_FALSE(contains(many.out, "║     36.6 │"));             // the 11th is not shown
}

TEST_F(OnlineTrajectory, PdfIsRefusedForRemoteResults) {
  answer(kThreePoints);
  // The output file is in the temporary home, so the check below can show it was never made.
  RunResult r = run_online(with(kImperialShot, {"--online", "-o", "pdf", "--output-file", home_.file("card.pdf")}));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_FALSE(std::filesystem::exists(home_.file("card.pdf")));
  EXPECT_EQ(r.err,
            "Error: PDF output is not supported for API trajectory results.\n"
            "Hint: Use local calculation (without --online) for PDF dope card generation.\n");
}

TEST_F(OnlineTrajectory, UnreachableServiceEndsWithStatusOneOrFallsBack) {
  // A local port where nothing listens, so the request ends in a network error. Consent is on
  // record, so no terms URL is needed.
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(unused_local_port());
  RunOptions options;
  options.env = {{"HOME", home_.path.string()}};
  options.args = with(kImperialShot, {"--online", "--api-url", nowhere});
  RunResult failed = run(options);
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.out.empty());
  const auto err = lines(failed.err);
  ASSERT_EQ(err.size(), 2u) << failed.err;
  // rfind at position 0 tests only the prefix, leaving the rest of the network message free.
  EXPECT_EQ(err[0].rfind("Error: API request failed: Network error: ", 0), 0u) << err[0];
  EXPECT_EQ(err[1], "Hint: Use --offline-fallback to use local calculation on API failure");

  // With the fallback, the local run's own report follows the warning.
  RunResult local = run_with_home(home_, kImperialShot);
  // A plain local run of the same shot. The fallback's stdout must match it exactly.
  ASSERT_EQ(local.status, 0) << local.err;
  options.args = with(kImperialShot, {"--online", "--offline-fallback", "--api-url", nowhere});
  RunResult fallback = run(options);
  ASSERT_EQ(fallback.status, 0) << fallback.err;
  EXPECT_EQ(fallback.out, local.out);
  EXPECT_EQ(fallback.err.rfind("Warning: API request failed: Network error: ", 0), 0u) << fallback.err;
  EXPECT_TRUE(contains(fallback.err, "\nFalling back to local calculation...\n\n")) << fallback.err;

  // The local run's dope card, too.
  const std::string card = home_.file("card.pdf");
  // With -o pdf the fallback writes the dope card to the file, and stdout stays empty.
  options.args = with(kImperialShot, {"--online", "--offline-fallback", "--api-url", nowhere, "--sample-trajectory",
                                      "-o", "pdf", "--output-file", card});
  RunResult pdf = run(options);
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_TRUE(pdf.out.empty());
  EXPECT_TRUE(contains(pdf.err, "Falling back to local calculation...\n\nPDF dope card written to: " + card + "\n"))
      << pdf.err;
  std::ifstream file(card, std::ios::binary);
  std::string head(5, '\0');
  file.read(head.data(), 5);
  // A PDF file begins with the five bytes "%PDF-".
  EXPECT_EQ(head, "%PDF-");
}

TEST_F(OnlineTrajectory, ConsentNeverFailsOpen) {
  // Without the record, every online run must fetch the terms. The server has no terms route yet,
  // so the fetch gets 404.
  std::filesystem::remove(home_.path / ".marvane" / "tos.json");
  answer(kThreePoints);

  // The terms cannot be fetched: an error, and nothing is sent.
  RunResult failed = run_online(with(kImperialShot, {"--online"}));
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(lines(failed.err).back(),
            "Error: \"Could not verify TOS acceptance: Failed to fetch Terms of Service: http status: 404\"");
  // The run must not go on as if consent had been given.
  EXPECT_FALSE(contains(failed.err, "Proceeding with online mode"));
  // With --offline-fallback the local run takes over.
  RunResult fallback = run_online(with(kImperialShot, {"--compare", "--offline-fallback"}));
  // --compare with a fallback shows only the local results box.
  ASSERT_EQ(fallback.status, 0) << fallback.err;
  EXPECT_TRUE(contains(fallback.out, "║         TRAJECTORY RESULTS             ║"));
  EXPECT_TRUE(contains(fallback.err, "Warning: Could not verify TOS acceptance: Failed to fetch Terms of Service: "
                                     "http status: 404\nFalling back to local calculation...\n\n"));
  // Neither run sent a calculation request.
  EXPECT_EQ(calculate_requests(), 0u);

  // Refused: the consent error, with or without the fallback.
  server_.on("/terms.txt", reply(200, "Be nice."));
  // "n" refuses the terms. Unlike the failed fetch above, the refusal ends the run with status 1
  // even though --offline-fallback is given.
  RunResult refused = run_online(with(kImperialShot, {"--compare", "--offline-fallback"}), "n\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(lines(refused.err).back(), "Error: \"Cannot use --online without accepting Terms of Service.\"");
  EXPECT_TRUE(refused.out.empty());
  EXPECT_EQ(calculate_requests(), 0u);

  // Accepted: recorded, and the request goes out.
  RunResult accepted = run_online(with(kImperialShot, {"--online"}), "yes\n");
  ASSERT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_TRUE(contains(accepted.out, "TRAJECTORY RESULTS (API/ML)"));
  // One request, because no earlier run in this test sent a calculation.
  EXPECT_EQ(calculate_requests(), 1u);
}

}  // namespace
}  // namespace marvane::e2e
