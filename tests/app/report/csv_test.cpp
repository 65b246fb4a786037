// CSV cells: quoting of separators, and the neutralised formula lead of a
// text from the remote service.

#include "app/report/csv.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marvane {
namespace {

TEST(CsvServiceField, TextThatASpreadsheetWouldRunShowsAsText) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"@SUM(1+1)*cmd|' /C calc'!A0", "'@SUM(1+1)*cmd|' /C calc'!A0"},
      {"+1", "'+1"},
      {"-2+3", "'-2+3"},
      {"\tx", "'\tx"},
      {"\r=1", "\"'\r=1\""},
      // Anywhere but at the front these characters are harmless.
      {"drag refit -2%", "drag refit -2%"},
      {" =1", " =1"},
      {"a,b", "\"a,b\""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csv_service_field(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace marvane
