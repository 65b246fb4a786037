/*
 * Checks strict_record::read, which reads a JSON object or array against a list of Field
 * descriptions. It returns one optional value per field, or an error message ending in a line and
 * column. Presence decides what may be omitted: required fields may be neither left out nor null,
 * defaulted fields may be left out but not given as null, and optional fields may be either. In
 * arrays, values match fields by position. The array must reach the last required field and hold
 * no more values than there are fields.
 */
#include "common/strict_record.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace marvane::strict_record {
namespace {

// One field of each presence and the integer type, in the order an array
// gives them.
constexpr std::array<Field, 4> kFields{{
    {"id", FieldType::I32, Presence::Required},
    {"name", FieldType::Text, Presence::Required},
    {"level", FieldType::F64, Presence::Defaulted},
    {"note", FieldType::Text, Presence::Optional},
}};

TEST(StrictRecord, PresenceDecidesWhatMayBeLeftOutOrNull) {
  struct Case {
    std::string text;
    std::string error;  // empty: read
  };
  // Error texts are compared exactly, so a change to the wording or the reported column breaks
  // these cases.
  const Case cases[] = {
      {R"({"id":1,"name":"a"})", ""},
      {R"({"id":1,"name":"a","note":null,"level":2})", ""},
      {R"({"id":1,"name":"a","level":null})", "invalid type: null, expected f64 at line 1 column 31"},
      {R"({"id":1,"name":null})", "invalid type: null, expected a string at line 1 column 19"},
      {R"({"id":1})", "missing field `name` at line 1 column 8"},
      // Arrays: up to the last required field, no more values than fields.
      {R"([1,"a"])", ""},
      {R"([1,"a",2,null])", ""},
      {R"([1])", "invalid length 1, expected struct R with 4 elements at line 1 column 3"},
      {R"([1,"a",2,"n",5])", "invalid length 5, expected struct R with 4 elements at line 1 column 14"},
      // Values quoted as written; the parser's words without its echo.
      {R"({"id":1e1,"name":"a"})", "invalid type: floating point `1e1`, expected i32 at line 1 column 9"},
      {R"({"id":3000000000,"name":"a"})", "invalid value: integer `3000000000`, expected i32 at line 1 column 16"},
      {R"({"id":1,"name":"a"} x)", "trailing characters at line 1 column 21"},
      {"", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 "
           "column 0"},
  };
  // An empty expected error means the text must read. The error is then streamed to explain the
  // failure.
  for (const Case& c : cases) {
    const auto read_back = read(c.text, "R", kFields);
    if (c.error.empty()) {
      EXPECT_TRUE(read_back.ok()) << c.text << ": " << read_back.error();
    } else {
      ASSERT_FALSE(read_back.ok()) << c.text;
      EXPECT_EQ(read_back.error(), c.error) << c.text;
    }
  }

  // Only id and name are given, so the defaulted level and the optional note come back empty. read
  // itself fills in no default value.
  const auto values = read(R"([7,"a"])", "R", kFields);
  ASSERT_TRUE(values.ok());
  // Each present value is a variant holding the C++ type of its FieldType, here std::int32_t for
  // I32.
  EXPECT_EQ(std::get<std::int32_t>(*(*values)[0]), 7);
  EXPECT_FALSE((*values)[2].has_value());
  EXPECT_FALSE((*values)[3].has_value());
}

}  // namespace
}  // namespace marvane::strict_record
