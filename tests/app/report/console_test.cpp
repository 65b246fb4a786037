/*
 * Pins the console text helpers and error forms: box frame lines and padding are measured in
 * displayed characters rather than bytes, and non-finite numbers print as NaN or -inf. json_text
 * keeps insertion order with two-space indent, writes non-finite values as null and refuses bytes
 * that are not UTF-8. AppError and Stop print fixed debug forms and exit statuses.
 */
#include "app/report/console.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/report/json.hpp"
#include "app/stop.hpp"

namespace marvane {
namespace {

// Each ═, ╔, ╣ is three bytes in UTF-8, so 42 columns means 40 ═ plus two corners counted by
// character; substr(0, 3) is exactly one corner.
TEST(Console, BoxLinesAreFortyTwoColumns) {
  for (const std::string& line : {box_top(), box_separator(), box_bottom()}) {
    EXPECT_EQ(text_width(line), 42u) << line;
  }
  EXPECT_EQ(box_top().substr(0, 3), "╔");
  EXPECT_EQ(box_separator().substr(box_separator().size() - 3), "╣");
  EXPECT_EQ(box_bottom(), "╚" + repeat("═", 40) + "╝");
}

// "°C" is three bytes but two characters, so pad_left to 4 adds two spaces; "(ft-lb)" is longer
// than 5 and comes back whole, not cut.
TEST(Console, PaddingCountsCharactersAndNeverCuts) {
  struct Case {
    std::string got;
    std::string want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 123456789.00 is 12 characters against a width of 8 and is kept whole; NaN and -inf are
  // right-aligned like numbers.
  const Case cases[] = {
      {pad_left("ab", 5), "   ab"},
      {pad_right("ab", 5), "ab   "},
      {pad_right("(ft-lb)", 5), "(ft-lb)"},
      {pad_left("°C", 4), "  °C"},
      {fixed_right(3.14159, 8, 2), "    3.14"},
      {fixed_right(-0.005, 8, 3), "  -0.005"},
      {fixed_right(123456789.0, 8, 2), "123456789.00"},
      {fixed_right(std::nan(""), 8, 2), "     NaN"},
      {fixed_right(-inf, 8, 1), "    -inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// ordered_json keeps insertion order, so zeta stays before alpha; NaN and a nested infinity both
// come out as null, and the empty array as [].
TEST(Json, KeepsOrderIndentsTwoAndWritesNonFiniteAsNull) {
  nlohmann::ordered_json doc;
  doc["zeta"] = 1.5;
  doc["alpha"] = std::nan("");
  doc["list"] = nlohmann::ordered_json::array();
  doc["inner"] = {{"b", std::numeric_limits<double>::infinity()}};
  auto text = json_text(doc);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(),
            "{\n  \"zeta\": 1.5,\n  \"alpha\": null,\n  \"list\": [],\n  \"inner\": {\n    \"b\": null\n  }\n}");
}

// 0xFF can never occur in UTF-8, so json_text returns an error whose debug form starts with
// JsonError.
TEST(Json, RefusesTextThatIsNotUtf8) {
  nlohmann::ordered_json doc;
  doc["name"] = std::string("bad\xff");
  auto text = json_text(doc);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().debug.rfind("JsonError { message: \"", 0), 0u);
}

// A message's debug form is the text in quotes with inner quotes and the newline escaped; an
// apostrophe stays as it is.
TEST(AppErrorForms, MessageAndEngineErrorsPrintTheirDebugForms) {
  EXPECT_EQ(AppError::message("say \"hi\"\n").debug, "\"say \\\"hi\\\"\\n\"");
  EXPECT_EQ(AppError::message("it's").debug, "\"it's\"");
  EXPECT_EQ(AppError::engine(MarvaneError("Failed to find zero angle")).debug,
            "MarvaneError { message: \"Failed to find zero angle\" }");
}

// A Stop from an AppError prints "Error: " and the debug form with status 1; with_line prints its
// line unchanged with the status given.
TEST(AppErrorForms, StopsPrintTheErrorOrTheirOwnLine) {
  const Stop error = AppError::message("bad \"x\"");
  EXPECT_EQ(error.text(), "Error: \"bad \\\"x\\\"\"");
  EXPECT_EQ(error.status, 1);
  const Stop own = Stop::with_line("failed to write completion file: Broken pipe", 101);
  EXPECT_EQ(own.text(), "failed to write completion file: Broken pipe");
  EXPECT_EQ(own.status, 101);
}

}  // namespace
}  // namespace marvane
