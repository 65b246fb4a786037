/*
 * Checks the CSV row loader and its helpers. load_csv_row skips comment and blank lines, takes the
 * first record as headings and canonicalizes each one through canonicalize_csv_header, warning
 * when a heading is corrected. It then returns a heading-to-cell map for the first record whose
 * first cell equals the wanted name, ignoring ASCII case. csv_number reads a numeric cell from
 * such a map, trying several keys. The CsvFiles fixture writes each case's bytes into a temporary
 * folder so the loader reads real files.
 */
#include "app/inputs/csv_import.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "app/inputs/csv_reader.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

// Gives each test its own temporary folder; write returns the path the bytes were stored under,
// which is then passed to load_csv_row.
class CsvFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) { return dir_.write_file(name, bytes); }

  test_support::TempDir dir_;
};

// A cell is trimmed and upper-cased. An exact known name gives no correction. A cell within two
// characters of a known name is replaced, and the correction records the original cell. Ties go to
// the earliest known name, and anything farther keeps its own upper-cased text, so VELOCITYXXX
// (three extra) stands alone.
TEST(CanonicalizeCsvHeader, ExactNearAndUnknownHeadings) {
  struct Case {
    std::string cell;
    std::string name;
    bool corrected;
  };
  const Case cases[] = {
      {"Velocty", "VELOCITY", true},      // distance 1
      {"temp ", "TEMP", false},           // exact after trimming and upper-casing
      {" bc\t", "BC", false},
      {"X", "MV", true},                  // distance 2 from MV, BC and DA: the earliest wins
      {"ID", "MV", true},
      {"", "MV", true},
      {"ROW", "COA", true},
      {"Diameter", "DIAMETER", false},    // too far from everything: a column of its own
      {"Mass", "MASS", false},
      {"Humidty", "HUMIDITY", true},
      {"pressure(hpa or inhg)", "PRESSURE(HPA OR INHG)", false},
      {"préssure", "PRESSURE", true},     // one character, two bytes
      {"Wind_Dir", "WIND_DIR", false},
      {"ZERO_RNG", "ZERO_RANGE", true},   // closer to ZERO_RANGE (2) than to anything else
      {"velocityxx", "VELOCITY", true},   // two longer: still within reach
      {"VELOCITYXXX", "VELOCITYXXX", false},
      {"veloci€€", "VELOCITY", true},     // lengths count characters: 8, though 12 bytes
  };
  for (const auto& c : cases) {
    const CanonicalHeader h = canonicalize_csv_header(c.cell);
    EXPECT_EQ(h.name, c.name) << '"' << c.cell << '"';
    EXPECT_EQ(h.correction.has_value(), c.corrected) << '"' << c.cell << '"';
    if (h.correction) {
      EXPECT_EQ(h.correction->heading, c.cell);
      EXPECT_EQ(h.correction->substituted, c.name);
    }
  }
}

// The quoted NOTES cell shows doubled quotes becoming one quote and a newline staying inside the
// cell. The first matching record wins, so the later R700_65cm row is never returned.
TEST_F(CsvFiles, LoadsTheMatchingRowWithWarningsForNearHeadings) {
  const std::string path = write("rifles.csv",
                                 "# rifle data\n"
                                 "RIFLE_NAME, Velocty ,BC,Diameter,MV,NOTES\n"
                                 "# comment between heading and rows\n"
                                 "\n"
                                 "M1A,2650,0.45,0.308,,plain\n"
                                 "r700_65CM,2710,0.61,0.264,2700,\"a, \"\"quoted\"\"\nnote\"\n"
                                 "R700_65cm,1,1,1,1,later duplicate\n");
  CapturedDiagnostics warnings;
  auto row = load_csv_row(path, "r700_65cm", warnings);
  ASSERT_TRUE(row.ok()) << row.error();
  // The warning echoes the heading after trimming, and MV, an exact heading, adds nothing. The
  // second load reuses this sink but its text is not checked again.
  EXPECT_EQ(warnings.text(),
            "Warning: Column 'Velocty' not recognized - did you mean 'VELOCITY'? Using VELOCITY.\n");
  const CsvRow expected = {{"RIFLE_NAME", "r700_65CM"}, {"VELOCITY", "2710"},
                           {"BC", "0.61"},              {"DIAMETER", "0.264"},
                           {"MV", "2700"},              {"NOTES", "a, \"quoted\"\nnote"}};
  EXPECT_EQ(*row, expected);

  // A short or partly empty row loads only the cells it has.
  auto short_row = load_csv_row(path, "M1A", warnings);
  ASSERT_TRUE(short_row.ok());
  EXPECT_EQ(short_row->count("MV"), 0u);
  EXPECT_EQ(short_row->at("NOTES"), "plain");
}

// A heading is the file's text: the warning that echoes it shows only plain
// characters on its one line.
TEST_F(CsvFiles, HeadingWarningsShowPlainCharactersOnly) {
  // The first heading is split into two literals because \x1bc would otherwise be read as a single
  // hex escape, swallowing the c. Control, bidirectional and C1 characters are dropped from the
  // echo, while the rest is still near-matched against VELOCITY.
  const std::pair<std::string, std::string> headings[] = {
      {"VELOCITY\x1b" "c", "VELOCITYc"},
      {"\x1bVELOCTY", "VELOCTY"},
      {"\"VEL\nOCITY\"", "VELOCITY"},
      {"VELOC\xE2\x80\xAEITY\xC2\x9B", "VELOCITY"},  // right-to-left override, C1 CSI
  };
  for (const auto& [heading, shown] : headings) {
    const std::string path = write("h.csv", "NAME," + heading + "\nr,2700\n");
    CapturedDiagnostics warnings;
    ASSERT_TRUE(load_csv_row(path, "r", warnings).ok());
    EXPECT_EQ(warnings.text(),
              "Warning: Column '" + shown + "' not recognized - did you mean 'VELOCITY'? Using VELOCITY.\n");
  }
}

// Every variant must give the same three cells and no warnings. Extra cells beyond the headings
// are dropped, a leading BOM does not become part of NAME, and a lone CR ends a line just as CRLF
// does.
TEST_F(CsvFiles, LineEndingsBomAndRaggedRows) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"CRLF", "NAME,VELOCITY,BC\r\nA,1,2\r\nB,2800,0.5,extra,cells\r\n"},
      {"CR", "NAME,VELOCITY,BC\rA,1,2\rB,2800,0.5,extra\r"},
      {"BOM and no final line end", "\xEF\xBB\xBFNAME,VELOCITY,BC\nB,2800,0.5"},
      {"blank lines", "\n\nNAME,VELOCITY,BC\n\n\r\nB,2800,0.5\n\n"},
      {"quoted cells", "\"NAME\",\"VELOCITY\",BC\n\"B\",\"2800\",\"0.5\"\n"},
  };
  for (const auto& c : cases) {
    CapturedDiagnostics warnings;
    auto row = load_csv_row(write("f.csv", c.bytes), "b", warnings);
    ASSERT_TRUE(row.ok()) << c.what << ": " << row.error();
    EXPECT_EQ(warnings.text(), "") << c.what;
    const CsvRow expected = {{"NAME", "B"}, {"VELOCITY", "2800"}, {"BC", "0.5"}};
    EXPECT_EQ(*row, expected) << c.what;
  }
}

// All three headings become VELOCITY, the last one through a correction. Per row, the rightmost
// non-empty cell wins: row A has 1, 2 and an empty cell, giving "2", while row B has only 1, so it
// keeps "1".
TEST_F(CsvFiles, LaterDuplicateColumnWinsWhenNotEmpty) {
  const std::string path = write("dup.csv", "RIFLE,VELOCITY,velocity,Velociti\nA,1,2,\nB,1,,\n");
  CapturedDiagnostics warnings;
  auto a = load_csv_row(path, "A", warnings);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->at("VELOCITY"), "2");
  auto b = load_csv_row(path, "B", warnings);
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->at("VELOCITY"), "1");
}

// Each failure is matched by a part of its message. A record is compared as written, so " A" is
// not A, and case folding stops at ASCII. A bad record before the wanted one fails the whole load.
TEST_F(CsvFiles, Failures) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string row;
    std::string message_part;
  };
  const Case cases[] = {
      {"only comments", "# a\n#b,c\n", "x", "CSV file has no header row"},
      {"empty file", "", "x", "CSV file has no header row"},
      {"no match", "NAME,BC\nA,1\n", "Z", "Row 'Z' not found in CSV"},
      {"leading blank in cell", "NAME,BC\n A,1\n", "A", "Row 'A' not found in CSV"},
      {"non-ASCII case differs", "NAME,BC\nÉ,1\n", "é", "Row 'é' not found in CSV"},
      {"invalid UTF-8 before the match", "NAME,BC\nA\xFF,1\nB,2\n", "B", "not valid UTF-8"},
      {"quote left open", "NAME,BC\nA,\"1\n", "B", "quoted field is not closed"},
  };
  for (const auto& c : cases) {
    CapturedDiagnostics warnings;
    auto row = load_csv_row(write("bad.csv", c.bytes), c.row, warnings);
    ASSERT_FALSE(row.ok()) << c.what;
    EXPECT_NE(row.error().find(c.message_part), std::string::npos) << c.what << ": " << row.error();
  }

  CapturedDiagnostics warnings;
  // A file that cannot be opened reports the system's own error text.
  auto missing = load_csv_row(dir_.file("absent.csv"), "A", warnings);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos) << missing.error();

  // Reading stops at the first match, so a broken record after it is never seen.
  auto early = load_csv_row(write("late.csv", "NAME,BC\nA,1\nB\xFF,2\n"), "a", warnings);
  EXPECT_TRUE(early.ok());
}

// No record or comment may pass 1 MiB: an endless or huge line ends with an
// error after that much, not with all memory taken.
TEST_F(CsvFiles, RecordsAreCappedAtOneMebibyte) {
  // Each case breaks the cap in a different way: a heading, a separator-only record with no line
  // end, a quoted field running past it, and a comment line. The message names the record and line
  // where reading stopped.
  const std::size_t cap = kMaxCsvRecordBytes;
  struct Case {
    const char* what;
    std::string bytes;
    std::string message_part;
  };
  const Case cases[] = {
      {"heading one byte too long", std::string(cap + 1, 'X') + "\nA,1\n", "(record 1, line 1): the record is "
                                                                             "longer than 1 MiB"},
      {"commas only", std::string(cap + 1, ','), "the record is longer than 1 MiB"},
      {"quoted field", std::string("NAME\n\"").append(cap, 'q').append("\"\n"),
       "(record 2, line 2): the record is longer"},
      {"comment", std::string("#").append(cap, 'c').append("\nNAME\nA\n"), "a comment line is longer than 1 MiB"},
  };
  for (const auto& c : cases) {
    CapturedDiagnostics warnings;
    auto row = load_csv_row(write("big.csv", c.bytes), "A", warnings);
    ASSERT_FALSE(row.ok()) << c.what;
    EXPECT_NE(row.error().find(c.message_part), std::string::npos) << c.what << ": " << row.error();
  }

  CapturedDiagnostics warnings;
  // /dev/zero never yields a line end, so the cap alone ends the read. The exact message shows its
  // form: path in quotes, then record and line numbers.
  auto endless = load_csv_row("/dev/zero", "x", warnings);
  ASSERT_FALSE(endless.ok());
  EXPECT_EQ(endless.error(), "CSV error in \"/dev/zero\" (record 1, line 1): the record is longer than 1 MiB");

  // Exactly 1 MiB is still a record; its huge heading cell is a column of its
  // own, never matched against the known names.
  const std::string wide = std::string(cap - 9, 'V') + ",VELOCITY\n";
  ASSERT_EQ(wide.size(), cap + 1);
  auto row = load_csv_row(write("wide.csv", wide + "A,2800\n"), "A", warnings);
  ASSERT_TRUE(row.ok()) << row.error();
  EXPECT_EQ(row->at("VELOCITY"), "2800");
  EXPECT_EQ(warnings.text(), "");
}

// Keys are upper-cased and tried in order, and the first cell that reads as a number wins. "2800 "
// has a trailing blank, so VELOCITY is skipped for MV. Unlike data pairs, nan and inf are accepted
// here, "1,5" is not, and an empty key list or an empty row gives nothing.
TEST(CsvNumber, TriesKeysInOrderAndSkipsUnreadableCells) {
  const CsvRow row = {{"VELOCITY", "2800 "}, {"MV", "2700"}, {"BC", "nan"},
                      {"ALT", "+1e3"},       {"TEMP", "inf"}, {"HUMIDITY", "1,5"}};
  EXPECT_EQ(csv_number(row, {"VELOCITY", "MV", "MUZZLE_VELOCITY"}), 2700.0);
  EXPECT_EQ(csv_number(row, {"velocity", "mv"}), 2700.0);  // keys are upper-cased
  EXPECT_TRUE(std::isnan(csv_number(row, {"BC"}).value()));
  EXPECT_EQ(csv_number(row, {"ALTITUDE", "ALT"}), 1000.0);
  EXPECT_EQ(csv_number(row, {"TEMP"}), INFINITY);
  EXPECT_FALSE(csv_number(row, {"HUMIDITY"}).has_value());
  EXPECT_FALSE(csv_number(row, {}).has_value());
  EXPECT_FALSE(csv_number(CsvRow{}, {"BC"}).has_value());
}

}  // namespace
}  // namespace marvane
