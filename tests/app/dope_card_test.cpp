// The dope card: rows, presets, layout, date line, font search, and the
// rendered PDF as the poppler-utils and qpdf tools read it back.

#include "app/report/dope_card.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/report/builtin_fonts.hpp"
#include "common/executable_path.hpp"
#include "support/pdf_text_lines.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// ---- helpers ---------------------------------------------------------------

struct CommandOutput {
  // Stays -1 when the pipe cannot be opened or the shell did not exit normally, so only a real
  // exit status of zero passes the checks in tool_output.
  int status = -1;
  std::string out;
};

// Runs a shell command and collects its standard output.
CommandOutput run_command(const std::string& command) {
  // popen runs the command through the shell and reads its standard output in 4 KiB chunks until
  // end of file; standard error is not captured unless the command redirects it.
  CommandOutput result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  // pclose waits for the shell and returns a wait status; only a normal exit yields its code,
  // while a command ended by a signal is reported as -1.
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Appended piecewise: g++ 12 warns, wrongly, of overlapping copies in
// "'" + text in Release builds.
std::string shell_arg(const fs::path& path) {
  // Single quotes keep a path with spaces as one shell argument for the PDF tools.
  std::string arg = "'";
  arg += path.string();
  arg += "'";
  return arg;
}

// The output of one of the PDF tools; fails the test when the tool fails.
std::string tool_output(const std::string& command) {
  // Standard error is merged into the output so a failing tool's message appears in the failure
  // report; EXPECT rather than ASSERT lets the test go on, and the text that came back then fails
  // its own expectations.
  const CommandOutput result = run_command(command + " 2>&1");
  EXPECT_EQ(result.status, 0) << command << "\n" << result.out;
  return result.out;
}

std::string read_file(const fs::path& path) {
  // Binary mode keeps the PDF bytes unchanged, so counts of content-stream operators see the file
  // as written.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  // Creating the parent folders lets callers render into fresh subfolders such as "98" and "99" of
  // one temporary folder.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search restarts one byte after each match, so overlapping matches all count: "aaa" holds
  // "aa" twice.
  for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++count;
  return count;
}

// 00:30:00 UTC on Sunday 1 March 2026.
constexpr std::int64_t kMarchFirst2026 = 1772325000;

// A fixed clock makes the printed date line predictable; the folder list is empty unless a test
// supplies one, as the font tests do.
DopeCardEnvironment environment_at(std::int64_t unix_seconds, std::vector<fs::path> font_folders = {}) {
  DopeCardEnvironment environment;
  environment.font_folders = std::move(font_folders);
  // The seconds are captured by value, so the clock stays valid after this function returns.
  environment.now = [unix_seconds] {
    return std::chrono::system_clock::time_point(std::chrono::seconds(unix_seconds));
  };
  return environment;
}

DopeCardConfig typical_config() {
  // These values reappear verbatim in the expected header and foot text, e.g. 29.92 inHg prints as
  // "Pressure:29.92/1013" and the G7 model with BC 0.315 as "BC:0.315 (g7)".
  PdfMetadata metadata;
  metadata.rifle_name = "Rifle";
  metadata.location_name = "Field";
  metadata.powder = "Varget";
  metadata.bullet_name = "ELD-M";
  metadata.velocity_fps = 2700;
  metadata.temperature_f = 59;
  metadata.pressure_inhg = 29.92;
  metadata.wind_speed_mph = 10;
  metadata.target_speed_mph = 5;
  metadata.bullet_weight_gr = 140;
  return make_dope_card_config(metadata, DragModelArg::G7, 0.315);
}

// Rows at 100, 125, 150, … yards.
std::vector<DopeCardRow> rows_from_100(std::size_t count) {
  // Row i has drop 0.1·i, wind 0.05·i and lead 0.02·i at 100 + 25·i yards; for i = 4 that is 200
  // yards with 0.4, 0.2 and 0.08, printed as 0.1, and row 98 lands at 2525 yards, row 99 at 2550.
  std::vector<DopeCardRow> rows;
  for (std::size_t i = 0; i < count; ++i) {
    const double n = static_cast<double>(i);
    rows.push_back({0.1 * n, 0.05 * n, 0.02 * n, static_cast<std::uint32_t>(100 + 25 * i)});
  }
  return rows;
}

// Renders a card into a file of the folder and returns the file's path.
fs::path render_card(const fs::path& folder, const DopeCardConfig& config, const std::vector<DopeCardRow>& rows,
                     std::int64_t unix_seconds = kMarchFirst2026) {
  // On failure the error is reported and an empty file is still written, so the tool calls that
  // follow fail loudly instead of reading an older card.
  auto pdf = generate_dope_card_pdf(config, rows, environment_at(unix_seconds));
  EXPECT_TRUE(pdf.ok()) << (pdf.ok() ? "" : pdf.error().display);
  // The name is fixed, so a test rendering several cards gives each its own folder.
  const fs::path path = folder / "card.pdf";
  write_file(path, pdf.ok() ? pdf.value() : std::string());
  return path;
}

// The value of one "Name:   value" line of pdfinfo.
std::string info_field(const std::string& info, const std::string& name) {
  std::istringstream lines(info);
  std::string line;
  while (std::getline(lines, line)) {
    // rfind from position 0 is a prefix test: only lines that begin with the name and a colon
    // match.
    if (line.rfind(name + ":", 0) != 0) continue;
    // pdfinfo pads values with spaces after the colon; skipping them turns "Pages:          1"
    // into "1".
    const auto start = line.find_first_not_of(' ', name.size() + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  // A missing field returns a marker naming it, so the failed comparison shows which field pdfinfo
  // lacked.
  return "(no " + name + ")";
}

std::string page_count(const fs::path& pdf) { return info_field(tool_output("pdfinfo " + shell_arg(pdf)), "Pages"); }

std::string page_text(const fs::path& pdf, int page) {
  const std::string p = std::to_string(page);
  // Giving the same page as first and last makes pdftotext extract just that page; "-" sends the
  // text to standard output.
  return tool_output("pdftotext -f " + p + " -l " + p + " " + shell_arg(pdf) + " -");
}

// ---- rendered card ---------------------------------------------------------

TEST(DopeCardPdf, IsALetterPageWithTitleEmbeddedFontsAndAValidStructure) {
  TempDir dir;
  const fs::path card = render_card(dir.path, typical_config(), rows_from_100(20));

  const std::string info = tool_output("pdfinfo " + shell_arg(card));
  // 612 by 792 points is 8.5 by 11 inches at 72 points per inch.
  EXPECT_EQ(info_field(info, "Page size"), "612 x 792 pts (letter)");
  EXPECT_EQ(info_field(info, "Title"), "Rifle Dope Card");
  EXPECT_EQ(info_field(info, "Pages"), "1");

  // Both fonts embedded as subsets (the regular one's PostScript name is
  // plain LiberationSans), as CID fonts with a Unicode map.
  const std::string fonts = tool_output("pdffonts " + shell_arg(card));
  // The trailing space stops "LiberationSans" from also matching the start of
  // "LiberationSans-Bold".
  for (const std::string name : {"LiberationSans ", "LiberationSans-Bold "}) {
    std::istringstream lines(fonts);
    std::string line;
    bool found = false;
    while (std::getline(lines, line)) {
      const auto plus = line.find('+');
      // A subset font's name carries a six-letter tag and a plus sign, so the plus must sit at
      // index 6, directly before the font's own name.
      if (plus != 6 || line.compare(plus + 1, name.size(), name) != 0) continue;
      found = true;
      EXPECT_NE(line.find("Identity-H"), std::string::npos) << line;
      // In pdffonts output these three columns report embedding, subsetting and a Unicode map.
      EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << "embedded, subset, Unicode map: " << line;
    }
    EXPECT_TRUE(found) << name << " missing:\n" << fonts;
  }

  const std::string check = tool_output("qpdf --check " + shell_arg(card));
  EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
}

TEST(DopeCardPdf, ShowsHeadersTableAndFootAsText) {
  TempDir dir;
  const fs::path card = render_card(dir.path, typical_config(), rows_from_100(7));
  // -layout keeps the columns in their positions, so a row of the left block and its neighbour of
  // the right block come out on one text line.
  const std::string text = tool_output("pdftotext -layout " + shell_arg(card) + " -");

  EXPECT_NE(text.find("Rifle Loc: Field DA:0 ft Pressure:29.92/1013 Temp:59 Alt:0 Wind:10 Mph"), std::string::npos)
      << text;
  EXPECT_NE(text.find("TargetSpeed:5 Solver: local - Pg 1"), std::string::npos) << text;
  // Each of the two column blocks has its own header, so "Range" appears twice and "MIL" three
  // times per block.
  EXPECT_EQ(count_of(text, "Range"), 2u) << text;
  EXPECT_EQ(count_of(text, "MIL"), 6u) << text;
  EXPECT_NE(text.find("Powder:Varget Bullet:ELD-M Weight:140gr BC:0.315 (g7) Vel:2700fps"), std::string::npos)
      << text;
  // 00:30 UTC on the fixed clock reads as 12:30 AM on a twelve-hour dial.
  EXPECT_NE(text.find("Sun Mar 01 12:30:00 AM UTC 2026"), std::string::npos) << text;

  // Seven rows: 100..175 in the left block, 200..250 beside the first three.
  auto line_with = [&](const std::string& range) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      // Spaces on both sides keep "100" from matching inside "1000" or another longer number.
      if (line.find(" " + range + " ") != std::string::npos) return line;
    }
    return std::string("(no line with " + range + ")");
  };
  auto cells = [](const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> all;
    for (std::string w; words >> w;) all.push_back(w);
    return all;
  };
  // With seven rows the left block takes four and the right three, so the 100 row shares its line
  // with the 200 row: 0.4, 0.2 and 0.08 rounded to one decimal.
  EXPECT_EQ(cells(line_with("100")),
            (std::vector<std::string>{"100", "0.0", "0.0", "0.0", "200", "0.4", "0.2", "0.1"}));
  EXPECT_EQ(cells(line_with("150")).at(4), "250");
  // The last left-hand row has no partner on the right, so its line holds only its four cells.
  EXPECT_EQ(cells(line_with("175")), (std::vector<std::string>{"175", "0.3", "0.2", "0.1"}));
}

TEST(DopeCardPdf, NinetyEightRowsFitOnePageAndNinetyNineTakeTwo) {
  TempDir dir;
  const fs::path one = render_card(dir.path / "98", typical_config(), rows_from_100(98));
  // At scale 1 a column holds 49 rows and a page two columns, so 98 rows exactly fill the first
  // page.
  EXPECT_EQ(page_count(one), "1");

  const fs::path two = render_card(dir.path / "99", typical_config(), rows_from_100(99));
  EXPECT_EQ(page_count(two), "2");
  const std::string page_1 = page_text(two, 1);
  const std::string page_2 = page_text(two, 2);
  EXPECT_NE(page_1.find("Rifle Loc: Field"), std::string::npos) << page_1;
  EXPECT_NE(page_1.find("Pg 1"), std::string::npos) << page_1;
  // Matching the range followed by a newline avoids hits inside longer numbers or in the middle of
  // a line.
  EXPECT_NE(page_1.find("100\n"), std::string::npos) << page_1;
  EXPECT_NE(page_1.find("2525\n"), std::string::npos) << "row 98 is on page 1\n" << page_1;
  // Row 99 at 2550 yards must not also appear on page 1.
  EXPECT_EQ(page_1.find("2550\n"), std::string::npos) << page_1;
  EXPECT_NE(page_2.find("Rifle Loc: Field"), std::string::npos) << page_2;
  EXPECT_NE(page_2.find("Pg 2"), std::string::npos) << page_2;
  EXPECT_NE(page_2.find("2550\n"), std::string::npos) << "row 99 is on page 2\n" << page_2;
  EXPECT_NE(page_2.find("Sun Mar 01"), std::string::npos) << page_2;

  const std::string check = tool_output("qpdf --check " + shell_arg(two));
  EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
}

TEST(DopeCardPdf, EachPageIsANamedLayer) {
  TempDir dir;
  const fs::path card = render_card(dir.path, typical_config(), rows_from_100(99));
  // With --json=2 the key "qpdf" holds a two-element array: a header, then a map of the objects
  // keyed "obj:N G R" together with the trailer.
  const auto json = nlohmann::json::parse(tool_output("qpdf --json=2 --json-key=qpdf " + shell_arg(card)));
  const auto& objects = json.at("qpdf").at(1);
  auto deref = [&](const nlohmann::json& ref) -> const nlohmann::json& {
    // A reference such as "3 0 R" becomes the key "obj:3 0 R", whose "value" holds the object
    // itself.
    return objects.at("obj:" + ref.get<std::string>()).at("value");
  };
  const auto& catalog = deref(objects.at("trailer").at("value").at("/Root"));
  const auto& properties = catalog.at("/OCProperties");
  std::vector<std::string> names;
  for (const auto& ref : properties.at("/OCGs")) {
    const auto& group = deref(ref);
    EXPECT_EQ(group.at("/Type"), "/OCG");
    names.push_back(group.at("/Name").get<std::string>());
  }
  // qpdf marks text strings with "u:", so the groups are named "Layer 1" and "Page 2", in page
  // order.
  EXPECT_EQ(names, (std::vector<std::string>{"u:Layer 1", "u:Page 2"}));
  // The default configuration turns every group on and lists them in the same order as /OCGs.
  EXPECT_EQ(properties.at("/D").at("/ON"), properties.at("/OCGs"));
  EXPECT_EQ(properties.at("/D").at("/Order"), properties.at("/OCGs"));

  // Each page names its own layer and wraps its drawing in it.
  const auto& pages = deref(catalog.at("/Pages")).at("/Kids");
  ASSERT_EQ(pages.size(), 2u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto& page = deref(pages[i]);
    // Page i + 1 maps the resource name /OC followed by its page number to the group at index i of
    // /OCGs.
    const auto& layer = page.at("/Resources").at("/Properties").at("/OC" + std::to_string(i + 1));
    EXPECT_EQ(layer, properties.at("/OCGs").at(i));
  }
  const fs::path plain = dir.path / "plain.pdf";
  // --qdf with object streams disabled writes the content streams uncompressed, so their
  // marked-content operators can be counted as text.
  tool_output("qpdf --qdf --object-streams=disable " + shell_arg(card) + " " + shell_arg(plain));
  const std::string content = read_file(plain);
  // Each page opens its own marked-content section once; the two EMC operators close them, one per
  // page.
  EXPECT_EQ(count_of(content, "/OC /OC1 BDC"), 1u);
  EXPECT_EQ(count_of(content, "/OC /OC2 BDC"), 1u);
  EXPECT_EQ(count_of(content, "\nEMC"), 2u);
}

TEST(DopeCardPdf, KeepsCharactersOutsideLatin1) {
  TempDir dir;
  DopeCardConfig config = typical_config();
  config.rifle_name = "Łódź Віт";  // short enough that the header is not cut
  const fs::path card = render_card(dir.path, config, rows_from_100(3));
  // Ł and the Cyrillic letters lie outside Latin-1, so both the drawn header and the document
  // Title must carry them unchanged.
  EXPECT_NE(tool_output("pdftotext " + shell_arg(card) + " -").find("Łódź Віт Loc: Field DA:0"),
            std::string::npos);
  EXPECT_EQ(info_field(tool_output("pdfinfo " + shell_arg(card)), "Title"), "Łódź Віт Dope Card");
}

TEST(DopeCardPdf, ClockIsPrintedOnATwelveHourDial) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // Each value is seconds since 1970 in UTC; hours after midnight print as 12 AM, hours after noon
  // as 12 PM, and a negative time prints as the epoch.
  const Case cases[] = {
      {kMarchFirst2026, "Sun Mar 01 12:30:00 AM UTC 2026"},  // 00:30
      {1709209800, "Thu Feb 29 12:30:00 PM UTC 2024"},       // 12:30 on a leap day
      {978267907, "Sun Dec 31 01:05:07 PM UTC 2000"},        // 13:05, last day of a leap year
      {1797177909, "Sun Dec 13 04:05:09 PM UTC 2026"},
      {0, "Thu Jan 01 12:00:00 AM UTC 1970"},
      {-5, "Thu Jan 01 12:00:00 AM UTC 1970"},  // before 1970 reads as 1970
  };
  for (const Case& c : cases) EXPECT_EQ(dope_card_date_text(c.seconds), c.text) << c.seconds;

  // The injected clock reaches the page.
  TempDir dir;
  // 1709209800 is 12:30 on 29 February 2024; adding 35 minutes gives 13:05, printed as 01:05:00
  // PM.
  const fs::path card = render_card(dir.path, typical_config(), rows_from_100(2), 1709209800 + 35 * 60);
  EXPECT_NE(tool_output("pdftotext " + shell_arg(card) + " -").find("Thu Feb 29 01:05:00 PM UTC 2024"),
            std::string::npos);
}

TEST(DopeCardPdf, RendersEveryScaleAndBoldData) {
  TempDir dir;
  // 0.2 and 7.0 lie beyond the scales at which the layout test sees the row height held at 2.25 mm
  // and 13.5 mm.
  for (const float scale : {0.2f, 0.8f, 1.4f, 3.0f, 7.0f}) {
    DopeCardConfig config = typical_config();
    config.font_scale = scale;
    config.bold_data = true;
    const auto layout = dope_card_layout(scale);
    // Each scale renders into its own folder; one row more than the layout says a page holds must
    // yield exactly two pages, so renderer and layout agree on rows per page at every scale, also
    // with bold data.
    const fs::path card = render_card(dir.path / std::to_string(scale), config,
                                      rows_from_100(layout.rows_per_page() + 1));
    EXPECT_EQ(page_count(card), "2") << scale;
  }
}

// Every text lies within 10 mm of the page's left and right edges, however
// long the names, whichever font and size; a line that cannot fit is cut on
// a character boundary with "...", and lines are centred by their real width.
TEST(DopeCardPdf, EveryTextStaysWithinTheMargins) {
  const auto repeat = [](const std::string& part, std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += part;
    return text;
  };
  // Corrections far beyond a real shot, so the widest cells reach the edges.
  const std::vector<DopeCardRow> wide_rows = {{-1234.5, 999.9, 9876.5, 10000},
                                              {-1234.5, -999.9, -9876.5, 20000},
                                              {-1234.5, -999.9, -9876.5, 30000}};
  struct Case {
    const char* name;
    std::string rifle;
    std::string powder;
    std::string bullet;
    float scale;
    bool bold;
    bool wide_cells;
  };
  // Repeated "W" and "Ж" make rifle names far longer than a line, in wide ASCII and in two-byte
  // glyphs, and repeated powder and bullet words make the foot overflow; wide_cells swaps in the
  // huge corrections.
  const Case cases[] = {
      {"ascii load names", "Rifle", "Extruded Powder 16, 43.0gr", "Match 215gr Hybrid Target", 1.0f, false, false},
      {"long ascii load names", "Rifle", repeat("Extruded Powder ", 6), repeat("Match Hybrid ", 6), 1.0f, true,
       false},
      {"cyrillic rifle name", repeat("Ж", 70), "Varget", "ELD-M", 1.0f, false, false},
      {"wide ascii rifle name", repeat("W", 70), "Varget", "ELD-M", 3.0f, true, true},
      {"cyrillic load names", "Винтовка", repeat("Порох ", 20), repeat("Пуля ", 20), 0.5f, true, false},
      {"large preset", "Rifle", "Varget", "ELD-M", 1.4f, false, true},
  };
  // 10 mm is 10 / 25.4 inches, times 72 points: about 28.35 pt.
  constexpr double kMarginPt = 10.0 / 25.4 * 72.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DopeCardConfig config = typical_config();
    config.rifle_name = c.rifle;
    config.powder = c.powder;
    config.bullet_name = c.bullet;
    config.font_scale = c.scale;
    config.bold_data = c.bold;
    TempDir dir;
    const fs::path card = render_card(dir.path, config, c.wide_cells ? wide_rows : rows_from_100(30));
    // Each extracted line carries its text, the horizontal extent of its glyphs and the page
    // width.
    const auto lines = test_support::pdf_text_lines(card.string());
    ASSERT_FALSE(lines.empty());
    const auto outside = test_support::lines_outside_margins(lines, kMarginPt);
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);

    for (const auto& line : lines) {
      // A header line is recognised by " Loc: " or by starting with the full rifle name.
      const bool header_1 = line.text.find(" Loc: ") != std::string::npos || line.text.rfind(c.rifle, 0) == 0;
      const bool foot = line.text.rfind("Powder:", 0) == 0;
      const bool cut = line.text.size() >= 3 && line.text.compare(line.text.size() - 3, 3, "...") == 0;
      // The TargetSpeed line and an uncut foot line must be centred: the midpoint of their drawn
      // extent lies within 0.1 pt of the page centre.
      if (line.text.rfind("TargetSpeed:", 0) == 0 || (foot && !cut)) {
        // The file rounds glyph widths to thousandths of an em.
        EXPECT_NEAR((line.x_min + line.x_max) / 2.0, line.page_width / 2.0, 0.1) << line.text;
      }
      if (header_1 && c.rifle.size() > 100) {
        // Cut inside the name: only whole characters of it come before "...".
        ASSERT_TRUE(cut) << line.text;
        const std::string kept = line.text.substr(0, line.text.size() - 3);
        EXPECT_GT(kept.size(), 40u);
        EXPECT_EQ(c.rifle.compare(0, kept.size(), kept), 0) << line.text;
        EXPECT_EQ(kept.size() % (c.rifle.size() / 70), 0u) << line.text;
      }
      if (foot) {
        // The foot is cut exactly when the powder name passes 30 bytes: the 26-byte "Extruded
        // Powder 16, 43.0gr" stays whole, while 96 bytes of repeated ASCII or 220 bytes of
        // repeated Cyrillic are cut.
        EXPECT_EQ(cut, c.powder.size() > 30) << line.text;
      }
    }
  }
}

TEST(DopeCardHeader, CutToWidthKeepsWholeCharactersAndTheLongestStartThatFits) {
  // Width by bytes: a cut inside a two- or three-byte character would fit one
  // byte more than a whole character.
  const auto bytes = [](std::string_view text) { return static_cast<double>(text.size()); };
  struct Case {
    std::string text;
    double max_width;
    std::string expected;
  };
  // The width includes the three bytes of "...": "Rifle" in 4 keeps "R" plus "...", 4 in all;
  // "a€bcd" in 6 gives "a..." because "a€..." needs 1 + 3 + 3 = 7; in 2 not even "..." fits, so
  // the result is empty.
  const Case cases[] = {
      {"Rifle", 5, "Rifle"}, {"Rifle", 4, "R..."},  {"ЖЖЖЖ", 8, "ЖЖЖЖ"}, {"ЖЖЖЖ", 7, "ЖЖ..."},
      {"ЖЖЖЖ", 6, "Ж..."},   {"a€bcd", 5, "a..."},  {"a€bcd", 6, "a..."}, {"ЖЖЖЖ", 2, ""},
  };
  for (const Case& c : cases) {
    // A text that fits whole comes back unchanged, with no "...", as "ЖЖЖЖ" in 8 shows.
    EXPECT_EQ(cut_to_width(c.text, c.max_width, bytes), c.expected) << c.text << " in " << c.max_width;
  }
}

// ---- header, layout, presets ----------------------------------------------

TEST(DopeCardHeader, LineOf77CharactersIsWholeAnd78IsCut) {
  DopeCardConfig config = typical_config();
  // With an empty rifle name the line is the tail alone; the cut case below shows the full line is
  // the name followed by this tail.
  config.rifle_name = "";
  const std::string tail = dope_card_header_line(config);  // all ASCII
  const std::size_t rest = tail.size();
  // The name is padded with R so the whole line is exactly 77 characters, the most that stays
  // uncut.
  config.rifle_name = std::string(77 - rest, 'R');
  const std::string whole = dope_card_header_line(config);
  EXPECT_EQ(whole.size(), 77u);
  EXPECT_EQ(whole.substr(whole.size() - 4), " Mph");

  config.rifle_name += "R";
  // One character more, 78, is cut to its first 74 characters plus "...", again 77 characters.
  EXPECT_EQ(dope_card_header_line(config), (config.rifle_name + tail).substr(0, 74) + "...");

  // Characters count, not bytes: 77 characters of which some take two bytes.
  config.rifle_name = "Ł" + std::string(77 - rest - 1, 'R');
  EXPECT_EQ(dope_card_header_line(config).substr(0, 2), "Ł");
  // 77 characters including the two-byte Ł take 78 bytes, yet the line stays whole since
  // characters are counted.
  EXPECT_EQ(dope_card_header_line(config).size(), 78u);
  config.rifle_name = "Ł" + std::string(77 - rest, 'R');
  const std::string uncut = config.rifle_name + tail;  // 78 characters, 79 bytes
  // 78 characters are cut to 74 characters, which with Ł are 75 bytes, followed by "...".
  EXPECT_EQ(dope_card_header_line(config), uncut.substr(0, 75) + "...");
}

TEST(DopeCardLayoutTest, RowsPerColumnFollowTheScale) {
  struct Case {
    float scale;
    double row_height;
    std::size_t rows;
  };
  // Row height is 4.5 mm times the scale, held between 2.25 and 13.5 mm: 0.3 and 0.5 both give
  // 2.25, 3.0 and 4.0 both give 13.5; the table expects 52 rows per column both at 3.6 mm and at
  // 2.25 mm.
  const Case cases[] = {{1.0f, 4.5, 49}, {0.8f, 3.6, 52}, {1.4f, 6.3, 35}, {0.3f, 2.25, 52},
                        {0.5f, 2.25, 52}, {3.0f, 13.5, 16}, {4.0f, 13.5, 16}};
  for (const Case& c : cases) {
    const DopeCardLayout layout = dope_card_layout(c.scale);
    EXPECT_NEAR(layout.row_height_mm, c.row_height, 1e-6) << c.scale;
    EXPECT_EQ(layout.rows_per_column, c.rows) << c.scale;
    EXPECT_EQ(layout.rows_per_page(), 2 * c.rows) << c.scale;
  }
}

TEST(FontSizePresetTest, WordsInAnyCase) {
  struct Case {
    const char* word;
    std::optional<FontSizePreset> preset;
  };
  // Single letters and whole words match in any case, but "xl", an empty word and "larger" are
  // rejected, so an extension of a word does not count.
  const Case cases[] = {{"small", FontSizePreset::Small},   {"S", FontSizePreset::Small},
                        {"Medium", FontSizePreset::Medium}, {"m", FontSizePreset::Medium},
                        {"large", FontSizePreset::Large},   {"LARGE", FontSizePreset::Large},
                        {"l", FontSizePreset::Large},       {"L", FontSizePreset::Large},
                        {"xl", std::nullopt},               {"", std::nullopt},
                        {"larger", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(font_size_preset_from_str(c.word), c.preset) << c.word;
  EXPECT_EQ(font_size_preset_scale(FontSizePreset::Small), 0.8f);
  EXPECT_EQ(font_size_preset_scale(FontSizePreset::Medium), 1.0f);
  EXPECT_EQ(font_size_preset_scale(FontSizePreset::Large), 1.4f);
}

TEST(FontSizePresetTest, PresetDecidesOnlyAtTheDefaultScale) {
  // An explicit scale other than the default 1.0 wins over a valid preset and draws no warning.
  const auto given = resolve_font_scale(1.2f, std::string("large"));
  EXPECT_EQ(given.scale, 1.2f);
  EXPECT_FALSE(given.warning);

  // At the default scale the preset decides, here Large's 1.4, with the word's case ignored.
  const auto large = resolve_font_scale(1.0f, std::string("Large"));
  EXPECT_EQ(large.scale, 1.4f);
  EXPECT_FALSE(large.warning);

  // An unknown preset keeps the default scale and returns a warning text instead of failing.
  const auto unknown = resolve_font_scale(1.0f, std::string("huge"));
  EXPECT_EQ(unknown.scale, 1.0f);
  EXPECT_EQ(unknown.warning, "Warning: Unknown font preset 'huge', using medium");

  EXPECT_EQ(resolve_font_scale(1.0f, std::nullopt).scale, 1.0f);
}

// ---- rows and printed values ------------------------------------------------

TEST(DopeCardRows, AnglesFromDropDriftAndTimeOfFlight) {
  auto sample = [](double distance, double drop, double drift, double time) {
    TrajectorySample s;
    s.distance = distance;
    s.drop = drop;
    s.wind_drift = drift;
    s.time = time;
    return s;
  };
  // Distances are metres, converted at 0.9144 m per yard; 150.59 yards becomes a 151-yard row.
  const std::vector<TrajectorySample> samples = {
      sample(50.0, 0.01, 0.0, 0.05),        // short of 100 yards: skipped
      sample(91.44, 0.0, 0.0, 0.1),         // exactly 100 yards
      sample(137.7, 0.1, 0.0, 0.16),        // 150.59 yards
      sample(914.4, 0.9144, -0.4572, 1.0),  // 1000 yards, 1 yd drop, 0.5 yd drift left
  };
  PdfMetadata metadata;
  // With no target speed every lead is zero.
  metadata.target_speed_mph = 0.0;
  metadata.adjustment_unit = AdjustmentUnit::Mil;
  const auto mil = build_dope_card_rows(samples, metadata);
  ASSERT_EQ(mil.size(), 3u);
  EXPECT_EQ(mil[0].range_yd, 100u);
  EXPECT_EQ(mil[1].range_yd, 151u);
  EXPECT_EQ(mil[2].range_yd, 1000u);
  // One yard of drop at 1000 yards is one thousandth of the range, exactly 1 mil; the half yard of
  // drift to the left gives -0.5.
  EXPECT_NEAR(mil[2].drop, 1.0, 1e-12);
  EXPECT_NEAR(mil[2].wind, -0.5, 1e-12);
  for (const auto& row : mil) EXPECT_EQ(row.lead, 0.0);

  metadata.adjustment_unit = AdjustmentUnit::Moa;
  metadata.target_speed_mph = 10.0;
  const auto moa = build_dope_card_rows(samples, metadata);
  // MOA uses 3.438 per mil, so the 1 mil drop becomes 3.438.
  EXPECT_NEAR(moa[2].drop, 3.438, 1e-12);
  // 10 mph covers 4.888… yards in one second: 4.888/1000 of the range.
  EXPECT_NEAR(moa[2].lead, 10.0 * 1760.0 / 3600.0 / 1000.0 * 3438.0, 1e-9);
}

TEST(DopeCardRows, ConfigFromMetadata) {
  PdfMetadata metadata;
  metadata.pressure_inhg = 28.0;
  metadata.temperature_f = 70.0;
  metadata.solver = "local";
  metadata.adjustment_unit = AdjustmentUnit::Moa;
  const DopeCardConfig config = make_dope_card_config(metadata, DragModelArg::G1, 0.5);
  // The pressure in hPa is inches of mercury times 33.8639; the density altitude comes from the 28
  // inHg and 70 °F given here.
  EXPECT_NEAR(config.density_altitude_ft, 2991.401421550312, 1e-6);
  EXPECT_NEAR(config.pressure_hpa, 28.0 * 33.8639, 1e-9);
  EXPECT_EQ(config.solver, "local");
  // The config carries upper-case model and unit names, while the printed card shows the model as
  // "(g7)" in lower case.
  EXPECT_EQ(config.drag_model, "G1");
  EXPECT_EQ(config.adjustment_unit, "MOA");
  EXPECT_EQ(config.bc, 0.5);
}

// ---- font search -------------------------------------------------------------

TEST(DopeCardFonts, FoldersBesideTheExecutableAndInTheHomeFolder) {
  // The folders are "fonts" beside the executable's own folder, then ".marvane/fonts" in the home
  // folder, in that order; an unknown location drops its entry, and with neither the list is
  // empty.
  EXPECT_EQ(dope_card_font_folders(fs::path("/opt/m/bin/marvane"), fs::path("/home/u")),
            (std::vector<fs::path>{"/opt/m/bin/fonts", "/home/u/.marvane/fonts"}));
  EXPECT_EQ(dope_card_font_folders(std::nullopt, fs::path("/home/u")),
            (std::vector<fs::path>{"/home/u/.marvane/fonts"}));
  EXPECT_TRUE(dope_card_font_folders(std::nullopt, std::nullopt).empty());
  // The running binary resolves to an absolute path ending in the test program's name.
  const auto self = running_executable_path();
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->is_absolute()) << *self;
  EXPECT_EQ(self->filename(), "test_app");
}

TEST(DopeCardFonts, FirstFolderWinsThenTheBuiltInCopy) {
  TempDir dir;
  const fs::path beside = dir.path / "bin" / "fonts";
  const fs::path home = dir.path / "home" / ".marvane" / "fonts";
  const std::vector<fs::path> folders = {beside, home};
  // At first only the home folder holds the bold font, so it is found there.
  write_file(home / "LiberationSans-Bold.ttf", "home bold");

  EXPECT_EQ(find_font_file("LiberationSans-Bold", folders).value(), "home bold");
  write_file(beside / "LiberationSans-Bold.ttf", "beside bold");
  // Once the folder beside the executable also holds it, the earlier folder in the list wins.
  EXPECT_EQ(find_font_file("LiberationSans-Bold", folders).value(), "beside bold");

  const auto regular = find_font_file("LiberationSans-Regular", folders);
  ASSERT_TRUE(regular.ok());
  // No folder holds the regular font, so the copy compiled into the program is returned byte for
  // byte.
  EXPECT_EQ(regular.value(), std::string(reinterpret_cast<const char*>(builtin_fonts::kLiberationSansRegular),
                                         builtin_fonts::kLiberationSansRegularSize));
  EXPECT_EQ(regular.value().substr(0, 4), std::string("\0\1\0\0", 4));  // a TrueType file

  // A font with no built-in copy fails with a message; the debug form is the same text in quotes.
  const auto missing = find_font_file("DejaVuSans", folders);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display, "Font DejaVuSans not found");
  EXPECT_EQ(missing.error().debug, "\"Font DejaVuSans not found\"");
}

TEST(DopeCardFonts, UnreadableFileEndsTheSearch) {
  TempDir dir;
  fs::create_directories(dir.path / "a" / "LiberationSans-Regular.ttf");  // a folder: exists, cannot be read
  write_file(dir.path / "b" / "LiberationSans-Regular.ttf", "good");
  // The first folder's entry exists but is a folder, so reading it fails; the search stops with
  // that error rather than going on to the good file in the second folder.
  const auto font = find_font_file("LiberationSans-Regular", {dir.path / "a", dir.path / "b"});
  ASSERT_FALSE(font.ok());
  EXPECT_NE(font.error().display.find("LiberationSans-Regular.ttf"), std::string::npos) << font.error().display;
  // The message names the file and includes the system's complaint about a directory.
  EXPECT_NE(font.error().display.find("directory"), std::string::npos) << font.error().display;
}

TEST(DopeCardFonts, CurrentFolderIsNeverSearched) {
  TempDir dir;
  // Fonts are planted in "fonts" under the temporary folder, so a lookup that resolved a relative
  // "fonts" against the current folder, from either folder, would find them.
  write_file(dir.path / "fonts" / "LiberationSans-Bold.ttf", "planted");
  fs::create_directories(dir.path / "sub");
  // "sub/.." resolves to the temporary folder itself, so this writes the regular font beside the
  // planted bold one.
  write_file(dir.path / "sub" / ".." / "fonts" / "LiberationSans-Regular.ttf", "planted");
  const fs::path before = fs::current_path();
  // The working folder is shared by the whole process; it is restored before any value() call or
  // expectation, so a failing lookup cannot leave later tests in the wrong folder.
  fs::current_path(dir.path / "sub");
  const auto bold = find_font_file("LiberationSans-Bold", dope_card_font_folders(std::nullopt, std::nullopt));
  const auto regular = find_font_file("LiberationSans-Regular", {});
  fs::current_path(dir.path);
  const auto bold_here = find_font_file("LiberationSans-Bold", {});
  fs::current_path(before);
  // Sizes equal to the built-in copies show that neither planted file was read.
  EXPECT_EQ(bold.value().size(), builtin_fonts::kLiberationSansBoldSize);
  EXPECT_EQ(regular.value().size(), builtin_fonts::kLiberationSansRegularSize);
  EXPECT_EQ(bold_here.value().size(), builtin_fonts::kLiberationSansBoldSize);
}

TEST(DopeCardFonts, FileThatIsNoFontIsAnErrorNotACrash) {
  TempDir dir;
  // 4096 bytes of "x" sit under a font's file name but cannot be parsed as a font.
  write_file(dir.path / "LiberationSans-Bold.ttf", std::string(4096, 'x'));
  auto pdf = generate_dope_card_pdf(typical_config(), rows_from_100(3), environment_at(0, {dir.path}));
  ASSERT_FALSE(pdf.ok());
  // The failure surfaces as an error whose debug text mentions PdfError, not as a crash.
  EXPECT_NE(pdf.error().debug.find("PdfError"), std::string::npos) << pdf.error().debug;

  // A font folder with the real files is used as such.
  write_file(dir.path / "LiberationSans-Bold.ttf",
             read_file("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"));
  // With the bad file replaced by the system's Liberation Sans Bold, the same folder now yields a
  // card.
  EXPECT_TRUE(generate_dope_card_pdf(typical_config(), rows_from_100(3), environment_at(0, {dir.path})).ok());
}

// ---- the PDF output of a trajectory run -------------------------------------

TEST(WriteDopeCard, RefusalsInOrder) {
  // Three default samples all sit at 0 m, short of 100 yards, so they give no rows.
  const std::vector<TrajectorySample> short_range(3);  // all at 0 m
  PdfMetadata metadata;
  const auto env = environment_at(0);

  // Each following call supplies one more of the missing inputs, so the order of the checks shows:
  // output file first, then samples, then usable rows.
  auto no_file = write_dope_card(metadata, std::nullopt, DragModelArg::G1, 0.5, env);
  ASSERT_FALSE(no_file.ok());
  EXPECT_EQ(no_file.error().debug, "\"PDF output requires --output-file\"");

  TempDir dir;
  metadata.output_file = (dir.path / "card.pdf").string();
  auto no_samples = write_dope_card(metadata, std::nullopt, DragModelArg::G1, 0.5, env);
  ASSERT_FALSE(no_samples.ok());
  EXPECT_EQ(no_samples.error().display, "PDF output requires --sample-trajectory flag for trajectory data");

  auto no_rows = write_dope_card(metadata, short_range, DragModelArg::G1, 0.5, env);
  ASSERT_FALSE(no_rows.ok());
  EXPECT_EQ(no_rows.error().display,
            "No trajectory data available for PDF output. Ensure --sample-trajectory is enabled and range > 100 "
            "yards.");
  // None of the refusals creates the output file.
  EXPECT_FALSE(fs::exists(dir.path / "card.pdf"));
}

TEST(WriteDopeCard, WritesTheCardAndReportsItsRanges) {
  TempDir dir;
  std::vector<TrajectorySample> samples;
  // Samples every 50 yards from 50 to 300 give six points; the 50-yard one is dropped, leaving
  // five rows from 100 to 300.
  for (int yards = 50; yards <= 300; yards += 50) {
    TrajectorySample s;
    s.distance = yards * 0.9144;
    s.drop = 0.001 * yards;
    s.time = yards / 900.0;
    samples.push_back(s);
  }
  PdfMetadata metadata;
  metadata.output_file = (dir.path / "card.pdf").string();
  auto written = write_dope_card(metadata, samples, DragModelArg::G7, 0.3, environment_at(0));
  ASSERT_TRUE(written.ok()) << written.error().display;
  // The report names the file and sums up the row count and the first and last range.
  EXPECT_EQ(dope_card_written_lines(written.value()),
            (std::vector<std::string>{"PDF dope card written to: " + *metadata.output_file,
                                      "  5 ranges from 100 to 300 yards"}));
  const std::string text = tool_output("pdftotext " + shell_arg(*metadata.output_file) + " -");
  // metadata.solver is left unset here, yet the card prints "Solver: local"; the G7 model prints
  // in lower case.
  EXPECT_NE(text.find("Solver: local"), std::string::npos) << text;
  EXPECT_NE(text.find("(g7)"), std::string::npos) << text;

  // A folder that does not exist: the system's error, nothing written.
  metadata.output_file = (dir.path / "missing" / "card.pdf").string();
  // The missing folder is not created; the system's error text reaches the result.
  auto failed = write_dope_card(metadata, samples, DragModelArg::G7, 0.3, environment_at(0));
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().display.find("No such file or directory"), std::string::npos) << failed.error().display;
}

}  // namespace
}  // namespace marvane
