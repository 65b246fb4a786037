// Entries of the folders the program looks through itself (saved profiles,
// a BC5D table folder) that are not regular files. A FIFO there has no
// writer, so opening it as a file would wait for ever: a listing or a table
// folder skips it, a profile asked for by name or saved over is refused.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text.hpp"
#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

namespace fs = std::filesystem;

// Far more than any of these runs needs; a run that waits on a FIFO is
// killed at this limit and fails its test.
constexpr int kLimitSeconds = 30;

class FolderEntries : public ::testing::Test {
 protected:
  FolderEntries() {
    fs::create_directories(profiles());
    fs::create_directories(tables.path);
    fs::create_directories(no_tables.path);
  }

  fs::path profiles() const { return home.path / ".marvane" / "profiles"; }

  static void make_fifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

  RunResult marvane(std::vector<std::string> args) const {
    RunOptions options;
    options.args = std::move(args);
    options.env = {{"HOME", home.path.string()}};
    options.timeout_seconds = kLimitSeconds;
    RunResult result = run(options);
    EXPECT_FALSE(result.timed_out) << "the run hung";
    return result;
  }

  TempDir home;
  TempDir tables;
  TempDir no_tables;
};

TEST_F(FolderEntries, AProfileThatIsAFifoIsSkippedInTheListAndRefusedByName) {
  ASSERT_EQ(marvane({"profile", "save", "m700", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"}).status, 0);
  make_fifo(profiles() / "f.json");

  const RunResult listed = marvane({"profile", "list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  const auto rows = lines(listed.out);
  ASSERT_EQ(rows.size(), 6u) << listed.out;
  EXPECT_TRUE(rows[4].starts_with("│ m700 ")) << rows[4];

  const std::string reason =
      "cannot read " + debug_quote((profiles() / "f.json").string()) + ": it is a FIFO, not a regular file";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {"profile show", {"profile", "show", "f"}, "Error: IoError { message: " + debug_quote(reason) + " }\n"},
      {"trajectory", {"trajectory", "--saved-profile", "f"}, "Error loading saved profile: " + reason + "\n"},
      {"mpbr", {"mpbr", "--profile", "f"}, "Error: " + reason + "\n"},
      {"come-ups", {"come-ups", "--profile", "f", "--zero-distance", "100"}, "Error: " + reason + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = marvane(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// Saving never writes into what is not a regular file: a FIFO (which
// would wait for a reader) or a device behind a link is refused and stays.
TEST_F(FolderEntries, SavingOverAFifoOrADeviceIsRefused) {
  make_fifo(profiles() / "f.json");
  fs::create_symlink("/dev/null", profiles() / "n.json");
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"f", "a FIFO"}, {"n", "a character device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = marvane({"profile", "save", c.name, "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"});
    const std::string reason = "cannot replace " + debug_quote((profiles() / (std::string(c.name) + ".json")).string()) +
                               ": it is " + c.kind + ", not a regular file";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: IoError { message: " + debug_quote(reason) + " }\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(fs::is_fifo(profiles() / "f.json"));
  EXPECT_TRUE(fs::is_symlink(profiles() / "n.json"));
}

// A table folder whose file for the caliber is a FIFO runs as one without
// that file.
TEST_F(FolderEntries, ATableThatIsAFifoIsSkipped) {
  make_fifo(tables.path / "bc5d_308.bin");
  const std::vector<std::vector<std::string>> commands = {
      {"trajectory", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308", "--max-range", "300"},
      {"true-velocity", "--measured-drop", "3.5", "-b", "0.475", "-m", "175", "--range", "600", "-d", "0.308",
       "--offline"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    const RunResult with_fifo = marvane(with(command, {"--bc-table-dir", tables.path.string()}));
    const RunResult without = marvane(with(command, {"--bc-table-dir", no_tables.path.string()}));
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(with_fifo.status, 0) << with_fifo.err;
    EXPECT_EQ(with_fifo.err, without.err);
    EXPECT_EQ(with_fifo.out, without.out);
  }
}

}  // namespace
}  // namespace marvane::e2e
