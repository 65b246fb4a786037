// The output-file writer: regular files replaced whole, everything else
// written or refused as an open for writing would.

#include "app/inputs/file_system.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/as_user.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Reads a file's bytes unchanged so embedded NULs and exact content can be compared.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts a folder's entries, which shows whether any temporary was left beside the target.
std::size_t entries_in(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(AtomicFile, CreatesAndReplacesAFileLeavingNoTemporary) {
  TempDir dir;
  const fs::path target = dir.path / "card.pdf";
  ASSERT_TRUE(write_output_file(target, "first version, longer than the second").ok());
  EXPECT_EQ(read_file(target), "first version, longer than the second");

  // The length argument keeps the trailing NUL, proving binary content is written whole. The
  // shorter second write must not leave the end of the first, and the single entry shows no
  // temporary remains.
  ASSERT_TRUE(write_output_file(target, std::string("second\0", 7)).ok());
  EXPECT_EQ(read_file(target), std::string("second\0", 7));
  EXPECT_EQ(entries_in(dir.path), 1u);
}

// What is at the target before the write, and what must hold after it.
struct OutputCase {
  const char* what;
  std::function<fs::path(const fs::path& dir)> make_target;
  const char* error;  // part of the error message; nullptr when the write succeeds
  std::function<void(const fs::path& dir, const fs::path& target)> check;
};

// stat follows links, so this reports the mode of what a link points to. EXPECT is used because
// gtest's ASSERT macros only work in functions returning void.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// Each case gets its own folder, so leftovers from one cannot affect another's entry counts.
TEST(OutputFile, EachKindOfTargetIsWrittenOrRefusedAsAnOpenForWritingWould) {
  const OutputCase cases[] = {
      {"a link to a folder is refused like the folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "folder");
         fs::create_directory_symlink(dir / "folder", dir / "card.pdf");
         return dir / "card.pdf";
       },
       "Is a directory",
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_TRUE(fs::is_empty(dir / "folder"));
       }},
      {"a link to a file: the file gets the card, the link stays",
       [](const fs::path& dir) {
         fs::create_directory(dir / "cards");
         std::ofstream(dir / "cards" / "real.pdf") << "old card";
         // The link target is relative, so it resolves against the link's own folder. The single
         // entry in cards shows the file was rewritten there without a leftover temporary.
         fs::create_symlink("cards/real.pdf", dir / "card.pdf");
         return dir / "card.pdf";
       },
       nullptr,
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_EQ(read_file(dir / "cards" / "real.pdf"), "card");
         EXPECT_EQ(entries_in(dir / "cards"), 1u);
       }},
      {"a dangling link: the file is created where it points",
       [](const fs::path& dir) {
         // Nothing exists at new.pdf yet, so the write must create the file where the link points
         // rather than replace the link.
         fs::create_symlink("new.pdf", dir / "card.pdf");
         return dir / "card.pdf";
       },
       nullptr,
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_EQ(read_file(dir / "new.pdf"), "card");
       }},
      {"a read-only file is refused, even for root",
       [](const fs::path& dir) {
         std::ofstream(dir / "card.pdf") << "old card";
         // Permission denied is expected whoever runs the test, root included. The old content and
         // the lone entry show nothing else was touched.
         fs::permissions(dir / "card.pdf", fs::perms(0444));
         return dir / "card.pdf";
       },
       "Permission denied",
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_EQ(read_file(target), "old card");
         EXPECT_EQ(entries_in(dir), 1u);
       }},
      {"a private file keeps its mode",
       [](const fs::path& dir) {
         std::ofstream(dir / "card.pdf") << "old card";
         fs::permissions(dir / "card.pdf", fs::perms(0600));
         return dir / "card.pdf";
       },
       nullptr,
       [](const fs::path&, const fs::path& target) {
         EXPECT_EQ(read_file(target), "card");
         EXPECT_EQ(mode_of(target) & 07777, 0600u);
       }},
      {"a file name of 240 bytes",
       [](const fs::path& dir) { return dir / (std::string(236, 'c') + ".pdf"); },
       nullptr,
       [](const fs::path& dir, const fs::path& target) {
         // A 236-byte stem plus .pdf makes a 240-byte name, leaving little room under the usual
         // 255-byte name limit for any temporary named after it. One entry shows nothing besides
         // the target remains.
         EXPECT_EQ(read_file(target), "card");
         EXPECT_EQ(entries_in(dir), 1u);
       }},
      {"a socket cannot be opened",
       [](const fs::path& dir) {
         // Binding creates the socket node on disk, and the node stays after the descriptor is
         // closed. Opening such a node for writing fails with the no-such-device error the case
         // expects.
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (dir / "sock").string();
         // snprintf bounds the copy to sun_path's size and always NUL-terminates it.
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         return dir / "sock";
       },
       "No such device or address",
       [](const fs::path&, const fs::path& target) { EXPECT_TRUE(fs::is_socket(target)); }},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path target = c.make_target(dir.path);
    auto written = write_output_file(target, "card");
    if (c.error == nullptr) {
      EXPECT_TRUE(written.ok()) << written.error().display;
    } else {
      ASSERT_FALSE(written.ok());
      EXPECT_NE(written.error().display.find(c.error), std::string::npos) << written.error().display;
    }
    c.check(dir.path, target);
  }
}

TEST(OutputFile, FifoAndPipeTargetsReceiveTheBytes) {
  TempDir dir;
  // A FIFO with a reader waiting: the card goes down it and the FIFO stays.
  const fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is opened first and without blocking. Opening a FIFO for writing waits or fails
  // while no reader exists, so this order lets the write go through.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(write_output_file(fifo, "card through a fifo").ok());
  char buffer[64] = {};
  // 19 is the length of "card through a fifo", so the whole card arrived in one read.
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 19);
  EXPECT_EQ(std::string(buffer), "card through a fifo");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));

  // A link to a pipe, as /dev/stdout is for a piped run.
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  const fs::path stdout_link = dir.path / "stdout";
  // /proc/self/fd/N is a link to the pipe's write end, as /dev/stdout is for a piped run. Closing
  // that end afterwards lets the read see all the bytes.
  fs::create_symlink("/proc/self/fd/" + std::to_string(pipe_fds[1]), stdout_link);
  ASSERT_TRUE(write_output_file(stdout_link, "card through a pipe").ok());
  ::close(pipe_fds[1]);
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(::read(pipe_fds[0], buffer, sizeof buffer), 19);
  EXPECT_EQ(std::string(buffer), "card through a pipe");
  ::close(pipe_fds[0]);
  EXPECT_TRUE(fs::is_symlink(stdout_link));
  // Two entries, the FIFO and the link, show the writer replaced neither with a file.
  EXPECT_EQ(entries_in(dir.path), 2u);
}

TEST(OutputFile, DevicesAreWrittenInPlace) {
  struct Device {
    const char* name;
    unsigned minor;
    const char* error;
  };
  const Device devices[] = {{"null", 3, nullptr}, {"full", 7, "No space left on device"}};
  TempDir dir;
  for (const Device& d : devices) {
    SCOPED_TRACE(d.name);
    const fs::path node = dir.path / d.name;
    // Creating device nodes needs privilege, so without it the rest is skipped. The names null and
    // full go with major 1 and the minor numbers given beside them.
    if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, d.minor)) != 0) {
      GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
    }
    auto written = write_output_file(node, std::string(25000, 'c'));
    if (d.error == nullptr) {
      EXPECT_TRUE(written.ok()) << written.error().display;
    } else {
      ASSERT_FALSE(written.ok());
      EXPECT_NE(written.error().display.find(d.error), std::string::npos) << written.error().display;
    }
    // The node is still a character device afterwards, so it was written in place and not replaced
    // by a regular file.
    EXPECT_TRUE(S_ISCHR(mode_of(node)));
  }
  EXPECT_EQ(entries_in(dir.path), 2u);
}

// A writer that dies halfway through the bytes.
class DyingWrite : public FileSystem {
 protected:
  // Writes half the text and then kills its own process, so replace_file dies in the middle of
  // writing; the return is never reached.
  int write_all(int fd, std::string_view text) override {
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size() / 2);
    ::raise(SIGKILL);
    return 0;
  }
};

TEST(OutputFile, ARunKilledWhileWritingLeavesNothingBehind) {
  TempDir dir;
  const fs::path target = dir.path / "card.pdf";
  std::ofstream(target) << "old card";
  // Temporaries an earlier run left: this program's own, and those of the
  // earlier writer, named after the target.
  std::ofstream(dir.path / ".marvane-0123456789abcdef.tmp") << "abandoned";
  std::ofstream(dir.path / ".card.pdf.fedcba9876543210.tmp") << "abandoned";
  std::ofstream(dir.path / ".other.pdf.fedcba9876543210.tmp") << "not ours to judge";

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Only the forked child dies. _exit ends it without running the parent's exit handlers or
  // flushing its streams, if the kill were ever not to land.
  if (child == 0) {
    DyingWrite files;
    (void)files.replace_file(target, "new card, never finished");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  // After the kill the old card is whole. The stale temporaries of this program and of this target
  // are gone, the one named after another file is kept, and no new one remains: only the card and
  // that file.
  EXPECT_EQ(read_file(target), "old card");
  EXPECT_FALSE(fs::exists(dir.path / ".marvane-0123456789abcdef.tmp"));
  EXPECT_FALSE(fs::exists(dir.path / ".card.pdf.fedcba9876543210.tmp"));
  EXPECT_TRUE(fs::exists(dir.path / ".other.pdf.fedcba9876543210.tmp"));
  EXPECT_EQ(entries_in(dir.path), 2u);
}

// Who owns the card and its folder, who writes it, and what it must be
// afterwards: the same file written in place, or a new one replacing it,
// with the old owner, group and mode either way.
struct OwnershipCase {
  const char* what;
  std::function<fs::path(const fs::path& dir)> make_target;  // made by root
  bool by_other_user;                                         // written by kWriter, not root
  bool in_place;
  uid_t uid;
  gid_t gid;
  mode_t mode;
};

constexpr uid_t kOwner = 60001;
constexpr uid_t kWriterId = 60002;
constexpr gid_t kSharedGroup = 60010;
// The writer is a separate account that is also in the shared group, so group-writable cards are
// open to it.
const test_support::TestUser kWriter{kWriterId, kWriterId, {kSharedGroup}};

// The card `name` in a new folder of the given owner and mode.
fs::path card_in_folder(const fs::path& dir, uid_t folder_uid, gid_t folder_gid, mode_t folder_mode, uid_t uid,
                        gid_t gid, mode_t mode) {
  const fs::path folder = dir / "folder";
  fs::create_directory(folder);
  // chown and chmod need root, so these cases only do what they claim when the test runs as root.
  EXPECT_EQ(::chown(folder.c_str(), folder_uid, folder_gid), 0);
  EXPECT_EQ(::chmod(folder.c_str(), folder_mode), 0);
  const fs::path card = folder / "card.pdf";
  // The old content is longer than "new card", so an in-place write that did not truncate would
  // leave a tail and fail the content check.
  std::ofstream(card) << "old card, longer than the new one";
  EXPECT_EQ(::chown(card.c_str(), uid, gid), 0);
  EXPECT_EQ(::chmod(card.c_str(), mode), 0);
  return card;
}

// in_place says whether the card keeps its inode. It is replaced by a new file only where that
// file can take the old owner, group and mode: the writer's own file in a folder it may write, or
// root, which can set any owner. A shared group, a folder the writer cannot write, a sticky folder
// holding another user's file, and a second hard link all force an in-place write.
TEST(OutputFile, AFileIsReplacedWholeOnlyWhereTheNewOneCanBeWhatTheOldWas) {
  const OwnershipCase cases[] = {
      {"the writer's own card in its own folder is replaced",
       [](const fs::path& dir) { return card_in_folder(dir, kWriterId, kWriterId, 0755, kWriterId, kWriterId, 0640); },
       true, false, kWriterId, kWriterId, 0640},
      {"a group-shared card keeps its owner and group",
       [](const fs::path& dir) { return card_in_folder(dir, kOwner, kSharedGroup, 0770, kOwner, kSharedGroup, 0660); },
       true, true, kOwner, kSharedGroup, 0660},
      {"the writer's card in a folder it cannot write",
       [](const fs::path& dir) { return card_in_folder(dir, 0, 0, 0755, kWriterId, kWriterId, 0644); }, true, true,
       kWriterId, kWriterId, 0644},
      {"another user's card in a shared sticky folder",
       [](const fs::path& dir) { return card_in_folder(dir, 0, 0, 01777, kOwner, kOwner, 0666); }, true, true, kOwner,
       kOwner, 0666},
      {"root replaces another user's card keeping its owner, group and mode",
       [](const fs::path& dir) { return card_in_folder(dir, 0, 0, 0755, kOwner, kSharedGroup, 0640); }, false, false,
       kOwner, kSharedGroup, 0640},
      {"a card with a second hard link: both names get the new card",
       [](const fs::path& dir) {
         const fs::path card = card_in_folder(dir, 0, 0, 0755, 0, 0, 0644);
         fs::create_hard_link(card, card.parent_path() / "other.pdf");
         return card;
       },
       false, true, 0, 0, 0644},
  };
  for (const OwnershipCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The temporary folder is opened to 0755 so the other account can pass through it to the
    // card's folder.
    fs::permissions(dir.path, fs::perms(0755));
    const fs::path target = c.make_target(dir.path);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    const std::size_t entries = entries_in(target.parent_path());

    // Returns 0 or 1 so the same status comes back whether the write runs here or as kWriter, and
    // the error is printed to show why a run failed.
    const auto write = [&target] {
      auto written = write_output_file(target, "new card");
      if (!written.ok()) std::cerr << written.error().display << "\n";
      return written.ok() ? 0 : 1;
    };
    // run_as gives no status where the user cannot be switched, and the case is then skipped.
    const std::optional<int> status = c.by_other_user ? test_support::run_as(kWriter, write) : write();
    if (!status) GTEST_SKIP() << "cannot switch to another user here";
    EXPECT_EQ(*status, 0);

    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(read_file(target), "new card");
    // An unchanged inode means the same file was rewritten; a new one means it was replaced.
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place);
    EXPECT_EQ(after.st_uid, c.uid);
    EXPECT_EQ(after.st_gid, c.gid);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(entries_in(target.parent_path()), entries);
    // Every entry, including a second hard link, must now read the new card, and the count must
    // match the one taken before the write.
    for (const auto& entry : fs::directory_iterator(target.parent_path())) {
      EXPECT_EQ(read_file(entry.path()), "new card") << entry.path();
    }
  }
}

TEST(AtomicFile, FailureLeavesTheTargetAndNoTemporary) {
  TempDir dir;
  // The target is a folder: the rename fails and the folder stays.
  const fs::path folder_target = dir.path / "taken";
  // The error must name the target, and the folder must survive with nothing beside it.
  fs::create_directory(folder_target);
  auto onto_folder = write_output_file(folder_target, "card");
  ASSERT_FALSE(onto_folder.ok());
  EXPECT_NE(onto_folder.error().display.find("taken"), std::string::npos) << onto_folder.error().display;
  EXPECT_TRUE(fs::is_directory(folder_target));
  EXPECT_EQ(entries_in(dir.path), 1u);

  // A folder that does not exist.
  auto missing = write_output_file(dir.path / "missing" / "card.pdf", "card");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().display.find("No such file or directory"), std::string::npos);
  // The debug form starts with the IoError prefix, while the display form carries the system
  // message.
  EXPECT_EQ(missing.error().debug.rfind("IoError { message: ", 0), 0u) << missing.error().debug;

  // A path that names no file.
  EXPECT_FALSE(write_output_file(dir.path / "..", "card").ok());
}

TEST(AtomicFile, RelativePathIsWrittenInTheCurrentFolder) {
  TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path);
  const bool ok = write_output_file("card.pdf", "card").ok();
  // The old working folder is restored before any ASSERT can return early, so a failure never
  // leaves the process inside a folder that TempDir removes.
  fs::current_path(before);
  ASSERT_TRUE(ok);
  EXPECT_EQ(read_file(dir.path / "card.pdf"), "card");
}

}  // namespace
}  // namespace marvane
