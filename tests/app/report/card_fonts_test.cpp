// The dope card's font files: what is read (regular files of sensible size
// only), what the PDF module takes (checked fonts, outside ones embedded
// whole), and ill-formed UTF-8 handed to the module.

#include "app/report/card_fonts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report/builtin_fonts.hpp"
#include "app/report/dope_card.hpp"
#include "app/report/pdf_writer.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string builtin_regular() {
  return std::string(reinterpret_cast<const char*>(builtin_fonts::kLiberationSansRegular),
                     builtin_fonts::kLiberationSansRegularSize);
}

// Standard output of a shell command (poppler-utils reading a PDF back).
std::string tool_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text_of_pdf(const TempDir& dir, const std::string& pdf) {
  const std::string file = dir.write_file("out.pdf", pdf);
  return tool_output("pdftotext '" + file + "' -");
}

// ---- the sfnt structure of a font file, for damaging it ----------------------

std::uint32_t read_be(const std::string& b, std::size_t at, std::size_t bytes) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
  return v;
}

void write_be(std::string& b, std::size_t at, std::uint32_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) b.at(at + i) = static_cast<char>(value >> (8 * (bytes - 1 - i)));
}

// Where the table directory entry of `tag` starts.
std::size_t entry_of(const std::string& font, const std::string& tag) {
  const std::size_t tables = read_be(font, 4, 2);
  for (std::size_t t = 0; t < tables; ++t) {
    if (font.compare(12 + 16 * t, 4, tag) == 0) return 12 + 16 * t;
  }
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

std::size_t table_offset(const std::string& font, const std::string& tag) {
  return read_be(font, entry_of(font, tag) + 8, 4);
}

// The glyph of a character, from the font's Unicode BMP map (format 4).
std::size_t glyph_of(const std::string& font, char32_t c) {
  const std::size_t cmap = table_offset(font, "cmap");
  const std::size_t count = read_be(font, cmap + 2, 2);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = cmap + 4 + 8 * i;
    if (read_be(font, record, 2) != 3 || read_be(font, record + 2, 2) != 1) continue;
    const std::size_t sub = cmap + read_be(font, record + 4, 4);
    const std::size_t segments = read_be(font, sub + 6, 2) / 2;
    const std::size_t ends = sub + 14;
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t ranges = deltas + 2 * segments;
    for (std::size_t s = 0; s < segments; ++s) {
      if (c > read_be(font, ends + 2 * s, 2)) continue;
      const std::uint32_t first = read_be(font, starts + 2 * s, 2);
      if (c < first) return 0;
      const std::uint32_t delta = read_be(font, deltas + 2 * s, 2);
      const std::uint32_t range = read_be(font, ranges + 2 * s, 2);
      if (range == 0) return (c + delta) & 0xFFFF;
      const std::uint32_t glyph = read_be(font, ranges + 2 * s + range + 2 * (c - first), 2);
      return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
    }
  }
  ADD_FAILURE() << "no Unicode map";
  return 0;
}

// The glyph of `c` made a compound glyph at the very end of the file whose
// component list says "more follows" past the end: a reader that ignores
// its failed reads walks on for ever. Every table still lies in the file.
std::string runaway_compound(std::string font, char32_t c) {
  const std::size_t g = glyph_of(font, c);
  const bool long_loca = read_be(font, table_offset(font, "head") + 50, 2) != 0;
  const std::size_t loca = table_offset(font, "loca");
  const auto set_loca = [&](std::size_t i, std::size_t offset) {
    if (long_loca) {
      write_be(font, loca + 4 * i, static_cast<std::uint32_t>(offset), 4);
    } else {
      ASSERT_LT(offset / 2, 0x10000u);
      write_be(font, loca + 2 * i, static_cast<std::uint32_t>(offset / 2), 2);
    }
  };
  const std::size_t glyf_entry = entry_of(font, "glyf");
  const std::size_t glyf = read_be(font, glyf_entry + 8, 4);
  while (font.size() % 4 != 0) font.push_back('\0');
  const std::size_t start = font.size() - glyf;
  // numberOfContours -1, a bounding box, then one component: flags
  // MORE_COMPONENTS | ARGS_ARE_XY_VALUES read the same either byte order.
  font += std::string("\xFF\xFF\0\0\0\0\x03\xE8\x03\xE8" "\x20\x22\0\x03\0\0", 16);
  set_loca(g, start);
  set_loca(g + 1, font.size() - glyf);
  write_be(font, glyf_entry + 12, static_cast<std::uint32_t>(font.size() - glyf), 4);
  return font;
}

// ---- reading font files --------------------------------------------------------

TEST(CardFontFiles, OnlyRegularFilesOfAtMost32MiBAreRead) {
  TempDir dir;
  struct Case {
    std::string name;
    std::function<bool(const fs::path&)> make;  // false: cannot be made here
    std::string reason;
  };
  const auto sparse = [](std::uintmax_t size) {
    return [size](const fs::path& p) {
      const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      const bool made = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
      if (fd >= 0) ::close(fd);
      return made;
    };
  };
  // The device of /dev/zero, as a node of our own.
  const auto zero_device = [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; };
  const std::vector<Case> cases = {
      {"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "is not a regular file: it is a FIFO"},
      {"device", zero_device, "is not a regular file: it is a character device"},
      {"link", [&](const fs::path& p) { return zero_device(p.parent_path() / "zero") && (fs::create_symlink("zero", p), true); },
       "is not a regular file: it is a character device"},
      {"folder", [](const fs::path& p) { return fs::create_directories(p); }, "is not a regular file: it is a directory"},
      {"sparse 4 GiB", sparse(std::uintmax_t{4} << 30), "is larger than 32 MiB"},
      {"one byte too many", sparse(kMaxFontFileBytes + 1), "is larger than 32 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir.path / c.name;
    fs::create_directories(folder);
    const fs::path file = folder / "LiberationSans-Regular.ttf";
    if (!c.make(file)) {
      // Device nodes need privileges a test run may lack.
      if (errno == EPERM) {
        std::printf("not run: cannot make %s here\n", c.name.c_str());
        continue;
      }
      ADD_FAILURE() << "cannot make " << file << ": " << std::strerror(errno);
      continue;
    }
    const std::string expected = "font file \"" + file.string() + "\" " + c.reason;
    const auto read = read_font_file(file);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().display, expected);
    EXPECT_EQ(read.error().debug.rfind("IoError { message: ", 0), 0u) << read.error().debug;

    // The card ends with that error: no built-in copy in its place.
    const auto found = find_font_file("LiberationSans-Regular", {folder});
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().display, expected);
    auto document = PdfDocumentWriter::create("T", 100, 100, "Layer 1");
    ASSERT_TRUE(document.ok()) << document.error().display;
    const auto font = embed_card_font(document.value(), "LiberationSans-Regular", {folder});
    ASSERT_FALSE(font.ok());
    EXPECT_EQ(font.error().display, expected);
  }

  // At the limit is still a font file's size; whether it is a font is the
  // module's question.
  ASSERT_TRUE(sparse(kMaxFontFileBytes)(dir.path / "limit.ttf"));
  const auto limit = read_font_file(dir.path / "limit.ttf");
  ASSERT_TRUE(limit.ok()) << limit.error().display;
  EXPECT_EQ(limit.value().size(), kMaxFontFileBytes);
}

// ---- checking fonts before use -------------------------------------------------

TEST(CardFontFiles, DamagedFontIsRefusedWithItsReason) {
  const std::string good = builtin_regular();
  struct Case {
    std::string name;
    std::function<std::string()> font;
    std::string reason;
  };
  const auto patched = [&](std::string tag, std::size_t field, std::uint32_t value) {
    return [=] {
      std::string font = good;
      write_be(font, entry_of(font, tag) + field, value, 4);
      return font;
    };
  };
  const std::vector<Case> cases = {
      {"322 bytes", [&] { return good.substr(0, 322); }, "lies outside the file"},
      {"half", [&] { return good.substr(0, good.size() / 2); }, "lies outside the file"},
      {"glyf far away", patched("glyf", 8, 0xFFFFFF00u), "the table 'glyf' lies outside the file"},
      {"loca too long", patched("loca", 12, 0x7FFFFFFFu), "the table 'loca' lies outside the file"},
      {"hmtx end overflows", patched("hmtx", 12, 0xFFFFFFFFu), "the table 'hmtx' lies outside the file"},
      {"no cmap", patched("cmap", 0, 0x786D6170u /* xmap */), "it has no 'cmap' table"},
      {"too many tables",
       [&] {
         std::string font = good;
         write_be(font, 4, 0xFFFF, 2);
         return font;
       },
       "the table directory runs past the end of the file"},
      {"CFF outlines",
       [&] {
         std::string font = good;
         font.replace(0, 4, "OTTO");
         return font;
       },
       "it has PostScript (CFF) outlines, not TrueType ones"},
      {"empty", [] { return std::string(); }, "the file is empty"},
      {"text", [] { return std::string(4096, 'x'); }, "it is not a TrueType font file"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write_file("fonts/LiberationSans-Bold.ttf", c.font());
    const fs::path file = dir.path / "fonts" / "LiberationSans-Bold.ttf";
    DopeCardEnvironment environment;
    environment.font_folders = {dir.path / "fonts"};
    environment.now = [] { return std::chrono::system_clock::time_point(); };
    PdfMetadata metadata;
    const auto card = generate_dope_card_pdf(make_dope_card_config(metadata, DragModelArg::G1, 0.5),
                                             {DopeCardRow{0.1, 0.1, 0.1, 100}}, environment);
    ASSERT_FALSE(card.ok());
    const std::string start = "font file \"" + file.string() + "\" is not a usable TrueType font: ";
    EXPECT_EQ(card.error().display.rfind(start, 0), 0u) << card.error().display;
    EXPECT_TRUE(has(card.error().display, c.reason)) << card.error().display;
    EXPECT_EQ(card.error().debug.rfind("PdfError { message: ", 0), 0u) << card.error().debug;
  }
}

TEST(CardFontFiles, OutsideFontIsEmbeddedWholeAndTheBuiltInOneAsASubset) {
  TempDir dir;
  // A font whose glyph for "1" runs on past the end of the file: whole, it
  // still makes a document (FreeType stops at the end); the subsetter,
  // which it must not reach, fails on it.
  const std::string runaway = runaway_compound(builtin_regular(), U'1');
  for (const auto& [name, bytes] : {std::pair{"copy", builtin_regular()}, std::pair{"runaway", runaway}}) {
    SCOPED_TRACE(name);
    const fs::path folder = dir.path / name;
    dir.write_file(std::string(name) + "/LiberationSans-Regular.ttf", bytes);
    auto document = PdfDocumentWriter::create("T", 100, 100, "Layer 1");
    ASSERT_TRUE(document.ok()) << document.error().display;
    const auto outside = embed_card_font(document.value(), "LiberationSans-Regular", {folder});
    ASSERT_TRUE(outside.ok()) << outside.error().display;
    const auto builtin = embed_card_font(document.value(), "LiberationSans-Bold", {folder});
    ASSERT_TRUE(builtin.ok()) << builtin.error().display;
    document.value().write_text("Range 100", 10, {10, 50}, outside.value());
    document.value().write_text("Drop 1.0", 10, {10, 30}, builtin.value());
    const auto pdf = document.value().save();
    ASSERT_TRUE(pdf.ok()) << pdf.error().display;

    const std::string file = dir.write_file(std::string(name) + "/out.pdf", pdf.value());
    const std::string fonts = tool_output("pdffonts '" + file + "'");
    // The whole file carries every glyph: far larger than the subset.
    EXPECT_GT(pdf.value().size(), bytes.size() / 2);
    EXPECT_TRUE(has(fonts, "MARVNB+LiberationSans-Bold")) << fonts;
    EXPECT_FALSE(has(fonts, "MARVNA+")) << fonts;
    EXPECT_TRUE(has(tool_output("pdftotext '" + file + "' -"), "Drop 1.0"));
    if (std::string(name) == "copy") {
      EXPECT_TRUE(has(tool_output("pdftotext '" + file + "' -"), "Range 100"));
    }
  }
}

// ---- text handed to the module -------------------------------------------------

TEST(CardFontFiles, IllFormedUtf8IsDrawnAsReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xE2", r},                                // a cut three-byte sequence at the end
      {"a\xE2\x82", "a" + r},                     // cut after two bytes: one replacement
      {"\xE2\x82z", r + "z"},                     // the breaking byte starts afresh
      {"\x80\xBF", r + r},                        // stray continuation bytes
      {"\xC0\xAF", r + r},                        // overlong form
      {"\xED\xA0\x80", r + r + r},                // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},        // above U+10FFFF
      {"\xFF", r},                                // never a UTF-8 byte
      {"\xF0\x9F\x98", r},                        // cut four-byte sequence
      {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},  // well-formed stays
  };
  // Liberation Sans has no glyph for U+FFFD; DejaVu Sans has one, so the
  // replacement shows in the text read back.
  const std::string dejavu = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_FALSE(dejavu.empty());
  TempDir dir;
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    auto document = PdfDocumentWriter::create("R" + text, 100, 100, text);
    ASSERT_TRUE(document.ok()) << document.error().display;
    const auto font = document.value().add_font(dejavu);
    ASSERT_TRUE(font.ok()) << font.error().display;
    document.value().write_text("[" + text + "]", 10, {10, 50}, font.value());
    const auto pdf = document.value().save();
    ASSERT_TRUE(pdf.ok()) << pdf.error().display;
    EXPECT_TRUE(has(text_of_pdf(dir, pdf.value()), "[" + shown + "]")) << text_of_pdf(dir, pdf.value());
    EXPECT_TRUE(has(tool_output("pdfinfo -enc UTF-8 '" + dir.file("out.pdf") + "'"), "R" + shown));
  }
}

}  // namespace
}  // namespace marvane
