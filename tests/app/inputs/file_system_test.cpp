// Whole-file writes that readers see complete or not at all.

#include "app/inputs/file_system.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t entries_in(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(AtomicFile, CreatesAndReplacesAFileLeavingNoTemporary) {
  TempDir dir;
  const fs::path target = dir.path / "card.pdf";
  ASSERT_TRUE(write_file_atomically(target, "first version, longer than the second").ok());
  EXPECT_EQ(read_file(target), "first version, longer than the second");

  ASSERT_TRUE(write_file_atomically(target, std::string("second\0", 7)).ok());
  EXPECT_EQ(read_file(target), std::string("second\0", 7));
  EXPECT_EQ(entries_in(dir.path), 1u);
}

TEST(AtomicFile, ReplacesASymlinkInsteadOfFollowingIt) {
  TempDir dir;
  const fs::path elsewhere = dir.path / "precious.txt";
  std::ofstream(elsewhere) << "keep me";
  const fs::path target = dir.path / "card.pdf";
  fs::create_symlink(elsewhere, target);

  ASSERT_TRUE(write_file_atomically(target, "card").ok());
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(read_file(target), "card");
  EXPECT_EQ(read_file(elsewhere), "keep me");
}

TEST(AtomicFile, FailureLeavesTheTargetAndNoTemporary) {
  TempDir dir;
  // The target is a folder: the rename fails and the folder stays.
  const fs::path folder_target = dir.path / "taken";
  fs::create_directory(folder_target);
  auto onto_folder = write_file_atomically(folder_target, "card");
  ASSERT_FALSE(onto_folder.ok());
  EXPECT_NE(onto_folder.error().display.find("taken"), std::string::npos) << onto_folder.error().display;
  EXPECT_TRUE(fs::is_directory(folder_target));
  EXPECT_EQ(entries_in(dir.path), 1u);

  // A folder that does not exist.
  auto missing = write_file_atomically(dir.path / "missing" / "card.pdf", "card");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().display.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(missing.error().debug.rfind("IoError { message: ", 0), 0u) << missing.error().debug;

  // A path that names no file.
  EXPECT_FALSE(write_file_atomically(dir.path / "..", "card").ok());
}

TEST(AtomicFile, RelativePathIsWrittenInTheCurrentFolder) {
  TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path);
  const bool ok = write_file_atomically("card.pdf", "card").ok();
  fs::current_path(before);
  ASSERT_TRUE(ok);
  EXPECT_EQ(read_file(dir.path / "card.pdf"), "card");
}

}  // namespace
}  // namespace marvane
