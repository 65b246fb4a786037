// The HTTP module as the real executable finds it: without it every offline
// run works and a remote call fails with a clear error; installed in
// lib/marvane it carries the call.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/http_test_server.hpp"

namespace marvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace marvane::test_support;

// kShot is a local trajectory run; it shows that the copied binary works without the module.
const std::vector<std::string> kShot = {"trajectory", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308"};
// kTruing is a true-velocity request; with --api-url added it is sent to the test server.
const std::vector<std::string> kTruing = {"true-velocity", "--measured-drop", "3.5", "-b",     "0.475", "-m",
                                          "175",           "--range",         "600", "-d",     "0.308"};

TEST(CurlModuleE2e, WithoutTheModuleOnlineCallsFailClearlyAndInstalledItCarriesThem) {
  HttpTestServer server;
  // The server answers /v1/true-velocity with fixed JSON; its effective_velocity_fps of 2712.5 is
  // the value later looked for in the JSON output.
  server.on("/v1/true-velocity",
            reply(200, R"({"effective_velocity_fps":2712.5,"velocity_adjustment_fps":-37.5,"adjustment_percent":-1.36,)"
                       R"("confidence":"high","iterations":7,"final_error_mil":0.01,"calculated_drop_mil":4.21})"));
  TempDir tree;
  TempDir home;
  // This home, with an accepted .marvane/tos.json already in place, is the HOME each run is given.
  home.write_file(".marvane/tos.json",
                  "{\"accepted\": true, \"accepted_version\": \"2026-01-26\", \"accepted_at\": \"1769400000\", "
                  "\"terms_hash\": \"abc\"}");
  fs::create_directories(tree.path / "bin");
  // The binary is copied into tree/bin, so the two module folders that the error message names,
  // bin and lib/marvane, both lie inside this temporary tree.
  const fs::path binary = tree.path / "bin" / "marvane";
  fs::copy_file(MARVANE_BINARY, binary);
  auto run_installed = [&](const std::vector<std::string>& args) {
    RunOptions options;
    options.binary = binary.string();
    options.args = args;
    // HOME, the cache folder and the working folder all point into the temporary home.
    options.env = {{"HOME", home.path.string()}, {"XDG_CACHE_HOME", (home.path / "cache").string()}};
    options.working_dir = home.path.string();
    return run(options);
  };
  // with appends the server URL and JSON output options to the truing arguments.
  const std::vector<std::string> remote = with(kTruing, {"--api-url", server.base_url(), "-o", "json"});

  const RunResult plain = run_installed(kShot);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("TRAJECTORY RESULTS"), std::string::npos) << plain.out;

  // Without the module the remote run exits with 1, writes nothing to standard output and prints
  // an exact message that names both folders it searched; the request count of zero shows no call
  // was made.
  const RunResult missing = run_installed(remote);
  EXPECT_EQ(missing.status, 1);
  EXPECT_FALSE(missing.signaled);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "Calculating effective velocity via API...\n"
                         "API Error: Network error: online support is not available: marvane-curl.so was not found in " +
                             (tree.path / "bin").string() + " or " + (tree.path / "lib" / "marvane").string() +
                             "\nHint: Use --offline for local calculation or --offline-fallback for automatic "
                             "fallback\n");
  EXPECT_EQ(server.request_count(), 0u);

  // Copying the built module into lib/marvane under the expected name is the only change before
  // the second run, which must now succeed and make exactly one request.
  fs::create_directories(tree.path / "lib" / "marvane");
  fs::copy_file(MARVANE_CURL_MODULE, tree.path / "lib" / "marvane" / "marvane-curl.so");
  const RunResult installed = run_installed(remote);
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_NE(installed.out.find("\"effective_velocity\": 2712.5"), std::string::npos) << installed.out;
  EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
}  // namespace marvane::e2e
