// Reading the remote trajectory answer: plain and wrapped numbers, skipped
// points, the fallbacks of the results block and the corrections list.

#include "online/trajectory_response.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marvane {
namespace {

// A failed read is recorded as a test failure, but an empty response is returned so the caller's
// remaining checks still run.
TrajectoryResponse read_ok(const std::string& text) {
  auto response = read_trajectory_response(text);
  EXPECT_TRUE(response.ok()) << text << "\n" << (response.ok() ? "" : response.error());
  return response.ok() ? std::move(*response) : TrajectoryResponse{};
}

TEST(TrajectoryResponse, EmptyPathWithoutResults) {
  // White space, including a newline, tab and carriage return, may come before and after the
  // document.
  const TrajectoryResponse r = read_ok(R"( {"trajectory": []} )" "\n\t\r");
  EXPECT_TRUE(r.trajectory.empty());
  // With no results block and no points, there is nothing to derive time_of_flight from, so it
  // stays 0.
  EXPECT_EQ(r.time_of_flight, 0.0);
  EXPECT_EQ(r.barrel_angle, 0.0);
  EXPECT_FALSE(r.bc_confidence || r.ml_corrections_applied || r.max_height || r.final_velocity || r.final_energy);
}

TEST(TrajectoryResponse, PointsConvertAndTakeWrappedNumbers) {
  const TrajectoryResponse r = read_ok(R"({"trajectory": [
      {"distance": {"value": 100}, "velocity": 2500},
      {"distance": 200, "velocity": {"value": 2300.5}, "drop": -10, "wind_drift": {"value": 2},
       "energy": 1000, "time": 0.25, "extra": "ignored"}]})");
  ASSERT_EQ(r.trajectory.size(), 2u);
  const ApiTrajectoryPoint& a = r.trajectory[0];
  EXPECT_DOUBLE_EQ(a.distance, 91.44);
  EXPECT_DOUBLE_EQ(a.velocity, 762.0);
  // Fields missing from a point default to 0.0; only distance and velocity decide whether the
  // point is kept.
  EXPECT_EQ(a.drop, 0.0);
  EXPECT_EQ(a.wind_drift, 0.0);
  EXPECT_EQ(a.energy, 0.0);
  EXPECT_EQ(a.time, 0.0);
  const ApiTrajectoryPoint& b = r.trajectory[1];
  EXPECT_DOUBLE_EQ(b.distance, 200 * 0.9144);
  EXPECT_DOUBLE_EQ(b.velocity, 2300.5 * 0.3048);
  // Drop and wind drift are converted from inches to metres (×0.0254) and energy from ft·lbf to
  // joules, so 1000 becomes 1355.82. Time stays in seconds.
  EXPECT_DOUBLE_EQ(b.drop, -10 * 0.0254);
  EXPECT_DOUBLE_EQ(b.wind_drift, 2 * 0.0254);
  EXPECT_DOUBLE_EQ(b.energy, 1355.82);
  EXPECT_EQ(b.time, 0.25);
  // No time of flight in the answer: the last kept point's time.
  EXPECT_EQ(r.time_of_flight, 0.25);
}

TEST(TrajectoryResponse, PointsWithoutNumericDistanceOrVelocityAreSkipped) {
  // A point is skipped when its distance or velocity is a string, missing, null or wrapped under
  // the wrong key, and non-object entries are skipped too. A kept point's bad optional fields
  // become 0 instead: the string drop, the wrapped string energy and the boolean time all read as
  // 0.
  const TrajectoryResponse r = read_ok(R"({"trajectory": [
      {"distance": 10, "velocity": "2500", "time": 9},
      {"velocity": 2500, "time": 9},
      {"distance": {"val": 10}, "velocity": 2500, "time": 9},
      {"distance": null, "velocity": 2500},
      [10, 2500], 7, "p", null,
      {"distance": 50, "velocity": 2600, "drop": "x", "energy": {"value": "1"}, "time": 0.5},
      {"distance": 60, "velocity": 2550, "time": true}]})");
  ASSERT_EQ(r.trajectory.size(), 2u);
  EXPECT_DOUBLE_EQ(r.trajectory[0].distance, 50 * 0.9144);
  EXPECT_EQ(r.trajectory[0].drop, 0.0);
  EXPECT_EQ(r.trajectory[0].energy, 0.0);
  EXPECT_EQ(r.trajectory[0].time, 0.5);
  EXPECT_EQ(r.trajectory[1].time, 0.0);
  // time_of_flight falls back to the last kept point, whose boolean time was read as 0, not to the
  // 0.5 before it.
  EXPECT_EQ(r.time_of_flight, 0.0);  // the last kept point's time
}

TEST(TrajectoryResponse, ResultsBlock) {
  const TrajectoryResponse r = read_ok(R"({"trajectory": [{"distance": 1, "velocity": 2, "time": 9}],
      "results": {"barrel_angle": {"value": 0.1}, "time_of_flight": 1.25, "max_height": 3,
                  "final_velocity": {"value": 1000}, "final_energy": 500}})");
  // barrel_angle is converted from degrees to radians. A time_of_flight given in the results block
  // wins over the last point's time of 9.
  EXPECT_DOUBLE_EQ(r.barrel_angle, 0.1 * 0.017453292519943295);
  EXPECT_EQ(r.time_of_flight, 1.25);
  ASSERT_TRUE(r.max_height && r.final_velocity && r.final_energy);
  // max_height is converted from inches (3 × 0.0254), final_velocity from fps and final_energy
  // from ft·lbf, so 500 becomes 677.91 J.
  EXPECT_DOUBLE_EQ(*r.max_height, 0.0762);
  EXPECT_DOUBLE_EQ(*r.final_velocity, 304.8);
  EXPECT_DOUBLE_EQ(*r.final_energy, 677.91);

  // max_height and bc_confidence take plain numbers only.
  const TrajectoryResponse wrapped =
      read_ok(R"({"trajectory": [], "results": {"max_height": {"value": 3}}, "bc_confidence": {"value": 0.9}})");
  EXPECT_FALSE(wrapped.max_height);
  EXPECT_FALSE(wrapped.bc_confidence);
  // bc_confidence is read from the top level of the answer, not from inside results.
  EXPECT_EQ(read_ok(R"({"trajectory": [], "bc_confidence": 0.87})").bc_confidence, 0.87);

  // A results value that is no object counts as absent.
  const TrajectoryResponse odd = read_ok(R"({"trajectory": [{"distance": 1, "velocity": 2, "time": 3}],
      "results": [1, 2]})");
  // Both fallbacks apply: time_of_flight comes from the last point's time of 3 and barrel_angle
  // stays 0.
  EXPECT_EQ(odd.time_of_flight, 3.0);
  EXPECT_EQ(odd.barrel_angle, 0.0);
}

TEST(TrajectoryResponse, CorrectionsList) {
  using List = std::vector<std::string>;
  struct Case {
    const char* members;
    std::optional<List> corrections;
  };
  // Non-string items in the list are dropped, and an empty list stays an empty list rather than
  // becoming absent. corrections_applied is read only when ml_corrections_applied is missing
  // altogether: an explicit null or a non-array value leaves the result absent without falling
  // back to it.
  const Case cases[] = {
      {R"("ml_corrections_applied": ["a", 1, "b", null])", List{"a", "b"}},
      {R"("ml_corrections_applied": [])", List{}},
      {R"("corrections_applied": ["x"])", List{"x"}},
      {R"("ml_corrections_applied": null, "corrections_applied": ["x"])", std::nullopt},
      {R"("ml_corrections_applied": "a")", std::nullopt},
      {R"("other": ["a"])", std::nullopt},
  };
  for (const Case& c : cases) {
    const TrajectoryResponse r = read_ok(std::string(R"({"trajectory": [], )") + c.members + "}");
    EXPECT_EQ(r.ml_corrections_applied, c.corrections) << c.members;
  }
}

TEST(TrajectoryResponse, Failures) {
  // The key match is case-sensitive, so "Trajectory" counts as missing. Two documents in a row, an
  // unclosed array or an invalid UTF-8 byte inside a string all count as parse errors.
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "Missing trajectory array"},
      {R"({"trajectory": null})", "Missing trajectory array"},
      {R"({"Trajectory": []})", "Missing trajectory array"},
      {"42", "Missing trajectory array"},
      {"", "JSON parse error: "},
      {R"({"trajectory": []}{})", "JSON parse error: "},
      {R"({"trajectory": [})", "JSON parse error: "},
      {"{\"trajectory\": [], \"x\": \"\xff\"}", "JSON parse error: "},
  };
  for (const auto& [text, error] : cases) {
    const auto r = read_trajectory_response(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().rfind(error, 0), 0u) << r.error();
  }
  // The reader's own words follow, without its exception tag.
  const auto r = read_trajectory_response("{");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().find("[json.exception"), std::string::npos) << r.error();
  EXPECT_NE(r.error().find("line 1"), std::string::npos) << r.error();
}

// Nesting is bounded wherever it appears, so a body of brackets costs no
// more than its text; a reasonable depth in an ignored member still reads.
TEST(TrajectoryResponse, DeepNestingIsRefused) {
  // 1 MiB of brackets: 1,048,576 opening characters, left unclosed.
  const std::size_t mib = std::size_t{1} << 20;
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Refused inputs are unclosed brackets at the top, the same inside an ignored member, 131,072
  // braces inside a point's distance, and even balanced nesting 200 deep in an ignored member.
  // Nesting 100 deep in an ignored member reads, so the limit lies between the two.
  const std::string refused[] = {
      std::string(mib, '['),
      R"({"trajectory": [], "x": )" + std::string(mib, '[') + "}",
      R"({"trajectory": [{"distance": )" + std::string(mib / 8, '{') + "}",
      R"({"trajectory": [], "x": )" + nested(200) + "}",
  };
  for (const std::string& text : refused) {
    const auto r = read_trajectory_response(text);
    ASSERT_FALSE(r.ok()) << text.substr(0, 40);
    EXPECT_EQ(r.error().rfind("JSON parse error: ", 0), 0u) << r.error();
  }
  const TrajectoryResponse r =
      read_ok(R"({"x": )" + nested(100) + R"(, "trajectory": [{"distance": 1, "velocity": 2}]})");
  EXPECT_EQ(r.trajectory.size(), 1u);
}

// A key given twice counts as its last occurrence, as in any JSON object.
TEST(TrajectoryResponse, RepeatedKeysTakeTheLast) {
  // The first trajectory, 1, is replaced by the array. In the first point the last distance is
  // "x", so that point is skipped. In the second point the wrapped 3 and the wrapped time of 4
  // win. The second results block has no time_of_flight, so it falls back to 4. The null
  // ml_corrections_applied wins and still blocks the fallback to corrections_applied.
  const TrajectoryResponse r = read_ok(R"({"trajectory": 1, "trajectory": [
      {"distance": {"value": 1}, "distance": "x", "velocity": 2},
      {"distance": {"value": 1, "value": 3}, "velocity": 2, "time": 1, "time": {"value": 4}}],
      "results": {"time_of_flight": 9}, "results": {"barrel_angle": 0},
      "ml_corrections_applied": ["a"], "ml_corrections_applied": null, "corrections_applied": ["b"]})");
  ASSERT_EQ(r.trajectory.size(), 1u);
  EXPECT_DOUBLE_EQ(r.trajectory[0].distance, 3 * 0.9144);
  EXPECT_EQ(r.trajectory[0].time, 4.0);
  EXPECT_EQ(r.time_of_flight, 4.0);  // the first results block was replaced
  EXPECT_FALSE(r.ml_corrections_applied);
}

}  // namespace
}  // namespace marvane
