/*
 * Tests the terms-of-service consent flow. check_tos_accepted reads a stored record.
 * prompt_tos_acceptance fetches the terms over HTTP, prints them, reads one answer and writes the
 * record. ensure_tos_accepted prompts only when the record does not show acceptance of the current
 * version. The TosConsentFlow fixture gives each call a TosContext whose home folder is a
 * temporary directory (or none when has_home is false), whose terms URL points to a local test
 * server, and whose answer and output are string streams, so tests can inspect what was shown,
 * fetched and written. Standalone tests cover reading a line from a descriptor, the hash, the
 * record's written form and locating the home folder.
 */
#include "online/tos_consent.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/http_test_server.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using test_support::HttpTestServer;

// Eighty equals signs, the rule drawn around the banner and after the terms.
const std::string kRule(80, '=');
// Ends with a line feed, which gives the blank line the banner test expects after the terms.
const std::string kTerms = "Marvane online terms.\nUse it kindly.\n";

// A record as the program writes it.
std::string record(bool accepted, const std::string& version = "2026-01-26") {
  // The default version is the one these tests treat as current, so record(true) reads as
  // accepted. accepted_at and terms_hash are fixed values that the check does not compare.
  return std::string("{\n  \"accepted\": ") + (accepted ? "true" : "false") + ",\n  \"accepted_version\": \"" + version +
         "\",\n  \"accepted_at\": \"1769400000\",\n  \"terms_hash\": \"abc\"\n}";
}

class TosConsentFlow : public ::testing::Test {
 protected:
  // Every test starts with these terms served. A test that needs other terms re-registers the same
  // path.
  TosConsentFlow() { server.on("/terms.txt", test_support::reply(200, kTerms)); }

  // Resets the streams for each call. str() loads the answer, clear() drops the eof and fail flags
  // left by an earlier read, and emptying output makes output.str() show only this call's text.
  TosContext context(const std::string& answer) {
    input.str(answer);
    input.clear();
    output.str("");
    TosContext c;
    // has_home is read when the lambda runs, so setting it to false affects calls made afterwards.
    c.home_dir = [this]() -> std::optional<fs::path> {
      if (!has_home) return std::nullopt;
      return home.path;
    };
    c.terms_url = server.base_url() + "/terms.txt";
    // End of input gives an empty answer, not an error. A line feed is added back only when
    // getline stopped at one, so "y" with no line feed stays "y".
    c.read_answer = [this]() -> Result<std::string, std::string> {
      std::string line;
      if (!std::getline(input, line)) return line;
      return input.eof() ? line : line + "\n";
    };
    c.output = &output;
    return c;
  }

  fs::path folder() const { return home.path / ".marvane"; }
  fs::path record_path() const { return folder() / "tos.json"; }

  // The folder is created first because opening a stream does not create missing folders.
  void write_record(const std::string& text) const {
    fs::create_directories(folder());
    std::ofstream(record_path(), std::ios::binary) << text;
  }

  std::string read_record() const {
    std::ifstream in(record_path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Names in the .marvane folder other than the record.
  std::vector<std::string> strays() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) {
      if (entry.path().filename() != "tos.json") names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // A fresh temporary directory per test stands in as the home folder.
  test_support::TempDir home;
  bool has_home = true;
  HttpTestServer server;
  std::istringstream input;
  std::ostringstream output;
};

TEST_F(TosConsentFlow, RecordStatesAsCheckSeesThem) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // Acceptance needs accepted as boolean true, the exact current version, and string values for
  // accepted_at (even empty) and terms_hash. Unknown keys, trailing white space and a four-element
  // array are allowed. A missing key, a duplicate key, a wrong type, trailing text, a version with
  // a trailing space or another date, empty input, a bare value, or invalid UTF-8 all read as not
  // accepted.
  const Case cases[] = {
      {record(true), true},
      {R"({"accepted":true,"accepted_version":"2026-01-26","accepted_at":"","terms_hash":"zz"})", true},
      {record(true) + " \n\t", true},
      {R"({"extra":[1,{"a":null}],"accepted":true,"accepted_version":"2026-01-26","accepted_at":"0","terms_hash":"1"})",
       true},
      {R"([true,"2026-01-26","0","1"])", true},
      {record(true, "2025-01-01"), false},
      {record(true, "2026-01-26 "), false},
      {record(false), false},
      {R"({"accepted":true,"accepted_version":"2026-01-26","accepted_at":"0"})", false},
      {R"({"accepted":true,"accepted":true,"accepted_version":"2026-01-26","accepted_at":"0","terms_hash":"1"})",
       false},
      {R"({"accepted":"true","accepted_version":"2026-01-26","accepted_at":"0","terms_hash":"1"})", false},
      {R"({"accepted":true,"accepted_version":"2026-01-26","accepted_at":0,"terms_hash":"1"})", false},
      {R"({"accepted":1,"accepted_version":"2026-01-26","accepted_at":"0","terms_hash":"1"})", false},
      {R"({"accepted":true,"accepted_version":"2026-01-26","accepted_at":null,"terms_hash":"1"})", false},
      {record(true) + "x", false},
      {record(true) + "{}", false},
      {R"([true,"2026-01-26","0"])", false},
      {"", false},
      {"true", false},
      {"{\"accepted\":true,\"accepted_version\":\"2026-01-26\xff\",\"accepted_at\":\"0\",\"terms_hash\":\"1\"}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case overwrites the record left by the one before.
    write_record(c.text);
    EXPECT_EQ(check_tos_accepted(context("")), c.accepted);
  }
  fs::remove(record_path());
  EXPECT_FALSE(check_tos_accepted(context("")));
  // A folder at the record path cannot be read, so consent reads as not given.
  fs::create_directory(record_path());
  EXPECT_FALSE(check_tos_accepted(context("")));
  fs::remove(record_path());
  ASSERT_EQ(::mkfifo(record_path().c_str(), 0600), 0);  // must not wait for a writer
  EXPECT_FALSE(check_tos_accepted(context("")));
  // Without a home folder there is no record path, so consent is not given either.
  has_home = false;
  EXPECT_FALSE(get_tos_file_path(context("")).has_value());
  EXPECT_FALSE(check_tos_accepted(context("")));
  // Checking only reads. It neither fetches the terms nor prints anything.
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_EQ(output.str(), "");
}

TEST_F(TosConsentFlow, AcceptanceShowsBannerAndTermsAndWritesTheRecord) {
  const auto before = std::time(nullptr);
  auto result = prompt_tos_acceptance(context("y\n"));
  const auto after = std::time(nullptr);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, TosConsent::Accepted);

  const std::string url = server.base_url() + "/terms.txt";
  // The title is indented by 20 spaces. Two line feeds follow the terms, and a line feed follows
  // the prompt, because the answer comes from a stream and is not echoed.
  EXPECT_EQ(output.str(), "\n\n" + kRule + "\n" + std::string(20, ' ') + "TERMS OF SERVICE ACCEPTANCE REQUIRED\n" +
                              kRule + "\n\nThe --online feature sends data to a proprietary cloud service.\n" +
                              "Before using this feature, you must accept the Terms of Service.\n\n" +
                              "Fetching Terms of Service from " + url + "...\n\n" +
                              // the terms end with a line feed: an empty line follows
                              kTerms + "\n\n" + kRule + "\n\nDo you accept the Terms of Service? [y/N]: " +
                              "\nTerms of Service accepted. This will not be shown again unless the terms change.\n\n");

  const std::string text = read_record();
  const auto stored = read_tos_record(text);
  ASSERT_TRUE(stored.ok()) << stored.error();
  EXPECT_TRUE(stored->accepted);
  EXPECT_EQ(stored->accepted_version, "2026-01-26");
  // The hash is taken over the terms exactly as fetched.
  EXPECT_EQ(stored->terms_hash, fnv1a_hex(kTerms));
  const long long at = std::stoll(stored->accepted_at);
  // accepted_at is whole seconds since the epoch written as a decimal string, so it must fall
  // between the two clock readings.
  EXPECT_GE(at, before);
  EXPECT_LE(at, after);
  // Parsing and re-writing gives the same text, so the file holds exactly the form tos_record_text
  // produces.
  EXPECT_EQ(text, tos_record_text(*stored));
  EXPECT_TRUE(strays().empty());

  // Accepted once: nothing is fetched or shown again.
  const auto fetches = server.request_count();
  // With the current version accepted, ensure_tos_accepted returns at once, with no fetch and no
  // output.
  auto again = ensure_tos_accepted(context(""));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, TosConsent::Accepted);
  EXPECT_EQ(output.str(), "");
  EXPECT_EQ(server.request_count(), fetches);
}

TEST_F(TosConsentFlow, AnswersAreTrimmedAndLowerCased) {
  // Only "y" or "yes" is accepted, ignoring case and surrounding white space. Only the first line
  // counts, so "\ny\n" is refused, and end of input with no answer is a refusal, not an error.
  const std::pair<std::string, bool> cases[] = {
      {"Y  \n", true},          {"  YES\n", true},  {"yes\r\n", true},  {"y", true},
      {"\xc2\xa0yEs\xe3\x80\x80\n", true},          {"\n", false},      {"", false},
      {"n\n", false},           {"no\n", false},    {"yes please\n", false},
      {"ye\n", false},          {"yess\n", false},  {"\ny\n", false},   {"y es\n", false},
  };
  for (const auto& [answer, accepted] : cases) {
    SCOPED_TRACE(answer);
    auto result = prompt_tos_acceptance(context(answer));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, accepted ? TosConsent::Accepted : TosConsent::Refused);
    const auto stored = read_tos_record(read_record());
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->accepted, accepted);  // a refusal is recorded too
    if (!accepted) {
      EXPECT_NE(output.str().find("\nTerms of Service not accepted. The --online feature cannot be used.\n"
                                  "You can still use local calculations by omitting the --online flag.\n\n"),
                std::string::npos);
    }
  }
}

TEST_F(TosConsentFlow, RefusalAsksAgainNextTime) {
  // A stored refusal does not end the question. Each call fetches the terms and asks again.
  auto first = ensure_tos_accepted(context("n\n"));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, TosConsent::Refused);
  EXPECT_EQ(server.request_count(), 1u);

  auto second = ensure_tos_accepted(context("yes\n"));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, TosConsent::Accepted);
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_NE(output.str().find("Do you accept"), std::string::npos);
}

TEST_F(TosConsentFlow, TermsThatCannotBeHadAreErrorsAndNothingIsAskedOrWritten) {
  struct Case {
    std::string url;
    std::string error;
  };
  test_support::ScriptedReply cut = test_support::reply(200, "short");
  cut.content_length = 50;
  server.on("/gone.txt", test_support::reply(404, "no terms here"));
  server.on("/broken.txt", test_support::reply(500, ""));
  server.on("/latin1.txt", test_support::reply(200, "Conditions g\xe9n\xe9rales"));
  server.on("/cut.txt", cut);
  const std::string base = server.base_url();
  // An error status or a refused connection comes back as a fetch failure, while a non-UTF-8 or
  // truncated body is a read failure. For the truncated body only the prefix is fixed.
  const Case cases[] = {
      {base + "/gone.txt", "Failed to fetch Terms of Service: http status: 404"},
      {base + "/broken.txt", "Failed to fetch Terms of Service: http status: 500"},
      {"http://127.0.0.1:" + std::to_string(test_support::unused_local_port()) + "/terms.txt",
       "Failed to fetch Terms of Service: " + std::system_category().message(ECONNREFUSED)},
      {base + "/latin1.txt", "Failed to read Terms of Service: response body is not valid UTF-8"},
      {base + "/cut.txt", "Failed to read Terms of Service: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    TosContext ctx = context("y\n");
    ctx.terms_url = c.url;
    auto result = ensure_tos_accepted(ctx);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind(c.error, 0), 0u) << result.error();
    EXPECT_EQ(output.str().find("Do you accept"), std::string::npos);
    // A read position of 0 shows that no answer was taken from the input.
    EXPECT_EQ(input.tellg(), 0);  // the answer was never read
    // Not even the folder is created when the terms cannot be had.
    EXPECT_FALSE(fs::exists(folder()));
  }
}

TEST_F(TosConsentFlow, TermsAreShownWithoutControlCharactersButHashedAsSent) {
  const std::string raw = "Terms\r\n\x1b[2J\tclause \xc2\x9b" "1;1H one\x07\n";
  server.on("/terms.txt", test_support::reply(200, raw));
  auto result = prompt_tos_acceptance(context("y\n"));
  ASSERT_TRUE(result.ok());
  // Line feeds and tabs stay. The carriage return, ESC, BEL and the bytes before "1;1H" are
  // dropped, while the stored hash still covers the raw bytes.
  EXPECT_NE(output.str().find("Terms\n[2J\tclause 1;1H one\n\n\n" + kRule), std::string::npos) << output.str();
  const auto stored = read_tos_record(read_record());
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->terms_hash, fnv1a_hex(raw));
}

TEST_F(TosConsentFlow, NoHomeFolderIsFoundOnlyAfterAsking) {
  has_home = false;
  // The home folder is looked up only when the answer must be recorded. An acceptance without one
  // is an error, raised after the prompt has been shown.
  auto accepted = prompt_tos_acceptance(context("y\n"));
  ASSERT_FALSE(accepted.ok());
  EXPECT_EQ(accepted.error(), "Could not determine home directory");
  EXPECT_NE(output.str().find(kTerms + "\n\n" + kRule + "\n\nDo you accept the Terms of Service? [y/N]: "),
            std::string::npos);

  // A refusal still stands without a place to record it.
  auto refused = ensure_tos_accepted(context("n\n"));
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(*refused, TosConsent::Refused);
  EXPECT_NE(output.str().find("Warning: Could not determine home directory\n"), std::string::npos);
}

TEST_F(TosConsentFlow, UnwritableRecordIsAnErrorForAnAcceptance) {
  // As root, permissions do not stop a write; things in the way do.
  std::ofstream(folder()) << "a file where the folder belongs";
  // A file standing where the folder belongs makes creating the folder fail.
  auto no_folder = prompt_tos_acceptance(context("y\n"));
  ASSERT_FALSE(no_folder.ok());
  EXPECT_EQ(no_folder.error().rfind("Failed to create .marvane directory: ", 0), 0u) << no_folder.error();
  fs::remove(folder());

  // A folder at the record path makes the write fail, and the failed write leaves no other file
  // behind.
  fs::create_directories(record_path());
  auto in_the_way = prompt_tos_acceptance(context("y\n"));
  ASSERT_FALSE(in_the_way.ok());
  EXPECT_EQ(in_the_way.error().rfind("Failed to write TOS acceptance file: ", 0), 0u) << in_the_way.error();
  EXPECT_TRUE(strays().empty());

  // A refusal that cannot be written is only a warning, and the result is still Refused.
  auto refused = prompt_tos_acceptance(context("no\n"));
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(*refused, TosConsent::Refused);
  EXPECT_NE(output.str().find("Warning: Failed to write TOS acceptance file: "), std::string::npos);
}

TEST_F(TosConsentFlow, FailedWriteLeavesTheOldRecordWhole) {
  const std::string old = record(false, "2020-01-01");
  write_record(old);
  // Writes past 16 bytes fail with EFBIG, even for root.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that going past the file size limit fails the write with EFBIG instead
  // of ending the process. Both the limit and the handler are restored before any assertion.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto result = prompt_tos_acceptance(context("y\n"));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Failed to write TOS acceptance file: " + std::system_category().message(EFBIG));
  // The old record is unchanged byte for byte and nothing else remains, so a failed write does not
  // truncate the existing record.
  EXPECT_EQ(read_record(), old);
  EXPECT_TRUE(strays().empty());
}

TEST_F(TosConsentFlow, InputThatCannotBeReadIsAnErrorAndLeavesTheRecord) {
  const std::string old = record(true, "2020-01-01");
  write_record(old);
  TosContext broken = context("");
  // A read error becomes an error carrying the reader's text behind a fixed prefix. It is never
  // treated as a refusal.
  broken.read_answer = []() -> Result<std::string, std::string> { return make_err(std::string("Is a directory")); };
  auto failed = prompt_tos_acceptance(broken);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Failed to read input: Is a directory");

  // An answer that is not valid UTF-8 is also a read error, and in both cases the stored record is
  // left as it was.
  auto not_utf8 = prompt_tos_acceptance(context("y\xff\n"));
  ASSERT_FALSE(not_utf8.ok());
  EXPECT_EQ(not_utf8.error(), "Failed to read input: stream did not contain valid UTF-8");
  EXPECT_EQ(read_record(), old);
  EXPECT_TRUE(strays().empty());
}

TEST(TosAnswer, ReadsOneLineAndTellsAFailureFromTheEnd) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  // " Yes \n" is 6 bytes and "next line" is 9, which makes 15 in all.
  ASSERT_EQ(::write(fds[1], " Yes \nnext line", 15), 15);
  ::close(fds[1]);
  // The line feed stays in the returned text. Trimming is left to the caller.
  EXPECT_EQ(read_line_from(fds[0]).value(), " Yes \n");
  EXPECT_EQ(read_line_from(fds[0]).value(), "next line");  // what follows stays for the next reader
  EXPECT_EQ(read_line_from(fds[0]).value(), "");            // the end of input
  ::close(fds[0]);

  // Standard input that is a folder: a read error, not an empty answer.
  test_support::TempDir dir;
  // Opening a folder read-only succeeds, but reading from it fails with EISDIR, which must come
  // back as an error.
  const int folder = ::open(dir.path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  auto from_folder = read_line_from(folder);
  ::close(folder);
  ASSERT_FALSE(from_folder.ok());
  EXPECT_EQ(from_folder.error(), std::system_category().message(EISDIR));
}

TEST_F(TosConsentFlow, OversizedRecordIsUnreadable) {
  // An accepted record padded with white space past 1 MiB.
  write_record(record(true) + std::string(kMaxTosRecordBytes - record(true).size(), ' '));
  // The size limit is inclusive: exactly kMaxTosRecordBytes is read, and one byte more makes the
  // record unreadable.
  EXPECT_TRUE(check_tos_accepted(context("")));
  write_record(record(true) + std::string(kMaxTosRecordBytes - record(true).size() + 1, ' '));
  EXPECT_FALSE(check_tos_accepted(context("")));
}

TEST(TosRecord, HashAndWrittenForm) {
  EXPECT_EQ(fnv1a_hex(""), "cbf29ce484222325");
  EXPECT_EQ(fnv1a_hex("abc"), "e71fa2190541574b");
  EXPECT_EQ(fnv1a_hex("terms 34200"), "8ee85289ba38ab");  // high digits zero: 14 digits

  TosAcceptance r;
  r.accepted = false;
  r.accepted_version = "2026-01-26";
  r.accepted_at = "0";
  r.terms_hash = "cbf29ce484222325";
  // The keys always come in a fixed order, indented by two spaces, with no line feed after the
  // closing brace.
  EXPECT_EQ(tos_record_text(r),
            "{\n  \"accepted\": false,\n  \"accepted_version\": \"2026-01-26\",\n  \"accepted_at\": \"0\",\n"
            "  \"terms_hash\": \"cbf29ce484222325\"\n}");
}

TEST(TosRecord, HomeFolderFromHomeElseTheUserDatabase) {
  const char* saved = std::getenv("HOME");
  const std::string kept = saved != nullptr ? saved : "";
  ::setenv("HOME", "/some/where", 1);
  // A set HOME is used as given, and the record path is HOME/.marvane/tos.json.
  EXPECT_EQ(user_home_dir(), fs::path("/some/where"));
  EXPECT_EQ(get_tos_file_path(default_tos_context()), fs::path("/some/where/.marvane/tos.json"));
  ::setenv("HOME", "", 1);
  // With HOME empty, the folder comes from the user database. HOME is restored before any
  // assertion, so a failure cannot leave it changed.
  const auto from_database = user_home_dir();
  if (saved != nullptr) {
    ::setenv("HOME", kept.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  ASSERT_TRUE(from_database.has_value());
  EXPECT_FALSE(from_database->empty());
  // The fallback must not be the earlier HOME value, so it comes from the user database and not
  // from a cached HOME.
  EXPECT_NE(*from_database, fs::path("/some/where"));
}

}  // namespace
}  // namespace marvane
