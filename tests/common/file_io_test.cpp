// Reading under a size limit, and pending files that are named only once
// complete.

#include "common/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/as_user.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Counts every entry in the folder, hidden ones included, so tests can assert that no pending file
// was left behind.
std::size_t entries_in(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

// The limit is inclusive: the 10-byte file is refused at 9 and read in full at 10. The file is
// reopened on each pass so that every read starts at offset 0.
TEST(ReadToEnd, RefusesMoreThanTheLimitFromFilesAndPipes) {
  TempDir dir;
  const std::string file = dir.write_file("ten", "0123456789");
  for (const std::size_t limit : {std::size_t{9}, std::size_t{10}}) {
    SCOPED_TRACE(limit);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto text = read_to_end(fd, limit);
    ::close(fd);
    if (limit == 10) {
      ASSERT_TRUE(text.ok());
      EXPECT_EQ(*text, "0123456789");
    } else {
      ASSERT_FALSE(text.ok());
      EXPECT_TRUE(text.error().too_large);
    }
  }
  // A pipe has no size ahead: the bytes past the limit decide.
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(::write(fds[1], "0123456789", 10), 10);
  ::close(fds[1]);
  auto piped = read_to_end(fds[0], 9);
  ::close(fds[0]);
  ASSERT_FALSE(piped.ok());
  EXPECT_TRUE(piped.error().too_large);

  // A folder is a read error, not an empty file.
  const int folder = ::open(dir.path.c_str(), O_RDONLY | O_CLOEXEC);
  auto from_folder = read_to_end(folder, 100);
  ::close(folder);
  ASSERT_FALSE(from_folder.ok());
  // The EISDIR code comes from reading a directory descriptor.
  EXPECT_EQ(from_folder.error().error, EISDIR);
}

// The child writes part of a pending file and then kills itself with SIGKILL, so none of its own
// cleanup runs. The parent then expects the folder to be empty. The second half checks that commit
// replaces an existing target and leaves only that one name behind.
TEST(PendingFile, KilledWriterLeavesNothingAndCommitReplacesTheName) {
  TempDir dir;
  const fs::path target = dir.path / "table.bin";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto pending = PendingFile::create(dir.path, 0666);
    if (pending) (void)write_all_bytes(pending->fd(), "half a table");
    ::raise(SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // This confirms the child died by the signal, not through _exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(entries_in(dir.path), 0u);

  std::ofstream(target) << "old";
  auto pending = PendingFile::create(dir.path, 0666);
  ASSERT_TRUE(pending.ok());
  ASSERT_EQ(write_all_bytes(pending->fd(), "new"), 0);
  ASSERT_EQ(pending->commit(target), 0);
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  EXPECT_EQ(entries_in(dir.path), 1u);
}

// Only a name with a leading dot, "marvane-", exactly 16 lowercase hex digits and ".tmp" is
// removed. Uppercase digits, 15 digits or a missing dot are kept. The in-use file is locked
// through a separate open; flock locks belong to each open file description, so the sweep in this
// same process still sees the conflict.
TEST(PendingFile, AbandonedFilesGoThoseStillBeingWrittenStay) {
  TempDir dir;
  const std::string abandoned = dir.write_file(".marvane-0123456789abcdef.tmp", "x");
  const std::string in_use = dir.write_file(".marvane-00000000000000ff.tmp", "x");
  const std::string other_names[] = {
      dir.write_file(".marvane-0123456789ABCDEF.tmp", "x"),  // not a name this program makes
      dir.write_file(".marvane-0123456789abcde.tmp", "x"),
      dir.write_file("marvane-0123456789abcdef.tmp", "x"),
  };
  // The writer of this one is alive: it holds its lock.
  const int writer = ::open(in_use.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  remove_abandoned_files(dir.path, PendingFile::own_name());
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(in_use));
  for (const auto& name : other_names) EXPECT_TRUE(fs::exists(name)) << name;
  ::close(writer);
}

// The files are mode 0200, owned by a test user, and the sweep runs as that user. An unreadable
// abandoned file is still removed, while the locked twin stays.
TEST(PendingFile, AUsersAbandonedFilesGoWhateverTheirMode) {
  // A file the user may write but not read, as a killed replacement of a
  // write-only file leaves it; its twin is still being written.
  const test_support::TestUser user{60002, 60002, {}};
  TempDir dir;
  ASSERT_EQ(::chown(dir.path.c_str(), user.uid, user.gid), 0);
  const std::string abandoned = dir.write_file(".marvane-0123456789abcdef.tmp", "x");
  const std::string in_use = dir.write_file(".marvane-00000000000000ff.tmp", "x");
  for (const std::string& name : {abandoned, in_use}) {
    ASSERT_EQ(::chown(name.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(name.c_str(), 0200), 0);
  }
  // Opened write-only, because write is the only permission bit left on the file.
  const int writer = ::open(in_use.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  const auto swept = test_support::run_as(user, [&dir] {
    remove_abandoned_files(dir.path, PendingFile::own_name());
    return 0;
  });
  ::close(writer);
  // The writer is closed before this skip, so the lock is released on either path.
  if (!swept) GTEST_SKIP() << "cannot switch to another user here";
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(in_use));
}

}  // namespace
}  // namespace marvane
