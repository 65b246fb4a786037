/*
 * These tests cover the true-velocity call: the JSON body built from a truing request, the strict
 * reader of its answer, and one exchange with a test server at /v1/true-velocity. The body lists
 * the six required keys and then each optional key that is set, all in a fixed order. Whole
 * numbers keep their ".0", non-finite values become null, and other doubles use their shortest
 * round-trip form. The reader takes either an object or a 7-element array and refuses wrong types,
 * missing or duplicate fields and trailing text, giving line and column positions in its messages.
 * The client adds an "Invalid response" or "Request error" prefix and never echoes raw control
 * characters.
 */
#include "online/true_velocity.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "online/api_client.hpp"
#include "support/http_test_server.hpp"
#include "truing_fixtures.hpp"

namespace marvane {
namespace {

using test_support::HttpTestServer;

TEST(TrueVelocityBody, RequiredFieldsOnlyInKeyOrderWithWholeNumbersKeepingTheirPoint) {
  // Only the six required fields are set, so the body has no optional keys, and the whole numbers
  // 500 and 168 are written as 500.0 and 168.0.
  auto body = true_velocity_body(test_support::required_truing_request());
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(*body,
            R"({"measured_drop_mil":2.5,"range_yd":500.0,"bc":0.475,"drag_model":"G1",)"
            R"("weight_gr":168.0,"caliber":0.308})");
}

TEST(TrueVelocityBody, EveryOptionalFieldInOrderAndNonFiniteAsNull) {
  TrueVelocityRequest r = test_support::required_truing_request();
  r.zero_range_yd = 100;
  r.chrono_velocity_fps = 2650.5;
  // Whether an optional key goes out depends on whether it is set, not on its value, so an
  // altitude of 0 and a false use_bc_enhancement both appear in the body.
  r.altitude_ft = 0;
  r.temperature_f = -4.1;
  r.pressure_inhg = 29.92;
  r.humidity = 50;
  r.sight_height_in = 1.5;
  r.use_bc_enhancement = false;
  auto body = true_velocity_body(r);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(*body,
            R"({"measured_drop_mil":2.5,"range_yd":500.0,"bc":0.475,"drag_model":"G1","weight_gr":168.0,)"
            R"("caliber":0.308,"zero_range_yd":100.0,"chrono_velocity_fps":2650.5,"altitude_ft":0.0,)"
            R"("temperature_f":-4.1,"pressure_inhg":29.92,"humidity":50.0,"sight_height_in":1.5,)"
            R"("use_bc_enhancement":false})");

  TrueVelocityRequest odd = test_support::required_truing_request();
  odd.bc = 0.1 + 0.2;  // shortest round-trip form, not a rounded one
  // Infinity and NaN cannot be written as JSON numbers, so both go out as null and the key is
  // kept.
  odd.range_yd = std::numeric_limits<double>::infinity();
  odd.humidity = std::numeric_limits<double>::quiet_NaN();
  auto odd_body = true_velocity_body(odd);
  ASSERT_TRUE(odd_body.ok());
  EXPECT_NE(odd_body->find(R"("range_yd":null)"), std::string::npos) << *odd_body;
  EXPECT_NE(odd_body->find(R"("bc":0.30000000000000004)"), std::string::npos) << *odd_body;
  EXPECT_NE(odd_body->find(R"("humidity":null})"), std::string::npos) << *odd_body;
}

// The body fails to serialize because of the 0xFF byte, so the client reports a RequestError
// without ever connecting, and the server sees no request.
TEST(TrueVelocityBody, TextThatIsNotUtf8IsARequestErrorAndNothingIsSent) {
  HttpTestServer server;
  TrueVelocityRequest r = test_support::required_truing_request();
  r.drag_model = "G\xff";
  auto result = ApiClient(server.base_url(), 5).true_velocity(r);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, ApiError::Kind::RequestError);
  EXPECT_EQ(result.error().message().rfind("Request error: Failed to serialize request: ", 0), 0u)
      << result.error().message();
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(TrueVelocityResponseReader, AcceptedAnswers) {
  struct Case {
    const char* text;
    std::optional<double> adjustment;
    std::optional<double> percent;
  };
  // Optional adjustments that are absent or null both read as nullopt. Unknown keys are skipped
  // whatever their shape, even the nested iterations of 1.5, which would be refused at the top
  // level. The array form is positional, with null standing for an absent value.
  const Case cases[] = {
      {R"({"effective_velocity_fps":2700,"velocity_adjustment_fps":-50.5,"adjustment_percent":-1.8,)"
       R"("confidence":"high","iterations":12,"final_error_mil":0.0,"calculated_drop_mil":4})",
       -50.5, -1.8},
      // optional numbers absent, or null
      {R"({"effective_velocity_fps":2700,"confidence":"high","iterations":12,"final_error_mil":0,)"
       R"("calculated_drop_mil":4})",
       std::nullopt, std::nullopt},
      {R"({"effective_velocity_fps":2700,"velocity_adjustment_fps":null,"adjustment_percent":null,)"
       R"("confidence":"high","iterations":12,"final_error_mil":0,"calculated_drop_mil":4})",
       std::nullopt, std::nullopt},
      // unknown keys of any shape are skipped; white space may follow
      {R"({"model":{"name":"x","bands":[1,[2,{"iterations":1.5}]]},"effective_velocity_fps":2700,)"
       R"("confidence":"high","iterations":12,"notes":null,"final_error_mil":0,"calculated_drop_mil":4} )"
       "\n\t\r ",
       std::nullopt, std::nullopt},
      // the array form, every field in order
      {R"([2700,null,-1.8,"high",12,0,4])", std::nullopt, -1.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_true_velocity_response(c.text);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->effective_velocity_fps, 2700.0);
    EXPECT_EQ(r->velocity_adjustment_fps, c.adjustment);
    EXPECT_EQ(r->adjustment_percent, c.percent);
    EXPECT_EQ(r->confidence, "high");
    EXPECT_EQ(r->iterations, 12);
    EXPECT_EQ(r->final_error_mil, 0.0);
    EXPECT_EQ(r->calculated_drop_mil, 4.0);
  }
  // An empty confidence string is accepted, and so is the lowest 32-bit iterations value.
  auto extremes = read_true_velocity_response(
      R"({"effective_velocity_fps":1,"confidence":"","iterations":-2147483648,"final_error_mil":0,)"
      R"("calculated_drop_mil":0})");
  ASSERT_TRUE(extremes.ok()) << extremes.error();
  EXPECT_EQ(extremes->iterations, std::numeric_limits<std::int32_t>::min());
}

TEST(TrueVelocityResponseReader, RefusedAnswers) {
  const std::string tail = R"("final_error_mil":0,"calculated_drop_mil":4})";
  const std::string head = R"({"effective_velocity_fps":2700,"confidence":"high",)";
  struct Case {
    std::string text;
    std::string message;
  };
  // iterations must be an integer literal within 32 bits, so 12.0, 1e1, 2147483648 and "12" are
  // all refused. Required doubles refuse strings, null and arrays, and an optional double may be
  // null but not a string. The array form must have exactly 7 items. Columns point at the last
  // character read: in the first case, the number ending in "12.0" closes at column 68, and a
  // newline starts a new line count.
  const Case cases[] = {
      {head + R"("iterations":12.0,)" + tail, "invalid type: floating point `12.0`, expected i32 at line 1 column 68"},
      {head + R"("iterations":1e1,)" + tail, "invalid type: floating point `1e1`, expected i32"},
      {head + R"("iterations":2147483648,)" + tail, "invalid value: integer `2147483648`, expected i32"},
      {head + R"("iterations":"12",)" + tail, "invalid type: string \"12\", expected i32"},
      {R"({"effective_velocity_fps":2700,"iterations":12,)" + tail, "missing field `confidence`"},
      {head + R"("iterations":12,"confidence":"low",)" + tail, "duplicate field `confidence`"},
      {head + R"("iterations":12,)" + tail + "x", "trailing characters"},
      {head + R"("iterations":12,)" + tail + "{}", "trailing characters"},
      {R"({"effective_velocity_fps":"2700","confidence":"high","iterations":12,)" + tail,
       "invalid type: string \"2700\", expected f64"},
      {R"({"effective_velocity_fps":null,"confidence":"high","iterations":12,)" + tail,
       "invalid type: null, expected f64"},
      {R"({"effective_velocity_fps":2700,"adjustment_percent":"1","confidence":"high","iterations":12,)" + tail,
       "invalid type: string \"1\", expected f64"},
      {R"({"effective_velocity_fps":[2700],"confidence":"high","iterations":12,)" + tail,
       "invalid type: sequence, expected f64"},
      {"5", "invalid type: integer `5`, expected struct TrueVelocityResponse at line 1 column 1"},
      {"\"ok\"", "invalid type: string \"ok\", expected struct TrueVelocityResponse"},
      {"null", "invalid type: null, expected struct TrueVelocityResponse"},
      {R"([2700,null,null,"high",12,0])", "invalid length 6, expected struct TrueVelocityResponse with 7 elements"},
      {R"([2700,null,null,"high",12,0,4,5])",
       "invalid length 8, expected struct TrueVelocityResponse with 7 elements"},
      {"", "at line 1 column 0"},
      {"{\"confidence\":\"a", "at line 1 column 16"},
      {"{\n\"effective_velocity_fps\": 1,\n\"iterations\": 1.5", "expected i32 at line 3 column"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_true_velocity_response(c.text);
    ASSERT_FALSE(r.ok());
    // The check is a substring match, because several messages go on with a position or add extra
    // text.
    EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
  }
}

TEST(TrueVelocityCall, SendsTheBodyAndReadsTheAnswer) {
  HttpTestServer server;
  server.on("/v1/true-velocity",
            test_support::reply(200, R"({"effective_velocity_fps":2712.5,"confidence":"medium","iterations":9,)"
                                     R"("final_error_mil":0.02,"calculated_drop_mil":2.48,"extra":[1,2]})"));
  // The base URL ends in a slash here, and the nested "extra" array in the answer is ignored.
  auto result = ApiClient(server.base_url() + "/", 5).true_velocity(test_support::required_truing_request());
  ASSERT_TRUE(result.ok()) << result.error().message();
  EXPECT_EQ(result->effective_velocity_fps, 2712.5);
  EXPECT_EQ(result->confidence, "medium");
  EXPECT_EQ(result->iterations, 9);
  EXPECT_FALSE(result->velocity_adjustment_fps.has_value());
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  // The sent body must match what true_velocity_body builds for the same request, byte for byte.
  EXPECT_EQ(seen[0].body, *true_velocity_body(test_support::required_truing_request()));
}

TEST(TrueVelocityCall, UnreadableAnswersAreInvalidResponses) {
  HttpTestServer server;
  // One client and one server serve every case, with each case registering its own reply just
  // before its call.
  const ApiClient client(server.base_url(), 5);
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {R"({"effective_velocity_fps":1,"iterations":1,"final_error_mil":0,"calculated_drop_mil":0})",
       "Invalid response: JSON parse error: missing field `confidence` at line 1 column "},
      {"caf\xe9", "Invalid response: Failed to read response: response body is not valid UTF-8"},
      // a message quoting the answer shows no control characters
      {"\"\x1b[2J\"",
       "Invalid response: JSON parse error: syntax error while parsing value - invalid string: control character "
       "U+001B (ESC) must be escaped"},
      {"[\"\xc2\x9b" "31m\",1]",
       "Invalid response: JSON parse error: invalid type: string \"\\u{9b}31m\", expected f64 at line 1 column 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    server.on("/v1/true-velocity", test_support::reply(200, c.body));
    auto result = client.true_velocity(test_support::required_truing_request());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ApiError::Kind::InvalidResponse);
    EXPECT_EQ(result.error().message().rfind(c.message, 0), 0u) << result.error().message();
    // No message may contain a raw ESC byte, whatever the answer held.
    EXPECT_EQ(result.error().message().find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace marvane
