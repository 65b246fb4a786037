// Endless or huge inputs end with a message, not with all memory taken or
// a run of minutes: a CSV file, a saved profile and a command-line word.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

TEST(BoundedInputsE2e, EndlessAndHugeInputsEndWithAMessage) {
  TempDir home;
  std::filesystem::create_directories(home.path / ".marvane" / "profiles");
  std::filesystem::create_symlink("/dev/zero", home.path / ".marvane" / "profiles" / "zero.json");

  RunResult r = run_with_home(home, {"trajectory", "--profile", "/dev/zero", "--profile-row", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Warning: Failed to load profile: CSV error in \"/dev/zero\" (record 1, line 1): the record is longer "
            "than 1 MiB\n"
            "Error: --mass is required (or use --saved-profile)\n");

  // A saved profile is a file of the profiles folder: a device there is
  // refused before anything is read.
  r = run_with_home(home, {"trajectory", "--saved-profile", "zero"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error loading saved profile: cannot read \"" +
                       (home.path / ".marvane" / "profiles" / "zero.json").string() +
                       "\": it is a character device, not a regular file\n");

  // One argument of a process may hold 128 KiB.
  const std::string word = "--" + std::string(120000, 'v');
  r = run({"trajectory", word});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.starts_with("error: unexpected argument '" + word + "' found\n\nUsage:")) << r.err.substr(0, 40);
}

}  // namespace
}  // namespace marvane::e2e
