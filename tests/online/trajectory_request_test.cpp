// The remote trajectory request: the builder's required values, the query
// parameters in order with their unit factors and decimals, and one call of
// the service over HTTP.

#include "online/trajectory_request.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "online/api_client.hpp"
#include "support/http_test_server.hpp"

namespace marvane {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using test_support::HttpTestServer;

// Infinity, used to give the ground threshold its two non-finite values, -inf and +inf.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The five required values, given in metric units and chosen so that each becomes a round figure
// in the service's units: 9.7198365 g is 150 gr, 853.44 m/s is 2800 fps and 914.4 m is 1000 yd.
TrajectoryRequestBuilder required() {
  TrajectoryRequestBuilder builder;
  builder.bc_value(0.5).bc_type("G1").bullet_mass(9.7198365).muzzle_velocity(853.44).target_distance(914.4);
  return builder;
}

// The value of one key in the query of a request.
std::string sent(const TrajectoryRequest& request, const std::string& key) {
  for (const auto& [k, v] : trajectory_query(request)) {
    if (k == key) return v;
  }
  // A marker that no real value equals, so a parameter that was left out can be compared as text
  // like any other.
  return "<not sent>";
}

TEST(TrajectoryRequest, BuildNamesTheFirstMissingRequiredValue) {
  // Each case sets every required value except those before the named one.
  const std::vector<std::pair<int, std::string>> cases = {{0, "bc_value is required"},
                                                          {1, "bc_type is required"},
                                                          {2, "bullet_mass is required"},
                                                          {3, "muzzle_velocity is required"},
                                                          {4, "target_distance is required"}};
  for (const auto& [missing, error] : cases) {
    TrajectoryRequestBuilder builder;
    builder.zero_distance(100.0);  // an optional value changes nothing
    if (missing != 0) builder.bc_value(0.5);
    if (missing != 1) builder.bc_type("G7");
    if (missing != 2) builder.bullet_mass(10.0);
    if (missing != 3) builder.muzzle_velocity(800.0);
    if (missing != 4) builder.target_distance(1000.0);
    const auto built = builder.build();
    ASSERT_FALSE(built.ok()) << error;
    EXPECT_EQ(built.error(), error);
  }
  // With several missing, the first in field order is named.
  EXPECT_EQ(TrajectoryRequestBuilder().target_distance(1).bc_type("G1").build().error(), "bc_value is required");
}

// Optional values that were never set are left out of the query entirely, not sent as defaults, so
// exactly five pairs go out.
TEST(TrajectoryRequest, OnlyTheRequiredValuesSendFiveParameters) {
  const auto request = required().build();
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(trajectory_query(*request), (Pairs{{"bc_value", "0.5"},
                                               {"bc_type", "G1"},
                                               {"bullet_mass", "150.0"},
                                               {"muzzle_velocity", "2800.0"},
                                               {"target_distance", "1000.0"}}));
}

TEST(TrajectoryRequest, EveryFieldGoesOutInOrderInTheServiceUnits) {
  // The query follows a fixed field order, not the order of the setter calls, so trajectory_step,
  // set first, comes out last.
  auto builder = required();
  builder.trajectory_step(10.0)  // set out of order on purpose
      .zero_distance(91.44)
      .wind_speed(4.4704)
      .wind_angle(90.0)
      .temperature(15.0)
      .pressure(1013.25)
      .humidity(50.0)
      .altitude(304.8)
      .shooting_angle(-5.0)
      .latitude(45.125)
      .longitude(-122.675)
      .shot_direction(270.0)
      .twist_rate(10.0)
      .bullet_diameter(0.0078232)
      .ground_threshold(0.0)
      .enable_weather_zones(true)
      .enable_3d_weather(false)
      .wind_shear_model("power_law")
      .weather_zone_interpolation("linear")
      .bc_value(0.475);  // a later value replaces the earlier one
  const auto request = builder.build();
  ASSERT_TRUE(request.ok());
  // Each value is converted and rounded for the service: 91.44 m becomes 100.0 yd, 4.4704 m/s
  // becomes 10.0 mph, 15 °C becomes 59.0 °F, 1013.25 hPa becomes 29.92 inHg, 304.8 m becomes
  // 1000.0 ft, 0.0078232 m becomes 0.308 in and 10 m becomes 10.9361 yd. Most values get one
  // decimal, while pressure, latitude and longitude get two and trajectory_step gets four.
  EXPECT_EQ(trajectory_query(*request), (Pairs{{"bc_value", "0.475"},
                                               {"bc_type", "G1"},
                                               {"bullet_mass", "150.0"},
                                               {"muzzle_velocity", "2800.0"},
                                               {"target_distance", "1000.0"},
                                               {"zero_distance", "100.0"},
                                               {"wind_speed", "10.0"},
                                               {"wind_angle", "90.0"},
                                               {"temperature", "59.0"},
                                               {"pressure", "29.92"},
                                               {"humidity", "50.0"},
                                               {"altitude", "1000.0"},
                                               {"shooting_angle", "-5.0"},
                                               {"latitude", "45.12"},
                                               {"longitude", "-122.67"},
                                               {"shot_direction", "270.0"},
                                               {"twist_rate", "10.0"},
                                               {"bullet_diameter", "0.308"},
                                               {"ground_threshold", "0.0"},
                                               {"enable_weather_zones", "true"},
                                               {"enable_3d_weather", "false"},
                                               {"wind_shear_model", "power_law"},
                                               {"weather_zone_interpolation", "linear"},
                                               {"trajectory_step", "10.9361"}}));
}

TEST(TrajectoryRequest, ValueFormats) {
  struct Case {
    const char* what;
    // A plain function pointer is enough here, because each case's lambda captures nothing and so
    // converts to one.
    void (*set)(TrajectoryRequestBuilder&);
    const char* key;
    const char* text;
  };
  // bc_value is written in its shortest round-trip form with no exponent, so 1e-7 comes out as
  // 0.0000001. Rounded fields round exact binary ties to even: 0.25 gives 0.2, while 0.75 gives
  // 0.8.
  const Case cases[] = {
      // The BC in its shortest form, whole numbers without a point.
      {"whole bc", [](TrajectoryRequestBuilder& b) { b.bc_value(1.0); }, "bc_value", "1"},
      {"long bc", [](TrajectoryRequestBuilder& b) { b.bc_value(0.1 + 0.2); }, "bc_value", "0.30000000000000004"},
      {"tiny bc", [](TrajectoryRequestBuilder& b) { b.bc_value(1e-7); }, "bc_value", "0.0000001"},
      // Exact binary ties round to even.
      {"tie down", [](TrajectoryRequestBuilder& b) { b.wind_angle(0.25); }, "wind_angle", "0.2"},
      {"tie up", [](TrajectoryRequestBuilder& b) { b.wind_angle(0.75); }, "wind_angle", "0.8"},
      {"two-decimal tie", [](TrajectoryRequestBuilder& b) { b.latitude(0.125); }, "latitude", "0.12"},
      {"negative", [](TrajectoryRequestBuilder& b) { b.shooting_angle(-12.34); }, "shooting_angle", "-12.3"},
      // The ground: -inf as the service's own "never", +inf and NaN not sent.
      {"no ground", [](TrajectoryRequestBuilder& b) { b.ground_threshold(-kInf); }, "ground_threshold",
       "-1000000000.0"},
      {"ground +inf", [](TrajectoryRequestBuilder& b) { b.ground_threshold(kInf); }, "ground_threshold",
       "<not sent>"},
      {"ground NaN", [](TrajectoryRequestBuilder& b) { b.ground_threshold(std::nan("")); }, "ground_threshold",
       "<not sent>"},
      {"ground below", [](TrajectoryRequestBuilder& b) { b.ground_threshold(-2.25); }, "ground_threshold", "-2.2"},
      // °C to °F multiplies by 9, divides by 5, then adds 32.
      {"freezing", [](TrajectoryRequestBuilder& b) { b.temperature(-40.0); }, "temperature", "-40.0"},
  };
  for (const Case& c : cases) {
    // Each case starts again from the five required values, so only the field under test differs
    // and a set that should be refused still builds.
    auto builder = required();
    c.set(builder);
    const auto request = builder.build();
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(sent(*request, c.key), c.text) << c.what;
  }
}

// The results block has no time_of_flight, so the reader takes it from the last point, 0.11 s, and
// converts the 100 yd of that point to 91.44 m.
const char* const kTwoPoints =
    R"({"trajectory":[{"distance":0,"velocity":2800,"time":0},{"distance":100,"velocity":2600,"drop":-1.5,"time":0.11}],)"
    R"("results":{"barrel_angle":0.05}})";

TEST(TrajectoryRequest, CalculateSendsOneGetWithItsHeadersAndReadsTheAnswer) {
  HttpTestServer server;
  server.on("/v1/calculate", test_support::reply(200, kTwoPoints));
  auto builder = required();
  // A free-text value cannot add or change a parameter.
  builder.weather_zone_interpolation("x&bc_value=9#frag y+z=%41");
  const auto request = builder.build();
  ASSERT_TRUE(request.ok());

  // The base URL ends in a slash here and has none in the failure test, and the path seen is
  // /v1/calculate in both forms.
  const auto response = ApiClient(server.base_url() + "/", 5).calculate_trajectory(*request);
  ASSERT_TRUE(response.ok()) << response.error().message();
  ASSERT_EQ(response->trajectory.size(), 2u);
  EXPECT_DOUBLE_EQ(response->trajectory[1].distance, 91.44);
  EXPECT_DOUBLE_EQ(response->time_of_flight, 0.11);

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].path, "/v1/calculate");
  // The parameters travel only in the query, so the GET carries no body.
  EXPECT_TRUE(seen[0].body.empty());
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  EXPECT_EQ(seen[0].header("User-Agent"), "marvane-cli/0.22.17");
  // The server's decoded pairs must match the builder's own list in both order and content, which
  // shows nothing was added, dropped or split.
  EXPECT_EQ(seen[0].query_pairs(), trajectory_query(*request));
  EXPECT_EQ(seen[0].query_pairs().back(),
            (std::pair<std::string, std::string>{"weather_zone_interpolation", "x&bc_value=9#frag y+z=%41"}));
}

TEST(TrajectoryRequest, CalculateFailures) {
  struct Case {
    int status;
    std::string body;
    ApiError::Kind kind;
    std::string message;
  };
  // Every case is an error: the top level is not an object, trajectory is an object instead of an
  // array, a 204 with an empty body fails to parse like any other empty text, or a valid document
  // is followed by stray text. Only 5xx gives ServerError, and its message carries the status code
  // and the body.
  const std::vector<Case> cases = {
      {200, "[]", ApiError::Kind::InvalidResponse, "Invalid response: Missing trajectory array"},
      {200, R"({"trajectory": {}})", ApiError::Kind::InvalidResponse, "Invalid response: Missing trajectory array"},
      {204, "", ApiError::Kind::InvalidResponse, "Invalid response: JSON parse error: "},
      {200, R"({"trajectory": []} x)", ApiError::Kind::InvalidResponse, "Invalid response: JSON parse error: "},
      {503, "busy", ApiError::Kind::ServerError, "Server error 503: busy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    HttpTestServer server;
    server.on("/v1/calculate", test_support::reply(c.status, c.body));
    const auto request = required().build();
    ASSERT_TRUE(request.ok());
    const auto response = ApiClient(server.base_url(), 5).calculate_trajectory(*request);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().kind, c.kind);
    // The test checks the message as a prefix (rfind at 0), since parse errors go on with the
    // parser's own detail.
    EXPECT_EQ(response.error().message().rfind(c.message, 0), 0u) << response.error().message();
  }

  // A body cut short is reported with the client's own text, unprefixed.
  HttpTestServer server;
  test_support::ScriptedReply cut = test_support::reply(200, R"({"trajectory": [])");
  // The header promises 1000 bytes but the body is shorter, so the read fails before any JSON
  // parsing happens.
  cut.content_length = 1000;
  server.on("/v1/calculate", cut);
  const auto request = required().build();
  ASSERT_TRUE(request.ok());
  const auto response = ApiClient(server.base_url(), 5).calculate_trajectory(*request);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().kind, ApiError::Kind::InvalidResponse);
  // The failure must come from the short read, not from parsing the partial body.
  EXPECT_EQ(response.error().message().find("JSON parse error"), std::string::npos) << response.error().message();
}

}  // namespace
}  // namespace marvane
