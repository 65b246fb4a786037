// The terms consent of `marvane true-velocity` when its answer cannot be
// read: an error, never a refusal, and the stored record stays as it was.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/http_test_server.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

const std::vector<std::string> kTruing = {"true-velocity", "--measured-drop", "3.5", "-b",    "0.475",
                                          "-m",            "175",             "--range", "600", "-d",
                                          "0.308"};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TosConsentE2e, UnreadableAnswerIsAnErrorAndTheRecordStays) {
  HttpTestServer server;
  server.on("/terms.txt", reply(200, "The terms.\n"));
  TempDir home;
  const std::string old_record =
      "{\n  \"accepted\": true,\n  \"accepted_version\": \"2020-01-01\",\n  \"accepted_at\": \"1\",\n"
      "  \"terms_hash\": \"abc\"\n}";
  const std::string record = home.write_file(".marvane/tos.json", old_record);

  RunOptions options;
  options.args = with(kTruing, {"--api-url", server.base_url()});
  options.env = {{"HOME", home.path.string()}, {"MARVANE_TERMS_URL", server.base_url() + "/terms.txt"}};
  options.stdin_path = home.path.string();  // standard input is a folder
  const RunResult r = run(options);

  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with("Do you accept the Terms of Service? [y/N]: Error: \"Failed to read input: Is a "
                              "directory\"\n"))
      << r.err;
  EXPECT_EQ(r.err.find("not accepted"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(record), old_record);
  EXPECT_EQ(server.request_count(), 1u);  // the terms only: nothing went to the service
}

}  // namespace
}  // namespace marvane::e2e
