// `marvane trajectory --output pdf --output-file T` for each kind of T: a
// regular file replaced whole through its links, anything else written as
// an open for writing would, a folder refused.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace marvane::test_support;

const std::vector<std::string> kCard = {"trajectory", "-v",    "2700",       "-b", "0.475", "-m", "168", "-d",
                                        "0.308",      "--sample-trajectory", "-o", "pdf",   "--output-file"};

RunResult card_to(const TempDir& dir, const fs::path& target) {
  RunOptions options;
  options.args = with(kCard, {target.string()});
  options.env = {{"HOME", dir.path.string()}};
  options.working_dir = dir.path.string();
  return run(options);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_pdf(const std::string& bytes) { return bytes.starts_with("%PDF-") && bytes.size() > 1000; }

struct TargetCase {
  const char* what;
  std::function<fs::path(const fs::path& dir)> make_target;  // empty path: cannot be made here
  const char* error;                                         // nullptr: written, status 0
  std::function<void(const fs::path& dir, const fs::path& target)> check;
};

TEST(OutputFileE2e, EachKindOfTarget) {
  const auto device = [](const char* name, unsigned minor) {
    return [name, minor](const fs::path& dir) {
      const fs::path node = dir / name;
      return ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, minor)) == 0 ? node : fs::path();
    };
  };
  const auto still_a_device = [](const fs::path&, const fs::path& target) {
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  };
  const TargetCase cases[] = {
      {"a null device stays a device", device("null", 3), nullptr, still_a_device},
      {"a full device", device("full", 7), "No space left on device", still_a_device},
      {"a link to a folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "folder");
         fs::create_directory_symlink("folder", dir / "card.pdf");
         return dir / "card.pdf";
       },
       "Is a directory",
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_TRUE(fs::is_empty(dir / "folder"));
       }},
      {"a link to a card",
       [](const fs::path& dir) {
         std::ofstream(dir / "real.pdf") << "old card";
         fs::create_symlink("real.pdf", dir / "card.pdf");
         return dir / "card.pdf";
       },
       nullptr,
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_TRUE(is_pdf(read_file(dir / "real.pdf")));
       }},
      {"a read-only card",
       [](const fs::path& dir) {
         std::ofstream(dir / "card.pdf") << "old card";
         fs::permissions(dir / "card.pdf", fs::perms(0444));
         return dir / "card.pdf";
       },
       "Permission denied",
       [](const fs::path&, const fs::path& target) { EXPECT_EQ(read_file(target), "old card"); }},
      {"a private card keeps its mode",
       [](const fs::path& dir) {
         std::ofstream(dir / "card.pdf") << "old card";
         fs::permissions(dir / "card.pdf", fs::perms(0600));
         return dir / "card.pdf";
       },
       nullptr,
       [](const fs::path&, const fs::path& target) {
         EXPECT_TRUE(is_pdf(read_file(target)));
         EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
       }},
      {"a name of 240 bytes",
       [](const fs::path& dir) { return dir / (std::string(236, 'c') + ".pdf"); },
       nullptr,
       [](const fs::path&, const fs::path& target) { EXPECT_TRUE(is_pdf(read_file(target))); }},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path target = c.make_target(dir.path);
    if (target.empty()) {
      std::printf("skipped (%s): %s\n", c.what, std::strerror(errno));
      continue;
    }
    const RunResult r = card_to(dir, target);
    if (c.error == nullptr) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.err.starts_with("PDF dope card written to: ")) << r.err;
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.err.starts_with("Error: ")) << r.err;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    c.check(dir.path, target);
  }
}

TEST(OutputFileE2e, CardGoesDownAPipeOrFifo) {
  // Standard output is a pipe the test reads.
  TempDir dir;
  const RunResult piped = card_to(dir, "/dev/stdout");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(is_pdf(piped.out));
  EXPECT_TRUE(piped.err.starts_with("PDF dope card written to: /dev/stdout\n")) << piped.err;

  // A FIFO with its reader already waiting, and room for the whole card.
  const fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
  const RunResult r = card_to(dir, fifo);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string card;
  char buffer[65536];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) card.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  EXPECT_TRUE(is_pdf(card));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace marvane::e2e
