// The table fetched by --bc-table-auto is the table used: the file the
// manifest named and whose checksum was verified, not another file of the
// same caliber that happens to lie in the cache.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bc_table_fixtures.hpp"
#include "support/child_process.hpp"
#include "support/http_test_server.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

std::string crc_hex(const std::string& bytes) {
  const uLong crc =
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc));
  return hex;
}

TEST(Bc5dTableCacheE2e, TheVerifiedFileIsLoadedNotAnOlderOneBesideIt) {
  const std::string verified = test_fixtures::bc5d_fixture_bytes(0.308f, "verified");
  HttpTestServer server;
  server.on("/manifest.json", reply(200, R"({"tables": {"308": {"file": "bc5d_0308.bin", "size": 1, "crc32": ")" +
                                             crc_hex(verified) + R"("}}})"));
  server.on("/bc5d_0308.bin", reply(200, verified));

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string shows_the_table;  // a line only the verified table gives
  };
  const Case cases[] = {
      {"trajectory",
       {"trajectory", "-v", "2800", "-b", "0.5", "-m", "175", "-d", "0.308", "--bc-table-auto"},
       "BC5D Table: Loaded caliber 0.308 (v2, API verified, "},
      {"true-velocity",
       {"true-velocity", "--measured-drop", "3.5", "-b", "0.475", "-m", "175", "--range", "600", "-d", "0.308",
        "--offline", "--bc-table-auto"},
       "BC5D Table: Generated "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    TempDir cache;
    // An older, unverified table under the plain name the reader would try first.
    std::filesystem::create_directories(cache.path / "marvane-engine" / "bc5d");
    ASSERT_TRUE(write_bytes(cache.path / "marvane-engine" / "bc5d" / "bc5d_308.bin", "BC5D but not a table"));
    RunOptions options;
    options.args = with(c.args, {"--bc-table-url", server.base_url()});
    options.env = {{"HOME", home.path.string()}, {"XDG_CACHE_HOME", cache.path.string()}};
    const RunResult r = run(options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Downloaded bc5d_0308.bin ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.shows_the_table), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Warning"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace marvane::e2e
