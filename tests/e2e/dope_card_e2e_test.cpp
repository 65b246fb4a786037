// `marvane trajectory --output pdf` end to end: the dope card file as the
// poppler-utils and qpdf tools read it back, the confirmation on standard
// error, and the refusals in their order.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/pdf_text_lines.hpp"

namespace marvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace marvane::test_support;

const std::vector<std::string> kShot = {"trajectory", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308"};
const std::vector<std::string> kCard = {"--sample-trajectory", "-o", "pdf", "--output-file", "card.pdf"};
// Rows every 10 yards from 100 yards out, below the line as far as asked.
const std::vector<std::string> kTenYardRows = {"--sample-interval", "9.144", "--ignore-ground-impact"};

// Runs marvane in `folder` with the home folder there too.
RunResult run_in(const TempDir& folder, const std::vector<std::string>& args) {
  RunOptions options;
  options.args = args;
  options.env = {{"HOME", folder.path.string()}};
  options.working_dir = folder.path.string();
  return run(options);
}

// The standard output of one of the PDF tools; fails the test when the tool
// fails.
std::string tool(const std::string& program, std::vector<std::string> args) {
  RunOptions options;
  options.binary = program;
  options.args = std::move(args);
  const RunResult r = run(options);
  EXPECT_EQ(r.status, 0) << program << ": " << r.err;
  return r.out;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(DopeCardE2e, CardPassesThePdfTools) {
  TempDir dir;
  // Font files in the current folder and its parent are never loaded.
  dir.write_file("fonts/LiberationSans-Bold.ttf", "not a font");
  dir.write_file("fonts/LiberationSans-Regular.ttf", "not a font");
  const RunResult r = run_in(dir, with(kShot, kCard));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("PDF dope card written to: card.pdf\n  ", 0), 0u) << r.err;
  EXPECT_TRUE(has(r.err, " ranges from 109 to ")) << r.err;  // the first 10 m sample at or past 100 yd
  const std::string card = dir.file("card.pdf");

  const std::string info = tool("/usr/bin/pdfinfo", {card});
  EXPECT_TRUE(has(info, "Page size:       612 x 792 pts (letter)")) << info;
  EXPECT_TRUE(has(info, "Title:           Rifle Dope Card")) << info;
  EXPECT_TRUE(has(info, "Pages:           1")) << info;

  // Both fonts embedded (the "emb" column).
  const std::vector<std::string> fonts = lines(tool("/usr/bin/pdffonts", {card}));
  ASSERT_EQ(fonts.size(), 4u) << tool("/usr/bin/pdffonts", {card});
  EXPECT_TRUE(has(fonts[2] + fonts[3], "LiberationSans-Bold")) << fonts[2] << fonts[3];
  for (const std::string& font : {fonts[2], fonts[3]}) EXPECT_TRUE(has(font, " yes yes yes ")) << font;

  const std::string text = tool("/usr/bin/pdftotext", {card, "-"});
  for (const char* part : {"Rifle Loc: Field DA:0 ft Pressure:29.92/1013 Temp:59 Alt:0 Wind:0 Mph",
                           "TargetSpeed:0 Solver: local - Pg 1", "Range", "MIL",
                           "Powder: Bullet: Weight:168gr BC:0.475 (g1) Vel:2700fps"}) {
    EXPECT_TRUE(has(text, part)) << part << "\n" << text;
  }

  const std::string check = tool("/usr/bin/qpdf", {"--check", card});
  EXPECT_TRUE(has(check, "No syntax or stream encoding errors found")) << check;
}

TEST(DopeCardE2e, NinetyEightRowsFitOnePageAndNinetyNineTakeTwo) {
  struct Case {
    const char* max_range;
    const char* ranges;
    const char* pages;
  };
  for (const Case& c : {Case{"1070", "  98 ranges from 100 to 1070 yards\n", "Pages:           1"},
                        Case{"1080", "  99 ranges from 100 to 1080 yards\n", "Pages:           2"}}) {
    TempDir dir;
    const RunResult r = run_in(dir, with(kShot, kCard, with(kTenYardRows, {"--max-range", c.max_range})));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, std::string("PDF dope card written to: card.pdf\n") + c.ranges);
    const std::string card = dir.file("card.pdf");
    EXPECT_TRUE(has(tool("/usr/bin/pdfinfo", {card}), c.pages)) << c.max_range;
    const std::string first = tool("/usr/bin/pdftotext", {"-f", "1", "-l", "1", card, "-"});
    EXPECT_TRUE(has(first, "\n100\n")) << first;
  }
  TempDir dir;
  ASSERT_EQ(run_in(dir, with(kShot, kCard, with(kTenYardRows, {"--max-range", "1080"}))).status, 0);
  const std::string second = tool("/usr/bin/pdftotext", {"-f", "2", "-l", "2", dir.file("card.pdf"), "-"});
  EXPECT_TRUE(has(second, "Solver: local - Pg 2")) << second;
  EXPECT_TRUE(has(second, "\n1080\n")) << second;
}

TEST(DopeCardE2e, LongNamesStayWithinThePageMargins) {
  std::string cyrillic_rifle;
  for (int i = 0; i < 70; ++i) cyrillic_rifle += "Ж";
  // Characters beyond U+FFFF, which the font lacks: each is one missing
  // glyph, measured as drawn, so the header's end stays on the page.
  std::string emoji_location;
  for (int i = 0; i < 60; ++i) emoji_location += "\U0001F600";
  struct Case {
    std::vector<std::string> args;
    const char* whole_line;  // a line printed uncut, or empty
  };
  const Case cases[] = {
      {{"--powder", "Extruded Powder 16, 43.0gr", "--bullet-name", "Match 215gr Hybrid Target"},
       "Powder:Extruded Powder 16, 43.0gr Bullet:Match 215gr Hybrid Target Weight:168gr BC:0.475 (g1) Vel:2700fps"},
      {{"--profile-row", cyrillic_rifle, "--font-preset", "large"}, ""},
      {{"--profile-row", cyrillic_rifle, "--location-name", "Полигон", "--powder",
        "Extruded Powder 16, 43.0gr Extruded Powder 16, 43.0gr", "--bullet-name", "Пуля Match 215gr Hybrid Target",
        "--bold-data", "--font-scale", "3"},
       ""},
      {{"--location-name", emoji_location}, "Rifle Loc: DA..."},
  };
  constexpr double kMarginPt = 10.0 / 25.4 * 72.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.at(1));
    TempDir dir;
    const RunResult r = run_in(dir, with(kShot, kCard, c.args));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto card_lines = pdf_text_lines(dir.file("card.pdf"));
    const auto outside = lines_outside_margins(card_lines, kMarginPt);
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    if (*c.whole_line) {
      bool found = false;
      for (const auto& line : card_lines) found = found || line.text == c.whole_line;
      EXPECT_TRUE(found) << c.whole_line;
    }
  }
}

// A temperature or pressure left at its default is the standard air at the
// station's altitude in the solve, and so on the card; typed values stay.
TEST(DopeCardE2e, HeaderShowsTheAirTheSolveUsed) {
  const std::vector<std::string> metric_shot = {"-u",  "metric", "trajectory", "-v", "823", "-b", "0.475",
                                                "-m",  "10.9",   "-d",         "7.82"};
  struct Case {
    std::vector<std::string> args;
    const char* header;
  };
  const Case cases[] = {
      {with(metric_shot, {"--altitude", "1200"}),
       "Rifle Loc: Field DA:3937 ft Pressure:25.90/877 Temp:45 Alt:3937 Wind:0 Mph"},
      {with(metric_shot, {"--altitude", "1200", "--pressure", "900"}),
       "Rifle Loc: Field DA:3078 ft Pressure:26.58/900 Temp:45 Alt:3937 Wind:0 Mph"},
      {with(kShot, {"--altitude", "3937", "--temperature", "80"}),
       "Rifle Loc: Field DA:6273 ft Pressure:25.90/877 Temp:80 Alt:3937 Wind:0 Mph"},
      {kShot, "Rifle Loc: Field DA:0 ft Pressure:29.92/1013 Temp:59 Alt:0 Wind:0 Mph"},
      // Typed air equal to the sea-level defaults is still the air typed.
      {with(metric_shot, {"--altitude", "1200", "--temperature", "15"}),
       "Rifle Loc: Field DA:4873 ft Pressure:25.90/877 Temp:59 Alt:3937 Wind:0 Mph"},
      {with(metric_shot, {"--altitude", "1200", "--temperature", "15", "--pressure", "1013.25"}),
       "Rifle Loc: Field DA:-1 ft Pressure:29.92/1013 Temp:59 Alt:3937 Wind:0 Mph"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult r = run_in(dir, with(c.args, kCard));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = tool("/usr/bin/pdftotext", {dir.file("card.pdf"), "-"});
    EXPECT_TRUE(has(text, std::string(c.header) + "\n")) << c.header << "\n" << text;
  }
}

TEST(DopeCardE2e, RefusalsComeInOrderAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"-o", "pdf"}, "Error: \"PDF output requires --output-file\"\n"},
      {{"-o", "pdf", "--output-file", "card.pdf"},
       "Error: \"PDF output requires --sample-trajectory flag for trajectory data\"\n"},
      {{"-o", "pdf", "--output-file", "card.pdf", "--sample-trajectory", "--max-range", "99"},
       "Error: \"No trajectory data available for PDF output. Ensure --sample-trajectory is enabled and range > "
       "100 yards.\"\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult r = run_in(dir, with(kShot, c.args));
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(dir.path / "card.pdf")) << c.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 0) << c.err;
  }
}

}  // namespace
}  // namespace marvane::e2e
