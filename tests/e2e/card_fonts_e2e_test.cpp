// The dope card's font files from outside the program, end to end: what is
// no regular file, too large, or a damaged font ends the run with an error
// naming the file (status 1), never a hang, a crash or a card without text.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace marvane::test_support;

const std::vector<std::string> kShot = {"trajectory", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308"};
const std::vector<std::string> kCard = {"--sample-trajectory", "-o", "pdf", "--output-file", "card.pdf"};

std::string liberation_regular() {
  std::ifstream in("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the font file in place; false when it cannot be made here.
using MakeFont = std::function<bool(const fs::path&)>;

MakeFont with_bytes(std::string bytes) {
  return [bytes](const fs::path& p) {
    std::ofstream(p, std::ios::binary) << bytes;
    return fs::file_size(p) == bytes.size();
  };
}

struct Case {
  std::string name;
  MakeFont make;
  std::string reason;
};

std::vector<Case> bad_fonts() {
  const std::string font = liberation_regular();
  std::string far_glyf = font;
  // The directory entry of 'glyf' (tables sorted by tag), its offset.
  for (std::size_t t = 0; 12 + 16 * t + 16 <= far_glyf.size(); ++t) {
    if (far_glyf.compare(12 + 16 * t, 4, "glyf") == 0) {
      far_glyf.replace(12 + 16 * t + 8, 4, std::string("\xFF\xFF\xFF\x00", 4));
      break;
    }
  }
  return {
      {"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "is not a regular file: it is a FIFO"},
      {"link to a zero device",
       [](const fs::path& p) {
         // The device of /dev/zero, as a node of our own.
         const fs::path node = p.parent_path() / "zero";
         if (::mknod(node.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) return false;
         fs::create_symlink(node, p);
         return true;
       },
       "is not a regular file: it is a character device"},
      {"sparse 4 GiB",
       [](const fs::path& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
         const bool made = fd >= 0 && ::ftruncate(fd, off_t{1} << 32) == 0;
         if (fd >= 0) ::close(fd);
         return made;
       },
       "is larger than 32 MiB"},
      {"truncated", with_bytes(font.substr(0, font.size() / 2)), "is not a usable TrueType font: the table '"},
      {"322 bytes", with_bytes(font.substr(0, 322)), "is not a usable TrueType font: the table '"},
      {"glyf far away", with_bytes(far_glyf),
       "is not a usable TrueType font: the table 'glyf' lies outside the file"},
  };
}

RunResult run_card(const fs::path& binary, const TempDir& home) {
  RunOptions options;
  options.binary = binary.string();
  options.args = with(kShot, kCard);
  options.env = {{"HOME", home.path.string()}};
  options.working_dir = home.path.string();
  return run(options);
}

void expect_refused(const RunResult& r, const fs::path& file, const std::string& reason, const TempDir& home) {
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(r.signaled);
  EXPECT_EQ(r.out, "");
  // One line: the kind of failure, the file and the reason.
  const std::string kind = reason.find("TrueType") != std::string::npos ? "PdfError" : "IoError";
  EXPECT_EQ(r.err.rfind("Error: " + kind + " { message: \"font file \\\"" + file.string() + "\\\" " + reason, 0),
            0u)
      << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_FALSE(fs::exists(home.path / "card.pdf"));
}

TEST(CardFontsE2e, BadFontInTheHomeFolderIsAnError) {
  ASSERT_GT(liberation_regular().size(), 1000u);
  for (const Case& c : bad_fonts()) {
    SCOPED_TRACE(c.name);
    TempDir home;
    fs::create_directories(home.path / ".marvane" / "fonts");
    const fs::path file = home.path / ".marvane" / "fonts" / "LiberationSans-Regular.ttf";
    const bool made = c.make(file);
    if (!made && errno == EPERM) continue;  // a device node needs privileges a run may lack
    ASSERT_TRUE(made) << file;
    expect_refused(run_card(MARVANE_BINARY, home), file, c.reason, home);
  }
}

TEST(CardFontsE2e, BadFontBesideTheExecutableIsAnErrorAndAGoodOneIsUsed) {
  TempDir tree;
  fs::create_directories(tree.path / "bin" / "fonts");
  fs::copy_file(MARVANE_BINARY, tree.path / "bin" / "marvane");
  fs::copy_file(MARVANE_PDF_MODULE, tree.path / "bin" / "marvane-pdf.so");
  const fs::path binary = tree.path / "bin" / "marvane";
  const fs::path file = tree.path / "bin" / "fonts" / "LiberationSans-Bold.ttf";
  for (const Case& c : bad_fonts()) {
    SCOPED_TRACE(c.name);
    TempDir home;
    fs::remove(file);
    fs::remove(file.parent_path() / "zero");
    const bool made = c.make(file);
    if (!made && errno == EPERM) continue;  // a device node needs privileges a run may lack
    ASSERT_TRUE(made) << file;
    expect_refused(run_card(binary, home), file, c.reason, home);
  }

  // A sound font there is embedded whole and draws the card's text.
  TempDir home;
  fs::remove(file);
  fs::copy_file("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", file);
  const RunResult r = run_card(binary, home);
  ASSERT_EQ(r.status, 0) << r.err;
  RunOptions text;
  text.binary = "/usr/bin/pdftotext";
  text.args = {(home.path / "card.pdf").string(), "-"};
  const RunResult shown = run(text);
  EXPECT_NE(shown.out.find("Range"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("MIL"), std::string::npos) << shown.out;
}

}  // namespace
}  // namespace marvane::e2e
