/*
 * Tests for the BC5D table pieces: the manifest reader, the file-name check, the cache-root choice
 * and `Bc5dDownloader`, all run against a local HTTP server with a cache in a temporary folder.
 * The helpers build manifest JSON whose entries carry a size and a zlib CRC-32 formatted by
 * `crc32_hex`, so each test can choose whether the downloader's checks pass or fail. The
 * `Bc5dDownload` fixture serves a manifest with one 19-byte table. It creates downloaders whose
 * log callback appends to `log`, then compares the request paths and the cache folder's entries
 * against what each scenario expects. The scenarios cover reuse, stale files, failed, mismatched
 * and killed downloads, links, hostile names and caliber matching.
 */
#include "online/bc_table_download.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/text.hpp"
#include "support/http_test_server.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using test_support::HttpTestServer;
using test_support::TempDir;

std::string crc_of(const std::string& bytes) {
  // `crc32(0L, Z_NULL, 0)` gives zlib's starting value, and the bytes are hashed from there. For
  // the empty string the formatted result is "00000000", as a later test checks.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                          static_cast<uInt>(bytes.size()));
  return crc32_hex(static_cast<std::uint32_t>(crc));
}

std::string read_file(const fs::path& path) {
  // The file is read in binary so the table's embedded NUL byte survives the comparison.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One manifest entry: "<key>": {"file": …, "size": …, "crc32": …}.
std::string entry(const std::string& key, const std::string& file, const std::string& bytes) {
  return "\"" + key + "\": {\"file\": \"" + file + "\", \"size\": " + std::to_string(bytes.size()) +
         ", \"crc32\": \"" + crc_of(bytes) + "\"}";
}

std::string manifest(const std::vector<std::string>& entries) {
  // Every manifest built here has version "3", so a test can confirm that the downloader kept the
  // manifest it read.
  std::string text = R"({"version": "3", "generated": "2026-01-02", "tables": {)";
  for (std::size_t i = 0; i < entries.size(); ++i) text += (i == 0 ? "" : ", ") + entries[i];
  return text + "}}";
}

std::string manifest_error(std::string_view text) {
  // On success this returns "(read)", so a case that should have failed shows up as a readable
  // mismatch. It also checks that every failure is of kind `ManifestParse`.
  auto read = read_bc5d_manifest(text);
  if (read.ok()) return "(read)";
  EXPECT_EQ(read.error().kind, Bc5dDownloadError::Kind::ManifestParse);
  return read.error().message();
}

TEST(Bc5dManifestReader, ReadsTheEntriesAndDefaultsTheInformationalFields) {
  // A numeric `version` and a missing `generated` both fall back to "unknown". Extra fields inside
  // an entry and unknown top-level keys are ignored, and "x" is accepted as a crc32 at read time.
  // The tables are ordered by key, so "224" comes first.
  auto read = read_bc5d_manifest(
      R"({"tables": {"308": {"file": "bc5d_308.bin", "size": 12, "crc32": "0000abcd", "extra": [1, {"a": 2}]},)"
      R"( "224": {"file": "bc5d_224.bin", "size": 0, "crc32": "x"}}, "version": 7, "other": {"tables": 1}} )");
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read->version, "unknown");
  EXPECT_EQ(read->generated, "unknown");
  ASSERT_EQ(read->tables.size(), 2u);
  EXPECT_EQ(read->tables.begin()->first, "224");
  const TableEntry& e = read->tables.at("308");
  EXPECT_EQ(e.file, "bc5d_308.bin");
  EXPECT_EQ(e.size, 12u);
  EXPECT_EQ(e.crc32, "0000abcd");

  // A key given twice counts as its last occurrence.
  auto twice = read_bc5d_manifest(R"({"version": "1", "tables": 5, "version": "2", "tables": {}})");
  ASSERT_TRUE(twice.ok()) << twice.error().message();
  EXPECT_EQ(twice->version, "2");
}

TEST(Bc5dManifestReader, RefusesManifestsWithTheFirstFailingCheck) {
  // 200 nested arrays go past what the JSON reader accepts, so this text must fail as a parse
  // error.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"[]", "Manifest parse error: Missing 'tables' field"},
      {R"({"tables": [1]})", "Manifest parse error: Missing 'tables' field"},
      {R"({"table": {}})", "Manifest parse error: Missing 'tables' field"},
      {R"({"tables": {"308": 5}})", "Manifest parse error: Missing 'file' for caliber 308"},
      {R"({"tables": {"308": {"file": 1, "size": 1, "crc32": "a"}}})",
       "Manifest parse error: Missing 'file' for caliber 308"},
      // The keys are checked in byte order, each entry file, size, crc32.
      {R"({"tables": {"308": {"file": "a", "size": 1.5, "crc32": "a"}, "224": {"file": "b", "size": 1}}})",
       "Manifest parse error: Missing 'crc32' for caliber 224"},
      {R"({"tables": {"308": {"file": "a", "size": -1, "crc32": "a"}}})",
       "Manifest parse error: Missing 'size' for caliber 308"},
      {R"({"tables": {"308": {"file": "a", "size": 1.5, "crc32": "a"}}})",
       "Manifest parse error: Missing 'size' for caliber 308"},
      {R"({"tables": {"308": {"file": "a", "size": "1", "crc32": "a"}}})",
       "Manifest parse error: Missing 'size' for caliber 308"},
      {R"({"tables": {"308": {"file": "a", "size": 1, "crc32": 1}}})",
       "Manifest parse error: Missing 'crc32' for caliber 308"},
      // A key from the server is shown on one line without control characters.
      {R"({"tables": {"3\u001b[2J\n08": 0}})", "Manifest parse error: Missing 'file' for caliber 3[2J08"},
      // ... nor characters that reorder what follows them.
      {R"({"tables": {"3\u202e80\u2066": 0}})", "Manifest parse error: Missing 'file' for caliber 380"},
      // A long key is cut to 64 characters and marked as cut.
      {"{\"tables\": {\"" + std::string(65, 'k') + "\": 0}}",
       "Manifest parse error: Missing 'file' for caliber " + std::string(64, 'k') + "..."},
      {"{\"tables\": {\"" + std::string(64, 'k') + "\": 0}}",
       "Manifest parse error: Missing 'file' for caliber " + std::string(64, 'k')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(manifest_error(c.text), c.message);
  }
  // Trailing text, a cut-off document, empty input, invalid UTF-8 inside a string and deep nesting
  // all fail in the JSON parser itself, before any field checks run.
  for (const std::string& text : {std::string("{\"tables\": {}} x"), std::string("{\"tables\": "), std::string(""),
                                 std::string("{\"tables\": {\"a\": \"\xff\"}}"), deep}) {
    SCOPED_TRACE(text.substr(0, 20));
    // `manifest_error` is called a second time only to print the message when the prefix check
    // fails.
    EXPECT_TRUE(manifest_error(text).starts_with("Manifest parse error: Failed to parse JSON: ")) << manifest_error(text);
  }
}

TEST(Bc5dManifestReader, OnlyPlainFileNamesAreAccepted) {
  // Names with inner or trailing dots, non-ASCII letters, a no-break space and characters outside
  // the BMP all count as plain.
  for (const char* name : {"bc5d_308.bin", "x", "a..", "a.b.", "ä.bin", "表\u00a0x", "\U0001f3af.bin"}) {
    EXPECT_TRUE(is_plain_file_name(name)) << name;
  }
  // Refused: empty names, "." and "..", either path separator, NUL, DEL, the C1 control NEL, and
  // invalid UTF-8.
  for (const std::string& name : {std::string(""), std::string("."), std::string(".."), std::string("../x"),
                                 std::string("/etc/x"), std::string("a/b"), std::string("a\\b"), std::string("a\0b", 3),
                                 std::string("a\nb"), std::string("a\x7f"), std::string("a\xc2\x85"),
                                 std::string("a\xff")}) {
    EXPECT_FALSE(is_plain_file_name(name)) << name;
  }
  // Hidden names (the cache's own pending files among them), and format
  // characters, which would show a name on the terminal other than it is.
  for (const char* name : {"..a", ".bc5d_308.bin", ".marvane-0123456789abcdef.tmp", "bc5d_\u202egnp.exe_0308.bin",
                           "bc5d_308\u2066.bin", "\u200fbc5d_308.bin", "bc5d\u00ad_308.bin", "\ufeffbc5d_308.bin",
                           "bc5d_308.bin\u200b", "bc5d_308\u2060.bin", "bc5d_308\u0600.bin",
                           "bc5d_308\U000e0041.bin", "bc5d_308\U0001343f.bin", "a\xed\xa0\x80", "a\xc0\xaf"}) {
    // The last two names are an encoded surrogate and an overlong encoding. `debug_quote` makes
    // invisible characters readable in the failure output.
    EXPECT_FALSE(is_plain_file_name(name)) << debug_quote(name);
  }
}

TEST(Bc5dCacheRoot, AbsoluteXdgCacheHomeElseTheHomeFoldersCache) {
  // The first field is the XDG value and the second is the home folder. An absolute XDG value wins
  // even when no home folder is known.
  EXPECT_EQ(bc5d_cache_root({"/var/cache/me", fs::path("/home/me")}), fs::path("/var/cache/me"));
  EXPECT_EQ(bc5d_cache_root({"/var/cache/me", std::nullopt}), fs::path("/var/cache/me"));
  // A relative, empty or missing XDG value falls back to the home folder's `.cache`, or to no root
  // at all when no home folder is known.
  for (const std::optional<std::string>& xdg : {std::optional<std::string>("cache"), std::optional<std::string>(""),
                                               std::optional<std::string>()}) {
    EXPECT_EQ(bc5d_cache_root({xdg, fs::path("/home/me")}), fs::path("/home/me/.cache"));
    EXPECT_EQ(bc5d_cache_root({xdg, std::nullopt}), std::nullopt);
  }
  // When no root can be found, `create` fails before any network use.
  auto none = Bc5dDownloader::create("http://127.0.0.1:1", false, {"relative", std::nullopt}, {});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message(), "Cache directory error: Could not determine cache directory");

  TempDir home;
  // A regular file stands where the cache root should be, so creating the folders fails. The
  // message names the full `marvane-engine/bc5d` path beneath it, followed by the system's reason.
  home.write_file("blocked", "a file where the cache folder should go");
  auto blocked = Bc5dDownloader::create("http://127.0.0.1:1", false, {home.file("blocked"), std::nullopt}, {});
  ASSERT_FALSE(blocked.ok());
  EXPECT_TRUE(blocked.error().message().starts_with("Cache directory error: Failed to create cache directory " +
                                                    home.file("blocked/marvane-engine/bc5d") + ": "))
      << blocked.error().message();
}

// A table server and a cache under a temporary folder.
class Bc5dDownload : public ::testing::Test {
 protected:
  // The explicit length keeps the embedded NUL and the bytes after it, which checks that the
  // download and the cache handle binary data.
  const std::string table = std::string("BC5D table bytes\0\x01\x02", 19);

  Bc5dDownload() {
    // These are the default replies. Tests override them per path with `on()`.
    server.on("/manifest.json", test_support::reply(200, manifest({entry("308", "bc5d_308.bin", table)})));
    server.on("/bc5d_308.bin", test_support::reply(200, table));
  }

  Bc5dDownloader downloader(bool refresh = false, const std::string& base_suffix = "") {
    // Every downloader shares this fixture's server and cache. The log lambda captures `this`, so
    // a downloader must not outlive the fixture. `refresh` asks for the table to be downloaded
    // again even when it is cached.
    auto made = Bc5dDownloader::create(server.base_url() + base_suffix, refresh, {cache.path.string(), std::nullopt},
                                       [this](std::string_view line) { log += std::string(line) + "\n"; });
    EXPECT_TRUE(made.ok());
    return std::move(made).value();
  }

  // This is the layout the downloader creates beneath the root it is given.
  fs::path folder() const { return cache.path / "marvane-engine" / "bc5d"; }
  fs::path cached() const { return folder() / "bc5d_308.bin"; }

  std::vector<std::string> paths() const {
    std::vector<std::string> seen;
    // The paths come back in the order the server received them, so tests can check both which
    // requests were made and their order.
    for (const auto& request : server.requests()) seen.push_back(request.path);
    return seen;
  }

  // Nothing but the named files is left in the cache folder.
  std::vector<std::string> cache_entries() const {
    std::vector<std::string> names;
    // `directory_iterator` also lists hidden entries, so any leftover temporary file would show.
    // Sorting makes the comparison independent of directory order.
    for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  HttpTestServer server;
  TempDir cache;
  std::string log;
};

TEST_F(Bc5dDownload, FetchesTheTableIntoTheCacheAndThenReusesIt) {
  // The base URL's trailing slashes are dropped. The first call fetches the manifest and then the
  // table, and logs two lines with the 19-byte size.
  Bc5dDownloader first = downloader(false, "///");
  EXPECT_EQ(first.base_url(), server.base_url());
  EXPECT_EQ(first.cache_dir(), folder());
  auto path = first.ensure_table(0.308);
  ASSERT_TRUE(path.ok()) << path.error().message();
  EXPECT_EQ(*path, cached());
  EXPECT_EQ(read_file(cached()), table);
  EXPECT_EQ(log, "Downloading BC5D table: bc5d_308.bin...\nDownloaded bc5d_308.bin (19 bytes)\n");
  EXPECT_EQ(paths(), (std::vector<std::string>{"/manifest.json", "/bc5d_308.bin"}));
  EXPECT_EQ(cache_entries(), std::vector<std::string>{"bc5d_308.bin"});
  ASSERT_TRUE(first.manifest().has_value());
  EXPECT_EQ(first.manifest()->version, "3");

  // The same downloader keeps its manifest; the file is cached.
  log.clear();
  // The second call on the same downloader makes no request (the count stays at 2) and logs
  // nothing.
  ASSERT_TRUE(first.ensure_table(0.308).ok());
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_EQ(log, "");

  // A later run fetches the manifest afresh but not the matching table.
  Bc5dDownloader second = downloader();
  // 0.3081 maps to the same key "308", and the cached file's checksum matches, so only the
  // manifest is fetched.
  ASSERT_TRUE(second.ensure_table(0.3081).ok());
  EXPECT_EQ(paths(), (std::vector<std::string>{"/manifest.json", "/bc5d_308.bin", "/manifest.json"}));
  EXPECT_EQ(log, "");

  // Refreshing downloads it again all the same.
  Bc5dDownloader refreshing = downloader(true);
  // Manifest plus table on top of the earlier three requests gives five.
  ASSERT_TRUE(refreshing.ensure_table(0.308).ok());
  EXPECT_EQ(server.request_count(), 5u);
  EXPECT_EQ(log, "Downloading BC5D table: bc5d_308.bin...\nDownloaded bc5d_308.bin (19 bytes)\n");
}

TEST_F(Bc5dDownload, AStaleCachedFileIsReplacedAfterAWarning) {
  // The cached file has the wrong checksum. It is replaced after a warning, and only the final
  // name is left in the folder.
  fs::create_directories(folder());
  std::ofstream(cached(), std::ios::binary) << "an older table";
  auto path = downloader().ensure_table(0.308);
  ASSERT_TRUE(path.ok()) << path.error().message();
  EXPECT_EQ(log,
            "Warning: Cached table checksum mismatch, re-downloading...\n"
            "Downloading BC5D table: bc5d_308.bin...\nDownloaded bc5d_308.bin (19 bytes)\n");
  EXPECT_EQ(read_file(cached()), table);
  EXPECT_EQ(cache_entries(), std::vector<std::string>{"bc5d_308.bin"});
}

TEST_F(Bc5dDownload, AFailedOrMismatchedDownloadLeavesTheCacheAsItWas) {
  // Each failure below uses a fresh downloader against the same stale file. Afterwards the old
  // contents and the folder listing must be unchanged.
  fs::create_directories(folder());
  std::ofstream(cached(), std::ios::binary) << "an older table";

  server.on("/bc5d_308.bin", test_support::reply(200, "tampered table bytes"));
  // The expected message names both the checksum the manifest gave and the one computed from the
  // bytes received.
  auto mismatch = downloader().ensure_table(0.308);
  ASSERT_FALSE(mismatch.ok());
  EXPECT_EQ(mismatch.error().message(),
            "Checksum mismatch: expected " + crc_of(table) + ", got " + crc_of("tampered table bytes"));

  test_support::ScriptedReply cut = test_support::reply(200, table.substr(0, 5));
  cut.content_length = table.size();  // the connection ends before the body does
  server.on("/bc5d_308.bin", cut);
  auto broken = downloader().ensure_table(0.308);
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().message().starts_with("Network error: Failed to read response: "))
      << broken.error().message();

  // A failed table request reports its HTTP status.
  server.on("/bc5d_308.bin", test_support::reply(500, "down"));
  auto refused = downloader().ensure_table(0.308);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "Network error: http status: 500");

  EXPECT_EQ(read_file(cached()), "an older table");
  EXPECT_EQ(cache_entries(), std::vector<std::string>{"bc5d_308.bin"});
}

TEST_F(Bc5dDownload, AKilledDownloadLeavesNothingAndEarlierPartialOnesAreRemoved) {
  fs::create_directories(folder());
  std::ofstream(cached(), std::ios::binary) << "an older table";
  // The table's body is held back until the client goes away.
  test_support::ScriptedReply slow = test_support::reply(200, table);
  slow.body_delay = std::chrono::minutes(5);
  server.on("/bc5d_308.bin", slow);

  // A separate process lets the download be killed while it is in progress. `_exit` skips atexit
  // handlers and static destructors in the copied test process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    (void)downloader(true).ensure_table(0.308);
    ::_exit(0);
  }
  // Killed once the table request is out, that is while the download runs.
  const auto asked_for_table = [this] {
    const auto seen = paths();
    return std::find(seen.begin(), seen.end(), "/bc5d_308.bin") != seen.end();
  };
  // The parent polls up to 6000 × 10 ms = 60 s for the table request, then kills the child while
  // its body is still held back.
  for (int i = 0; i < 6000 && !asked_for_table(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(asked_for_table());
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // After the kill, the folder still holds only the old file, with its old contents.
  EXPECT_EQ(cache_entries(), std::vector<std::string>{"bc5d_308.bin"});
  EXPECT_EQ(read_file(cached()), "an older table");

  // Partial downloads an earlier version left: gone after the next download.
  std::ofstream(folder() / ".bc5d-download-0123456789abcdef") << "half a table";
  std::ofstream(folder() / ".bc5d-download-notours") << "left alone";
  server.on("/bc5d_308.bin", test_support::reply(200, table));
  ASSERT_TRUE(downloader().ensure_table(0.308).ok());
  EXPECT_EQ(cache_entries(), (std::vector<std::string>{".bc5d-download-notours", "bc5d_308.bin"}));
  EXPECT_EQ(read_file(cached()), table);
}

// A link at the cached name points to a file outside the cache. The download replaces the link
// itself with a regular file and leaves the link's target untouched.
TEST_F(Bc5dDownload, ALinkAtTheCachedNameIsReplacedNotFollowed) {
  TempDir outside;
  const std::string sentinel = outside.write_file("sentinel", "keep me");
  fs::create_directories(folder());
  fs::create_symlink(sentinel, cached());
  auto path = downloader().ensure_table(0.308);
  ASSERT_TRUE(path.ok()) << path.error().message();
  EXPECT_FALSE(fs::is_symlink(cached()));
  EXPECT_EQ(read_file(cached()), table);
  EXPECT_EQ(read_file(sentinel), "keep me");
}

TEST_F(Bc5dDownload, HostileFileNamesFailTheManifestBeforeAnythingIsFetched) {
  TempDir outside;
  const std::string sentinel = outside.write_file("x", "keep me");
  // The cache folder is <cache>/marvane-engine/bc5d: three levels up is the
  // temporary folder that also holds `outside`.
  const std::string up = "../../../" + outside.path.filename().string() + "/x";
  for (const std::string& name : {std::string("../x"), up, sentinel, std::string(".."), std::string("a/b"),
                                 std::string("a\\\\b"), std::string("a\\u0000b"), std::string("")}) {
    SCOPED_TRACE(name);
    // The bad name sits on entry 308 while 224 is asked for. The whole manifest is still refused,
    // and the name check surfaces as a missing 'file'.
    server.on("/manifest.json", test_support::reply(200, manifest({entry("224", "ok.bin", table),
                                                                   entry("308", name, table)})));
    const std::size_t before = server.request_count();
    auto path = downloader().ensure_table(0.224);
    ASSERT_FALSE(path.ok());
    EXPECT_EQ(path.error().message(), "Manifest parse error: Missing 'file' for caliber 308");
    EXPECT_EQ(server.request_count(), before + 1);  // the manifest only
    EXPECT_EQ(read_file(sentinel), "keep me");
  }
  // None of the hostile names led to anything being written into the cache.
  EXPECT_TRUE(cache_entries().empty());
}

TEST_F(Bc5dDownload, CaliberKeysAndTheAvailableList) {
  const std::string small = "small";
  // Keys such as "6.5mm" and "+338" stand beside plain three-digit keys. Only e.bin and f.bin are
  // served, so a wrong match would fail the fetch.
  server.on("/manifest.json",
            test_support::reply(200, manifest({entry("224", "a.bin", small), entry("308", "b.bin", small),
                                               entry("6.5mm", "c.bin", small), entry("+338", "d.bin", small),
                                               entry("309", "e.bin", small), entry("300", "f.bin", small)})));
  server.on("/e.bin", test_support::reply(200, small));
  server.on("/f.bin", test_support::reply(200, small));
  Bc5dDownloader d = downloader();
  // 0.3085 must match key 309, not 308.
  auto rounded = d.ensure_table(0.3085);
  ASSERT_TRUE(rounded.ok()) << rounded.error().message();
  EXPECT_EQ(rounded->filename(), "e.bin");
  // 7.62 / 25.4 = 0.3, which matches key 300.
  auto metric = d.ensure_table(7.62 / 25.4);
  ASSERT_TRUE(metric.ok()) << metric.error().message();
  EXPECT_EQ(metric->filename(), "f.bin");

  server.on("/manifest.json", test_support::reply(200, manifest({entry("224", "a.bin", small),
                                                                 entry("308", "b.bin", small),
                                                                 entry("6.5mm", "c.bin", small),
                                                                 entry("+338", "d.bin", small)})));
  // No key matches 0.264. The message also gives the size in millimetres (0.264 × 25.4 ≈ 6.7) and
  // lists the available calibers, with "+338" shown as 338 and "6.5mm" left out.
  auto missing = downloader().ensure_table(0.264);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, Bc5dDownloadError::Kind::CaliberNotAvailable);
  EXPECT_EQ(missing.error().message(),
            "No BC5D table available for caliber 0.264 (6.7mm)\nAvailable calibers: 224, 308, 338");
}

TEST_F(Bc5dDownload, AnEmptyTableWithItsChecksumIsAccepted) {
  // A table of size 0 whose CRC is "00000000" passes the checks and leaves an empty file at the
  // cached path.
  server.on("/manifest.json", test_support::reply(200, manifest({entry("308", "bc5d_308.bin", "")})));
  server.on("/bc5d_308.bin", test_support::reply(200, ""));
  ASSERT_EQ(crc_of(""), "00000000");
  auto path = downloader().ensure_table(0.308);
  ASSERT_TRUE(path.ok()) << path.error().message();
  EXPECT_EQ(fs::file_size(*path), 0u);
}

TEST_F(Bc5dDownload, ManifestFailures) {
  // A 404 for the manifest is reported as a network error with its status, and the downloader
  // keeps no manifest.
  server.on("/manifest.json", test_support::reply(404, "gone"));
  Bc5dDownloader d = downloader();
  auto missing = d.ensure_table(0.308);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "Network error: http status: 404");
  EXPECT_FALSE(d.manifest().has_value());

  // A failed fetch is tried again by the next call.
  server.on("/manifest.json", test_support::reply(200, "{not json"));
  auto garbled = d.ensure_table(0.308);
  ASSERT_FALSE(garbled.ok());
  EXPECT_TRUE(garbled.error().message().starts_with("Manifest parse error: Failed to parse JSON: "));
  EXPECT_EQ(server.request_count(), 2u);

  // `create` succeeds with nothing listening on the port. The failure appears only when
  // `ensure_table` first contacts the server.
  auto refused = Bc5dDownloader::create("http://127.0.0.1:" + std::to_string(test_support::unused_local_port()),
                                        false, {cache.path.string(), std::nullopt}, {});
  ASSERT_TRUE(refused.ok());
  auto unreachable = refused->ensure_table(0.308);
  ASSERT_FALSE(unreachable.ok());
  EXPECT_TRUE(unreachable.error().message().starts_with("Network error: Connection failed: "))
      << unreachable.error().message();
}

}  // namespace
}  // namespace marvane
