// The entry point and dispatch in process: statuses and the lines a branch
// leaves on the diagnostics, with the saved profiles in a folder of the
// test's own.

#include "app/entry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/argv.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

using test_support::program_argv;

// Each TEST_F builds a fresh fixture, so every test starts with its own empty temporary home
// folder and empty captured diagnostics.
class Entry : public ::testing::Test {
 protected:
  // Clears the captured text first so err() holds only this call's output, then runs the program
  // with the fixture's diagnostics, fixed environment and file system.
  int run(const std::vector<std::string>& args) {
    diagnostics_.clear();
    return run_marvane(program_argv(args), AppSystem{diagnostics_, environment_, files_});
  }
  const std::string& err() const { return diagnostics_.text(); }

  test_support::TempDir home_;
  // HOME points into the temporary folder, so saved profiles land in a folder the test owns. home_
  // is declared first, so its path exists when this line reads it.
  FixedEnvironment environment_{FixedEnvironment::Variables{{"HOME", home_.path.string()}}};
  FileSystem files_;
  CapturedDiagnostics diagnostics_;
};

TEST_F(Entry, BranchesReturnTheirStatusAndLastLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Each branch must return status 1 and leave exactly this text, byte for byte, including the
  // final newline.
  const Case cases[] = {
      {{"trajectory", "-d", "0.308"}, 1, "Error: --mass is required (or use --saved-profile)\n"},
      {{"trajectory", "-m", "168", "-d", "0.308", "--temperature", "500"},
       1,
       "Error: \"--temperature 500 F is out of range (expected ~-148..392 F for imperial units)\"\n"},
      {{"stability", "-l", "1.215", "-t", "10"}, 1, "Error: --mass is required (or use --profile)\n"},
      {{"trajectory", "--saved-profile", "none"},
       1,
       "Error loading saved profile: Profile 'none' not found. Use 'marvane profile list' to see available "
       "profiles.\n"},
      {{"generate-bc-segments", "-b", "0.5", "-m", "175", "-d", "0.308", "-o", "pdf"},
       1,
       "Error: PDF output is not supported for BC segment generation.\n"
       "Hint: Use --output json, --output csv, or --output table instead.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.args.front();
    EXPECT_EQ(err(), c.err) << c.args.front();
  }
  // An unknown option returns 2, and the text only has to mention the option.
  EXPECT_EQ(run({"trajectory", "--no-such-option"}), 2);
  EXPECT_NE(err().find("--no-such-option"), std::string::npos) << err();
}

TEST_F(Entry, ProfilesLiveInTheFolderTheEnvironmentNames) {
  // Saved profiles are expected at $HOME/.marvane/profiles/<name>.json.
  const std::filesystem::path file = home_.path / ".marvane" / "profiles" / "m700.json";
  ASSERT_EQ(run({"profile", "save", "m700", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"}), 0) << err();
  EXPECT_EQ(err(), "Profile 'm700' saved to \"" + file.string() + "\"\n");
  EXPECT_TRUE(std::filesystem::exists(file));

  EXPECT_EQ(run({"profile", "delete", "m700"}), 0);
  EXPECT_EQ(err(), "Profile 'm700' deleted.\n");
  // Deleting the same name a second time finds nothing and returns 1.
  EXPECT_EQ(run({"profile", "delete", "m700"}), 1);
  EXPECT_EQ(err(), "Error: \"Profile 'm700' not found.\"\n");

  // An empty HOME counts as no home directory. The call bypasses run() so it can use this
  // environment instead of the fixture's.
  FixedEnvironment homeless(FixedEnvironment::Variables{{"HOME", ""}});
  // Cleared by hand because run() is not used for this call.
  diagnostics_.clear();
  EXPECT_EQ(run_marvane(program_argv({"profile", "show", "m700"}), AppSystem{diagnostics_, homeless, files_}), 1);
  EXPECT_EQ(err(), "Error: \"Could not determine home directory\"\n");
}

}  // namespace
}  // namespace marvane
