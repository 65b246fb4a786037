/*
 * Tests http_send against a local HttpTestServer. Each test registers replies per path with on(),
 * builds an HttpRequest (mostly through get()), sends it, and then checks the result and what the
 * server saw through requests() and request_count(). Failures come back in two ways. The result is
 * an error when no acceptable status arrived. The result is ok but carries a body_failure when the
 * head arrived and the body could not be taken. The tests also cover the body limit, the streaming
 * sink, time limits, redirects, URL schemes and swapping the loaded module with
 * use_curl_module_file.
 */
#include "online/http_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

#include "support/http_test_server.hpp"

namespace marvane {
namespace {

using test_support::HttpTestServer;
using test_support::ScriptedReply;

// Sets only the URL and the time limit and leaves every other field at its default, so each test
// changes just what it checks. The 5000 ms default makes a hung server fail the test instead of
// blocking the run.
HttpRequest get(const std::string& url, std::uint64_t timeout_ms = 5000) {
  HttpRequest request;
  request.url = url;
  request.timeout_ms = timeout_ms;
  return request;
}

TEST(HttpClient, PostSendsHeadersInOrderWithBodyAndNoExpect) {
  HttpTestServer server;
  server.on("/echo", test_support::reply(200, "fine"));
  HttpRequest request = get(server.base_url() + "/echo");
  request.method = HttpMethod::Post;
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}, {"X-Empty", ""},
                     {"User-Agent", "agent/1"}};
  // Large enough that a client waiting for "100 Continue" would stall.
  request.body = std::string(1'500'000, 'b');

  auto sent = http_send(request);
  ASSERT_TRUE(sent.ok()) << sent.error().text;
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(sent->body, "fine");
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, request.body);
  EXPECT_FALSE(seen[0].header("Expect").has_value());
  // Keeps only the headers the request set, in the order the server received them. Any header the
  // client adds itself is skipped, so the comparison checks order and empty values alone.
  std::vector<std::string> order;
  for (const auto& [name, value] : seen[0].headers) {
    for (const auto& [wanted, _] : request.headers) {
      if (name == wanted) order.push_back(name + "=" + value);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Content-Type=application/json", "Accept=application/json",
                                             "X-Empty=", "User-Agent=agent/1"}));
}

TEST(HttpClient, QueryKeysAndValuesArriveUnchanged) {
  HttpTestServer server;
  server.on("/q", test_support::reply(200));
  HttpRequest request = get(server.base_url() + "/q");
  // Every pair holds text with a meaning inside a query (space, &, =, +, %, /, ?, #, brackets),
  // non-ASCII text, or an empty value. query_pairs() must give back exactly these pairs, so each
  // one must have crossed the wire escaped and decoded once.
  request.query = {{"bc_value", "0.5"},      {"a b", "x&y=z"},  {"plus", "1+2"},
                   {"pct", "100%"},          {"slash", "/?#"},  {"ü", "°F"},
                   {"empty", ""},            {"hash#", "[]"}};
  ASSERT_TRUE(http_send(request).ok());
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/q");
  // Eight pairs give seven separators in the raw query. A higher count would mean an & inside a
  // key or value went out unescaped.
  EXPECT_EQ(seen[0].query_pairs(), request.query);
  // Splitting the raw text at "&" and "=" gives the pairs only if both are escaped inside them.
  EXPECT_EQ(std::count(seen[0].query.begin(), seen[0].query.end(), '&'), 7);
}

TEST(HttpClient, EveryFinalStatusIsHandedBackWithItsBody) {
  HttpTestServer server;
  // The same path is re-registered each round, so the test relies on on() replacing the earlier
  // reply. 204 and 304 carry no body, so the expected body for them is empty.
  for (const int status : {201, 204, 304, 404, 500, 503}) {
    SCOPED_TRACE(status);
    const std::string body = status == 204 || status == 304 ? "" : "body of " + std::to_string(status);
    server.on("/s", test_support::reply(status, body));
    auto sent = http_send(get(server.base_url() + "/s"));
    ASSERT_TRUE(sent.ok()) << sent.error().text;
    EXPECT_EQ(sent->status, status);
    EXPECT_EQ(sent->body, body);
    EXPECT_FALSE(sent->body_failure.has_value());
  }
}

TEST(HttpClient, RefusedStatusFailsWithItsCodeAndStreamsNothing) {
  HttpTestServer server;
  server.on("/missing", test_support::reply(404, "not here"));
  HttpRequest request = get(server.base_url() + "/missing");
  // With this flag a status of 404 becomes a Status error with the code in its text. The sink must
  // never see the error page.
  request.fail_on_error_status = true;
  std::string streamed;
  request.sink = [&streamed](std::string_view chunk) {
    streamed += chunk;
    return true;
  };
  auto sent = http_send(request);
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().kind, HttpFailure::Kind::Status);
  EXPECT_EQ(sent.error().text, "http status: 404");
  EXPECT_EQ(streamed, "");

  // 399 sits just below the 404 refused above, and the same request with the same flag succeeds.
  server.on("/missing", test_support::reply(399, "fine"));
  EXPECT_TRUE(http_send(request).ok());
}

TEST(HttpClient, TextBodyLimitAllowsExactlyTenMebibytes) {
  HttpTestServer server;
  server.on("/at", test_support::reply(200, std::string(TEXT_BODY_LIMIT, 'a')));
  // The limit is inclusive. A body of exactly TEXT_BODY_LIMIT bytes is kept, and one more byte
  // gives a body_failure while the status is still returned.
  server.on("/over", test_support::reply(200, std::string(TEXT_BODY_LIMIT + 1, 'a')));

  auto at = http_send(get(server.base_url() + "/at"));
  ASSERT_TRUE(at.ok());
  EXPECT_FALSE(at->body_failure.has_value());
  EXPECT_EQ(at->body.size(), TEXT_BODY_LIMIT);

  auto over = http_send(get(server.base_url() + "/over"));
  ASSERT_TRUE(over.ok());  // the head arrived; the body is what failed
  EXPECT_EQ(over->status, 200);
  ASSERT_TRUE(over->body_failure.has_value());
  EXPECT_EQ(over->body_failure->text, "response body is longer than 10485760 bytes");
}

TEST(HttpClient, SinkTakesAnUnlimitedBodyAndCanStopIt) {
  HttpTestServer server;
  std::string big(TEXT_BODY_LIMIT + 12345, '\0');
  // Filling each byte with i * 7 cut to a char means a dropped, repeated or reordered chunk
  // changes the bytes. The size is over TEXT_BODY_LIMIT to show that a sink is not bound by it.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  server.on("/table.bin", test_support::reply(200, big));

  HttpRequest request = get(server.base_url() + "/table.bin");
  std::string streamed;
  request.sink = [&streamed](std::string_view chunk) {
    streamed += chunk;
    return true;
  };
  auto sent = http_send(request);
  ASSERT_TRUE(sent.ok());
  EXPECT_FALSE(sent->body_failure.has_value());
  EXPECT_TRUE(sent->body.empty());
  // EXPECT_TRUE rather than EXPECT_EQ keeps a mismatch from printing more than ten mebibytes of
  // text.
  EXPECT_TRUE(streamed == big);

  // A sink that returns false stops the transfer. The call is still ok because the head arrived,
  // and the stop appears as an Other body_failure.
  request.sink = [](std::string_view) { return false; };
  auto stopped = http_send(request);
  ASSERT_TRUE(stopped.ok());
  ASSERT_TRUE(stopped->body_failure.has_value());
  EXPECT_EQ(stopped->body_failure->kind, HttpFailure::Kind::Other);
}

TEST(HttpClient, BodiesThatCannotBeReadAsText) {
  HttpTestServer server;
  // A lone byte of 0xe9 is not UTF-8. /short announces 100 bytes through content_length but sends
  // 9, so its body ends early.
  server.on("/latin1", test_support::reply(200, "caf\xe9"));
  ScriptedReply short_body = test_support::reply(200, "only part");
  short_body.content_length = 100;
  server.on("/short", short_body);

  for (const char* path : {"/latin1", "/short"}) {
    SCOPED_TRACE(path);
    auto sent = http_send(get(server.base_url() + path));
    ASSERT_TRUE(sent.ok());
    ASSERT_TRUE(sent->body_failure.has_value());
    EXPECT_FALSE(sent->body_failure->text.empty());
  }
}

TEST(HttpClient, TimeLimitCoversTheWholeCall) {
  HttpTestServer server;
  ScriptedReply silent = test_support::reply(200, "late");
  // delay holds back the whole reply, while body_delay sends the head and then stalls. A 300 ms
  // limit must therefore end the call in both phases: as an error before the head, and as a
  // body_failure during the body.
  silent.delay = std::chrono::minutes(5);
  server.on("/silent", silent);
  ScriptedReply stalled = test_support::reply(200, "late body");
  stalled.body_delay = std::chrono::minutes(5);
  server.on("/stalled", stalled);

  const auto start = std::chrono::steady_clock::now();
  auto before_head = http_send(get(server.base_url() + "/silent", 300));
  ASSERT_FALSE(before_head.ok());
  EXPECT_EQ(before_head.error().kind, HttpFailure::Kind::TimedOut);

  auto in_body = http_send(get(server.base_url() + "/stalled", 300));
  ASSERT_TRUE(in_body.ok());
  ASSERT_TRUE(in_body->body_failure.has_value());
  EXPECT_EQ(in_body->body_failure->kind, HttpFailure::Kind::TimedOut);
  // Both delays are five minutes, so finishing within 30 seconds shows that the limit ended both
  // calls.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(HttpClient, WithoutTheModuleEveryCallIsATransportFailureThatSaysWhy) {
  HttpTestServer server;
  server.on("/x", test_support::reply(200, "ok"));
  // The path is restored before any assertion. A failing check returns early, and restoring first
  // keeps that return from leaving later tests without the module.
  use_curl_module_file("/nonexistent/marvane-curl.so");
  auto sent = http_send(get(server.base_url() + "/x"));
  use_curl_module_file(MARVANE_CURL_MODULE);

  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().kind, HttpFailure::Kind::Other);
  // rfind with position 0 is a prefix test. The text after the path holds the loader's own reason.
  EXPECT_EQ(sent.error().text.rfind("online support is not available: /nonexistent/marvane-curl.so: ", 0), 0u)
      << sent.error().text;
  EXPECT_EQ(server.request_count(), 0u);
  // A call after restoring succeeds, so a failed load is not kept once the path is set again.
  EXPECT_TRUE(http_send(get(server.base_url() + "/x")).ok());
}

TEST(HttpClient, WhatTheSinkThrowsEndsTheTransferAndLeavesTheCall) {
  HttpTestServer server;
  server.on("/table.bin", test_support::reply(200, std::string(100'000, 'x')));
  HttpRequest request = get(server.base_url() + "/table.bin");
  int calls = 0;
  // The exception leaves http_send with its type intact. calls staying at 1 shows that no further
  // chunk was handed over after the throw.
  request.sink = [&calls](std::string_view) -> bool {
    ++calls;
    throw std::runtime_error("disk full");
  };
  EXPECT_THROW(http_send(request), std::runtime_error);
  EXPECT_EQ(calls, 1);
}

TEST(HttpClient, ZeroTimeLimitFailsAtOnceWithoutSending) {
  HttpTestServer server;
  server.on("/x", test_support::reply(200));
  // A zero limit counts as already expired. The call fails as TimedOut and no request reaches the
  // server.
  auto sent = http_send(get(server.base_url() + "/x", 0));
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().kind, HttpFailure::Kind::TimedOut);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(HttpClient, HugeTimeLimitSaturatesInsteadOfWrapping) {
  // 10 becomes 10000, so the argument is in seconds. Multiplying UINT64_MAX / 1000 + 1 by 1000
  // would pass UINT64_MAX, so it clamps there instead of wrapping.
  EXPECT_EQ(saturating_millis(10), 10'000u);
  EXPECT_EQ(saturating_millis(UINT64_MAX), UINT64_MAX);
  EXPECT_EQ(saturating_millis(UINT64_MAX / 1000 + 1), UINT64_MAX);
  HttpTestServer server;
  server.on("/x", test_support::reply(200, "ok"));
  // The largest limit must behave as a long wait and must not wrap into an instant timeout.
  auto sent = http_send(get(server.base_url() + "/x", saturating_millis(UINT64_MAX)));
  ASSERT_TRUE(sent.ok()) << sent.error().text;
  EXPECT_EQ(sent->body, "ok");
}

TEST(HttpClient, RefusedConnectionIsAnOperatingSystemError) {
  // A port with no listener makes the connection refused. That becomes an Io failure carrying the
  // errno, and its text is the system message for it.
  auto sent = http_send(get("http://127.0.0.1:" + std::to_string(test_support::unused_local_port()) + "/x"));
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().kind, HttpFailure::Kind::Io);
  EXPECT_EQ(sent.error().os_error, ECONNREFUSED);
  EXPECT_EQ(sent.error().text, std::system_category().message(ECONNREFUSED));
}

TEST(HttpClient, ConnectionClosedWithoutAnswerIsATransportFailure) {
  HttpTestServer server;
  ScriptedReply hang_up;
  // The server takes the request and then closes without answering. This is Other rather than Io,
  // and request_count of 1 shows that the request was sent.
  hang_up.close_without_answer = true;
  server.on("/x", hang_up);
  auto sent = http_send(get(server.base_url() + "/x"));
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().kind, HttpFailure::Kind::Other);
  EXPECT_EQ(server.request_count(), 1u);
}

TEST(HttpClient, OnlyHttpAndHttpsAreFetched) {
  // A relative path and an empty URL are refused just as other schemes are, without any text being
  // empty.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "/v1/true-velocity", ""}) {
    SCOPED_TRACE(url);
    auto sent = http_send(get(url));
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error().kind, HttpFailure::Kind::Other);
    EXPECT_FALSE(sent.error().text.empty());
  }
}

TEST(HttpClient, RedirectsAreFollowedAtMostFiveTimesAndNeverOffTheWeb) {
  HttpTestServer server;
  const std::string base = server.base_url();
  for (int i = 0; i < 6; ++i) {
    ScriptedReply hop = test_support::reply(302);
    hop.headers = {{"Location", base + "/hop" + std::to_string(i + 1)}};
    server.on("/hop" + std::to_string(i), hop);
  }
  // This replaces the redirect just set on /hop5. A start at /hop0 follows five redirects (0 to 1
  // to 2 to 3 to 4 to 5) and ends here.
  server.on("/hop5", test_support::reply(200, "five hops"));
  server.on("/hop6", test_support::reply(200, "six hops"));

  auto five = http_send(get(base + "/hop0"));
  ASSERT_TRUE(five.ok()) << five.error().text;
  EXPECT_EQ(five->body, "five hops");

  // Starting one hop earlier needs six redirects.
  ScriptedReply first = test_support::reply(301);
  first.headers = {{"Location", base + "/hop0"}};
  server.on("/start", first);
  // /start then /hop0 through /hop5 takes six redirects, one over the limit, so the call fails as
  // Other.
  auto six = http_send(get(base + "/start"));
  ASSERT_FALSE(six.ok());
  EXPECT_EQ(six.error().kind, HttpFailure::Kind::Other);

  // A redirect to a scheme other than http or https is refused even after the first request
  // succeeded.
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x"}) {
    SCOPED_TRACE(target);
    ScriptedReply away = test_support::reply(302);
    away.headers = {{"Location", target}};
    server.on("/away", away);
    auto sent = http_send(get(base + "/away"));
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error().kind, HttpFailure::Kind::Other);
  }
}

TEST(HttpClient, FailureTextsFromTheServerCannotDriveTheTerminal) {
  HttpTestServer server;
  ScriptedReply away = test_support::reply(302);
  // The Location holds ESC and BEL bytes. Whatever the failure text quotes from it must have those
  // bytes removed or escaped.
  away.headers = {{"Location", "ftp://evil\x1b[2J\x07/x"}};
  server.on("/away", away);
  auto sent = http_send(get(server.base_url() + "/away"));
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().text.find('\x1b'), std::string::npos);
  EXPECT_EQ(sent.error().text.find('\x07'), std::string::npos);
}

}  // namespace
}  // namespace marvane
