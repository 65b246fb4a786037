/*
 * Tests ProfileStore, which keeps one JSON file per profile in the folder it is given. It does its
 * file work through a FileSystem object that a test can subclass to inject failures. Saving goes
 * through a temporary file and then replaces the target, so a failed write or replace leaves the
 * old file whole and no temporary behind. Loading and listing refuse oversized files and character
 * devices before reading them. Names that could reach outside the folder are refused by save, load
 * and remove alike, and list returns the readable .json profiles sorted by name.
 */
#include "app/inputs/profile_store.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "support/profile_fixture.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using test_support::sample_profile;

// A store in <fresh folder>/.marvane/profiles, named by the test itself.
class ProfileStore : public ::testing::Test {
 protected:
  // The store folder sits under the fixture's temporary home and does not exist until the store or
  // write() creates it.
  fs::path dir() const { return home_.path / ".marvane" / "profiles"; }
  // Plants a file directly, bypassing the store, to set up what the store will find.
  void write(const std::string& file, const std::string& text) const {
    fs::create_directories(dir());
    std::ofstream(dir() / file) << text;
  }

  // Member order matters: home_ and files_ are declared before store_, so they are built first and
  // store_ can use dir() and files_ in its initializer.
  test_support::TempDir home_;
  FileSystem files_;
  marvane::ProfileStore store_{dir(), files_};
};

TEST_F(ProfileStore, SaveLoadReplaceAndDelete) {
  auto listed = store_.list();
  ASSERT_TRUE(listed.ok());
  EXPECT_TRUE(listed->empty());
  EXPECT_TRUE(fs::is_directory(dir()));  // even listing creates the folder

  auto path = store_.save(sample_profile());
  ASSERT_TRUE(path.ok()) << path.error().display;
  // The file name is the profile name plus .json, and save returns the full path as a string.
  EXPECT_EQ(*path, (dir() / "m700.json").string());

  ProfileData again = sample_profile();
  again.velocity = 2900;
  // Saving under the same name again replaces the file rather than failing.
  ASSERT_TRUE(store_.save(again).ok());
  auto loaded = store_.load("m700");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->velocity, 2900.0);
  // Only the profile itself is left in the folder: no temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);

  ASSERT_TRUE(store_.remove("m700").ok());
  EXPECT_FALSE(fs::exists(dir() / "m700.json"));

  // Removing a missing profile is an error; its message lacks the hint about profile list that
  // load adds.
  auto gone = store_.remove("m700");
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().display, "Profile 'm700' not found.");
  auto missing = store_.load("x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display,
            "Profile 'x' not found. Use 'marvane profile list' to see available profiles.");
  // This debug form is just the display text in quotes, unlike the JsonError and IoError forms.
  EXPECT_EQ(missing.error().debug,
            "\"Profile 'x' not found. Use 'marvane profile list' to see available profiles.\"");
}

TEST_F(ProfileStore, RefusesNamesThatLeaveTheFolder) {
  // Decoys: one file inside the folder and one beside it that ../outside would reach.
  write("victim.json", "{}");
  fs::create_directories(home_.path / ".marvane");
  std::ofstream(home_.path / ".marvane" / "outside.json") << "[\"o\",1,1,1,1,\"G1\"]";
  // The NUL name is built with an explicit length so the NUL stays in the string.
  for (const std::string& name : {std::string(""), std::string("."), std::string(".."),
                                 std::string("../outside"), std::string("a/b"),
                                 std::string("x\0y", 3)}) {
    ProfileData p = sample_profile(name);
    // Each call runs twice for a failing name, once for ok() and once for the message, which must
    // begin with Invalid profile name.
    for (const auto& error : {store_.save(p).ok() ? std::string() : store_.save(p).error().display,
                              store_.load(name).ok() ? std::string() : store_.load(name).error().display,
                              store_.remove(name).ok() ? std::string() : store_.remove(name).error().display}) {
      EXPECT_EQ(error.rfind("Invalid profile name ", 0), 0u) << '[' << name << "] " << error;
    }
  }
  // No refused name removed or created anything beside the folder.
  EXPECT_TRUE(fs::exists(home_.path / ".marvane" / "outside.json"));
  EXPECT_FALSE(fs::exists(home_.path / ".marvane" / ".json"));
  EXPECT_FALSE(fs::exists(home_.path / ".marvane" / "profiles.json"));
}

TEST_F(ProfileStore, RefusesNonFiniteNumbersAndKeepsTheOldFile) {
  ASSERT_TRUE(store_.save(sample_profile()).ok());
  ProfileData bad = sample_profile();
  bad.altitude = std::numeric_limits<double>::infinity();
  auto r = store_.save(bad);
  ASSERT_FALSE(r.ok());
  // A non-finite field refuses the whole save and names the field and its value, inf or NaN.
  EXPECT_EQ(r.error().display, "profile 'm700' not saved: altitude must be a finite number (got inf)");
  bad = sample_profile();
  bad.twist_rate = std::numeric_limits<double>::quiet_NaN();
  r = store_.save(bad);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display, "profile 'm700' not saved: twist_rate must be a finite number (got NaN)");
  // The earlier good file is still loadable after both refused saves.
  EXPECT_TRUE(store_.load("m700").ok());
}

// A disk that fills up while the profile is written.
class FullDisk : public FileSystem {
 protected:
  // Every write reports ENOSPC without writing, so any save through this file system fails at its
  // write step.
  int write_all(int, std::string_view) override { return ENOSPC; }
};

TEST_F(ProfileStore, FailedWriteLeavesTheOldProfileWhole) {
  ASSERT_TRUE(store_.save(sample_profile()).ok());
  FullDisk full;
  // A second store on the same folder uses the failing file system, while store_ later checks the
  // old file.
  const marvane::ProfileStore failing(dir(), full);
  ProfileData changed = sample_profile();
  changed.velocity = 1;
  auto r = failing.save(changed);
  ASSERT_FALSE(r.ok());
  // The debug form starts with IoError and a message naming the quoted path, and the display text
  // carries the system's description of ENOSPC.
  EXPECT_EQ(r.error().debug.rfind("IoError { message: \"cannot write \\\"", 0), 0u) << r.error().debug;
  EXPECT_NE(r.error().display.find("No space left on device"), std::string::npos) << r.error().display;
  auto still = store_.load("m700");
  ASSERT_TRUE(still.ok());
  EXPECT_EQ(still->velocity, 2800.0);
  // The temporary file is gone again.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}

TEST_F(ProfileStore, FailedReplaceLeavesNoTemporaryFileBehind) {
  // A non-empty directory at the target path makes the final replace step fail.
  fs::create_directories(dir() / "m700.json" / "inside");
  auto r = store_.save(sample_profile());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().display.find("cannot replace"), std::string::npos) << r.error().display;
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(dir())) entries.push_back(e.path().filename().string());
  // Only the blocking directory remains, untouched, and the temporary file was removed.
  EXPECT_EQ(entries, std::vector<std::string>{"m700.json"});
  EXPECT_TRUE(fs::is_directory(dir() / "m700.json" / "inside"));
}

TEST_F(ProfileStore, ListSortsByNameAndSkipsWhatItCannotRead) {
  // b and B are distinct files, and names sort in case-sensitive byte order, so B comes before a
  // and b.
  for (const char* n : {"b", "B", "a"}) ASSERT_TRUE(store_.save(sample_profile(n)).ok());
  // None of these is listed: unparsable JSON, a .txt or upper-case .JSON extension, a file named
  // only .json, and a directory ending in .json.
  write("broken.json", "{");
  write("notes.txt", "[\"n\",1,1,1,1,\"G1\"]");
  write("NOTES.JSON", "[\"N\",1,1,1,1,\"G1\"]");
  write(".json", "[\"dot\",1,1,1,1,\"G1\"]");
  fs::create_directories(dir() / "folder.json");
  auto listed = store_.list();
  ASSERT_TRUE(listed.ok());
  std::vector<std::string> names;
  for (const auto& p : *listed) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));
}

// A profile file is at most 1 MiB: a larger one is refused by its size
// before it is read (a sparse 8 GiB file would otherwise be read whole). A
// device is no profile file at all and is refused before it is read.
TEST_F(ProfileStore, RefusesFilesLargerThanOneMebibyte) {
  ASSERT_TRUE(store_.save(sample_profile("edge")).ok());
  std::string text;
  {
    std::ifstream in(dir() / "edge.json");
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Padding the saved text with spaces to exactly kMaxProfileBytes shows that the limit is
  // inclusive.
  text.resize(kMaxProfileBytes, ' ');  // blanks after the object
  write("edge.json", text);
  EXPECT_TRUE(store_.load("edge").ok());

  // One byte over the limit is enough to be refused.
  write("over.json", text + " ");
  write("sparse.json", "");
  fs::resize_file(dir() / "sparse.json", std::uintmax_t{8} << 30);
  // The link is followed, so the check sees the character device it points to.
  fs::create_symlink("/dev/zero", dir() / "zero.json");
  for (const char* name : {"over", "sparse"}) {
    auto loaded = store_.load(name);
    ASSERT_FALSE(loaded.ok()) << name;
    EXPECT_EQ(loaded.error().display, "cannot read " + debug_quote((dir() / (std::string(name) + ".json")).string()) +
                                          ": the file is larger than 1 MiB");
  }
  auto zero = store_.load("zero");
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().display, "cannot read " + debug_quote((dir() / "zero.json").string()) +
                                      ": it is a character device, not a regular file");
  // list skips the oversized, sparse and device files instead of failing, leaving only edge.
  auto listed = store_.list();
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().name, "edge");
}

}  // namespace
}  // namespace marvane
