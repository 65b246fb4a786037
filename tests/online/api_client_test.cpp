/*
 * Checks ApiClient against a local scripted HTTP server and, for certificate checks, a self-signed
 * HTTPS server. Each test registers replies per path with `on()`, calls `true_velocity` with the
 * shared required request, and then checks the returned `ApiError` kind and message, or the
 * requests the server recorded. Together the tests cover base URL normalisation, the headers sent,
 * how non-2xx statuses and their bodies turn into error text, timeouts, refused connections, the
 * success body limit and the mapping of `HttpFailure` kinds to errors.
 */
#include "online/api_client.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "support/http_test_server.hpp"
#include "truing_fixtures.hpp"
#include "support/tls_test_server.hpp"

namespace marvane {
namespace {

using test_support::HttpTestServer;
using test_support::ScriptedReply;

// A well-formed answer of the truing service.
const std::string kGoodAnswer =
    R"({"effective_velocity_fps":2712.5,"velocity_adjustment_fps":-37.5,"adjustment_percent":-1.36,)"
    R"("confidence":"high","iterations":7,"final_error_mil":0.01,"calculated_drop_mil":4.21})";

// Each suffix is stripped, so the joined path is exactly `/v1/true-velocity`. The empty suffix is
// the control case.
TEST(ApiClient, TrailingSlashesOfTheBaseUrlAreDropped) {
  HttpTestServer server;
  server.on("/v1/true-velocity", test_support::reply(200, kGoodAnswer));
  for (const char* suffix : {"", "/", "///"}) {
    SCOPED_TRACE(suffix);
    const ApiClient client(server.base_url() + suffix, 5);
    EXPECT_EQ(client.base_url(), server.base_url());
    ASSERT_TRUE(client.true_velocity(test_support::required_truing_request()).ok());
  }
  // The server records requests from all three clients, so a count of three shows that each call
  // reached it exactly once.
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& request : seen) EXPECT_EQ(request.path, "/v1/true-velocity");
}

// "///" strips down to the same empty base as "". The call must fail as a network error whose text
// says more than just the prefix.
TEST(ApiClient, BaseUrlOfOnlySlashesLeavesABarePathThatTheClientRejects) {
  for (const char* base : {"///", ""}) {
    SCOPED_TRACE(base);
    const ApiClient client(base, 5);
    EXPECT_EQ(client.base_url(), "");
    auto result = client.true_velocity(test_support::required_truing_request());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ApiError::Kind::NetworkError);
    EXPECT_GT(result.error().message().size(), std::string("Network error: ").size());
  }
}

// Headers other than these three are filtered out, so anything else the HTTP layer adds cannot
// affect the order being checked.
TEST(ApiClient, TruingCallSendsItsHeadersInOrder) {
  HttpTestServer server;
  server.on("/v1/true-velocity", test_support::reply(200, kGoodAnswer));
  ASSERT_TRUE(ApiClient(server.base_url(), 5).true_velocity(test_support::required_truing_request()).ok());
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  std::vector<std::pair<std::string, std::string>> ours;
  for (const auto& header : seen[0].headers) {
    if (header.first == "Content-Type" || header.first == "Accept" || header.first == "User-Agent") {
      ours.push_back(header);
    }
  }
  EXPECT_EQ(ours, (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"},
                                                                    {"Accept", "application/json"},
                                                                    {"User-Agent", "marvane-cli/0.22.17"}}));
  // No `Expect` header means no 100-continue round trip. No `Authorization` or `Cookie` header
  // means the client sends no credentials.
  EXPECT_FALSE(seen[0].header("Expect").has_value());
  EXPECT_FALSE(seen[0].header("Authorization").has_value());
  EXPECT_FALSE(seen[0].header("Cookie").has_value());
}

TEST(ApiClient, StatusesOutsideTwoHundredsAreServerErrors) {
  struct Case {
    int status;
    std::string body;
    std::optional<std::size_t> content_length;
    std::string message;
  };
  const std::string long_body(5000, 'e');
  // The cases show what the test expects of the body text: invalid UTF-8 and a body shorter than
  // its declared Content-Length both give an empty text, control characters other than newline and
  // tab are dropped (ESC, CR and BEL here), a 5000-byte body is cut to 2000 characters, and a 301
  // is reported rather than followed.
  const std::vector<Case> cases = {
      {404, "no such endpoint", {}, "Server error 404: no such endpoint"},
      {500, "bad \xff\xfe bytes", {}, "Server error 500: "},
      {500, "cut short", 500, "Server error 500: "},
      {503, "line one\n\ttab\x1b[31m red\r\x07", {}, "Server error 503: line one\n\ttab[31m red"},
      {502, long_body, {}, "Server error 502: " + std::string(2000, 'e')},
      {301, "moved, no location", {}, "Server error 301: moved, no location"},
  };
  // One server and one client serve every case. Each `on()` replaces the reply for the same path.
  HttpTestServer server;
  const ApiClient client(server.base_url(), 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ScriptedReply r = test_support::reply(c.status, c.body);
    r.content_length = c.content_length;
    server.on("/v1/true-velocity", r);
    auto result = client.true_velocity(test_support::required_truing_request());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ApiError::Kind::ServerError);
    EXPECT_EQ(result.error().status, c.status);
    EXPECT_EQ(result.error().message(), c.message);
  }
}

// `silent` holds back the whole reply. `stalled` sends its headers and then holds back the body,
// and it is reached through the base URL that ends in /v1/stalled. With a one-second limit, both
// must fail after about a second, far short of the five-minute delay.
TEST(ApiClient, SilentServerTimesOutAfterTheLimit) {
  HttpTestServer server;
  ScriptedReply silent = test_support::reply(200, kGoodAnswer);
  silent.delay = std::chrono::minutes(5);
  server.on("/v1/true-velocity", silent);
  ScriptedReply stalled = test_support::reply(200, kGoodAnswer);
  stalled.body_delay = std::chrono::minutes(5);
  server.on("/v1/stalled/v1/true-velocity", stalled);

  for (const std::string& base : {server.base_url(), server.base_url() + "/v1/stalled"}) {
    SCOPED_TRACE(base);
    const auto start = std::chrono::steady_clock::now();
    auto result = ApiClient(base, 1).true_velocity(test_support::required_truing_request());
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ApiError::Kind::Timeout);
    EXPECT_EQ(result.error().message(), "Request timed out");
    // The 900 ms floor leaves slack for clock granularity below the one-second limit.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(20));
  }
}

// A limit of 0 fails before any connection is made, so the server never sees a request.
TEST(ApiClient, ZeroSecondsIsAnImmediateTimeoutNotNoLimit) {
  HttpTestServer server;
  server.on("/v1/true-velocity", test_support::reply(200, kGoodAnswer));
  auto result = ApiClient(server.base_url(), 0).true_velocity(test_support::required_truing_request());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, ApiError::Kind::Timeout);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(ApiClient, RefusedConnectionCarriesTheSystemsText) {
  // Nothing listens on this port, so the connection is refused. The expected text comes from the
  // platform's own ECONNREFUSED wording.
  const ApiClient client("http://127.0.0.1:" + std::to_string(test_support::unused_local_port()), 5);
  auto result = client.true_velocity(test_support::required_truing_request());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, ApiError::Kind::NetworkError);
  EXPECT_EQ(result.error().message(), "Network error: " + std::system_category().message(ECONNREFUSED));
}

// A 204 with an empty body still counts as success and goes to the JSON reader. The `rfind(…, 0)
// == 0` call is a prefix check.
TEST(ApiClient, EmptySuccessIsHandedToTheReaderWhichRefusesIt) {
  HttpTestServer server;
  server.on("/v1/true-velocity", test_support::reply(204, ""));
  auto result = ApiClient(server.base_url(), 5).true_velocity(test_support::required_truing_request());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, ApiError::Kind::InvalidResponse);
  EXPECT_EQ(result.error().message().rfind("Invalid response: JSON parse error: ", 0), 0u) << result.error().message();
}

// The 30-second limit leaves time to move a 10 MiB body. JSON allows trailing white space, so
// padding the answer to exactly `TEXT_BODY_LIMIT` still parses, while one more byte is refused.
// The message gives the limit as 10 × 1024 × 1024 = 10485760 bytes.
TEST(ApiClient, SuccessBodyLimitIsTenMebibytes) {
  HttpTestServer server;
  const ApiClient client(server.base_url(), 30);
  // The answer padded with white space to exactly the limit reads fine.
  std::string at_limit = kGoodAnswer + std::string(TEXT_BODY_LIMIT - kGoodAnswer.size(), ' ');
  server.on("/v1/true-velocity", test_support::reply(200, at_limit));
  auto fits = client.true_velocity(test_support::required_truing_request());
  ASSERT_TRUE(fits.ok()) << fits.error().message();
  EXPECT_EQ(fits->iterations, 7);

  server.on("/v1/true-velocity", test_support::reply(200, at_limit + " "));
  auto over = client.true_velocity(test_support::required_truing_request());
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message(),
            "Invalid response: Failed to read response: response body is longer than 10485760 bytes");
}

TEST(ApiClient, SelfSignedHttpsServerIsRefused) {
  test_support::SelfSignedTlsServer tls;
  // The test is skipped when the helper program is missing. Any other setup failure fails the test
  // with the server's own reason.
  if (tls.openssl_missing()) GTEST_SKIP() << "needs the openssl program to run a self-signed HTTPS server";
  ASSERT_TRUE(tls.available()) << tls.why_not();
  auto result = ApiClient(tls.base_url(), 10).true_velocity(test_support::required_truing_request());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, ApiError::Kind::NetworkError);
  EXPECT_NE(result.error().message().find("certificate"), std::string::npos) << result.error().message();
}

// `map_transport_error` is called directly with hand-built failures. A `TimedOut` kind and an `Io`
// failure carrying ETIMEDOUT both become "Request timed out". Every other case keeps its text
// behind the "Network error: " prefix.
TEST(ApiClient, TransportFailuresMapToTimeoutOrNetworkError) {
  auto failure = [](HttpFailure::Kind kind, int os_error, const char* text) {
    HttpFailure f;
    f.kind = kind;
    f.os_error = os_error;
    f.text = text;
    return f;
  };
  struct Case {
    HttpFailure failure;
    std::string message;
  };
  const std::vector<Case> cases = {
      {failure(HttpFailure::Kind::TimedOut, 0, "Operation timed out after 1000 milliseconds"), "Request timed out"},
      {failure(HttpFailure::Kind::Io, ETIMEDOUT, "Connection timed out"), "Request timed out"},
      {failure(HttpFailure::Kind::Io, ECONNRESET, "Connection reset by peer"), "Network error: Connection reset by peer"},
      {failure(HttpFailure::Kind::Other, 0, "Could not resolve host: nowhere"),
       "Network error: Could not resolve host: nowhere"},
      {failure(HttpFailure::Kind::Status, 0, "http status: 404"), "Network error: http status: 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(map_transport_error(c.failure).message(), c.message);
  }
}

}  // namespace
}  // namespace marvane
