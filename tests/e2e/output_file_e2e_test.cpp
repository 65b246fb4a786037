// `marvane trajectory --output pdf --output-file T` for each kind of T: a
// regular file replaced whole through its links where the new file can be
// what the old one was, else written in place; anything else written as an
// open for writing would, a folder refused.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace marvane::test_support;

// The arguments end in --output-file, so card_to appends the target as the last argument.
const std::vector<std::string> kCard = {"trajectory", "-v",    "2700",       "-b", "0.475", "-m", "168", "-d",
                                        "0.308",      "--sample-trajectory", "-o", "pdf",   "--output-file"};

// HOME and the working folder both point into the test's own temp folder, so anything the run
// reads from home or resolves relative to its folder stays there.
RunResult card_to(const TempDir& dir, const fs::path& target) {
  RunOptions options;
  options.args = with(kCard, {target.string()});
  options.env = {{"HOME", dir.path.string()}};
  options.working_dir = dir.path.string();
  return run(options);
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The length check rejects the short "old card" placeholders and a card cut off early.
bool is_pdf(const std::string& bytes) { return bytes.starts_with("%PDF-") && bytes.size() > 1000; }

// One target kind: make_target builds it inside a fresh temp folder, error is text the stderr must
// contain, and check inspects the folder afterwards.
struct TargetCase {
  const char* what;
  std::function<fs::path(const fs::path& dir)> make_target;  // empty path: cannot be made here
  const char* error;                                         // nullptr: written, status 0
  std::function<void(const fs::path& dir, const fs::path& target)> check;
};

TEST(OutputFileE2e, EachKindOfTarget) {
  // Makes a character device with major 1 and the given minor (3 and 7 match the null and full
  // cases below). mknod needs privilege, so on failure the empty path makes the loop skip the
  // case.
  const auto device = [](const char* name, unsigned minor) {
    return [name, minor](const fs::path& dir) {
      const fs::path node = dir / name;
      return ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, minor)) == 0 ? node : fs::path();
    };
  };
  // stat follows links, so this checks that the node is still a character device: written into,
  // not replaced by a regular file.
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
         // The link's target is relative, so it resolves to the folder beside it.
         fs::create_directory_symlink("folder", dir / "card.pdf");
         return dir / "card.pdf";
       },
       "Is a directory",
       [](const fs::path& dir, const fs::path& target) {
         EXPECT_TRUE(fs::is_symlink(target));
         // The folder stays empty: no card was created inside the linked folder.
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
         // The link itself survives, and the card lands in the file it points to.
         EXPECT_TRUE(is_pdf(read_file(dir / "real.pdf")));
       }},
      {"a read-only card",
       [](const fs::path& dir) {
         std::ofstream(dir / "card.pdf") << "old card";
         // With mode 0444 the run fails with "Permission denied" and the old contents must
         // survive, so a read-only card is not replaced behind its back.
         fs::permissions(dir / "card.pdf", fs::perms(0444));
         return dir / "card.pdf";
       },
       "Permission denied",
       [](const fs::path&, const fs::path& target) { EXPECT_EQ(read_file(target), "old card"); }},
      {"a private card keeps its mode",
       [](const fs::path& dir) {
         std::ofstream(dir / "card.pdf") << "old card";
         // A 0600 card must still be 0600 after the new card is written.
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
  // Each case gets its own TempDir, so targets and leftovers never meet.
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path target = c.make_target(dir.path);
    if (target.empty()) {
      // errno still holds mknod's failure here, since make_target returned right after it.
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
    // The check runs on success and failure alike; most failure cases verify the target was left
    // untouched.
    c.check(dir.path, target);
  }
}

TEST(OutputFileE2e, CardGoesDownAPipeOrFifo) {
  // Standard output is a pipe the test reads.
  TempDir dir;
  // The child's standard output is the pipe run() captures, so the card arrives in piped.out while
  // the message names the path as given.
  const RunResult piped = card_to(dir, "/dev/stdout");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(is_pdf(piped.out));
  EXPECT_TRUE(piped.err.starts_with("PDF dope card written to: /dev/stdout\n")) << piped.err;

  // A FIFO with its reader already waiting, and room for the whole card.
  const fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets this open return before any writer exists. Having a reader open lets the
  // program's open for writing proceed without waiting.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
  const RunResult r = card_to(dir, fifo);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string card;
  char buffer[65536];
  // The FIFO is drained only after the run ends. The loop stops at end of data (no writer left) or
  // when the non-blocking read has nothing more.
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) card.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  EXPECT_TRUE(is_pdf(card));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// The full path of a program on PATH; empty when there is none.
std::string program_on_path(const std::string& name) {
  // With PATH unset, "/usr/bin:/bin" is searched.
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    // Empty entries are skipped rather than read as the current folder.
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
};

// lstat reports a link's own owner, and masking with 07777 drops the file-type bits, keeping only
// permissions.
Owner owner_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

// chown needs privilege; on failure ASSERT ends only this function, and the caller goes on.
void make_owned(const fs::path& path, Owner owner) {
  ASSERT_EQ(::chown(path.c_str(), owner.uid, owner.gid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), owner.mode), 0) << path;
}

TEST(OutputFileE2e, AGroupSharedCardWrittenByAnotherMemberStaysTheGroups) {
  const std::string setpriv = program_on_path("setpriv");
  if (setpriv.empty()) GTEST_SKIP() << "no setpriv to run as another user";
  TempDir dir;
  // 0755 lets the other user reach the shared folder through the temp folder.
  fs::permissions(dir.path, fs::perms(0755));
  const fs::path shared = dir.path / "shared";
  fs::create_directory(shared);
  make_owned(shared, {60001, 60010, 0770});
  const fs::path card = shared / "card.pdf";
  std::ofstream(card) << "old card";
  make_owned(card, {60001, 60010, 0660});

  RunOptions options;
  options.binary = setpriv;
  // setpriv runs the program as uid and gid 60002 with only group 60010 as a supplementary group,
  // so it may write the 0660 card but does not own it.
  options.args = with({"--reuid=60002", "--regid=60002", "--groups=60010", "--", MARVANE_BINARY}, with(kCard, {card.string()}));
  options.env = {{"HOME", dir.path.string()}};
  options.working_dir = dir.path.string();
  const RunResult r = run(options);
  // A failure reported by setpriv itself, rather than by the program, skips the test instead of
  // failing it.
  if (r.status != 0 && r.err.starts_with("setpriv")) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_pdf(read_file(card)));
  const Owner after = owner_of(card);
  // A new file made by uid 60002 would belong to 60002, so this checks that the existing card kept
  // its owner, group and mode.
  EXPECT_EQ(after.uid, 60001u);
  EXPECT_EQ(after.gid, 60010u);
  EXPECT_EQ(after.mode, 0660u);
}

// Another user plants a card in a shared sticky folder and, while the card
// is being written, swaps it for a link to a private file of the writer
// (root). The write is held up right after its first look at the name, so
// the swap lands between that look and any later step.
TEST(OutputFileE2e, ANameSwappedForALinkMidWriteNeverReachesTheLinkedFile) {
  const std::string strace = program_on_path("strace");
  if (strace.empty()) GTEST_SKIP() << "no strace to hold the write up";
  TempDir dir;
  fs::permissions(dir.path, fs::perms(0755));
  const fs::path sticky = dir.path / "shared";
  fs::create_directory(sticky);
  // 01777 owned by root: anyone may create names here, but only an entry's owner may rename or
  // remove it.
  make_owned(sticky, {0, 0, 01777});
  const fs::path card = sticky / "card.pdf";
  std::ofstream(card) << "planted";
  make_owned(card, {60001, 60001, 0666});
  fs::create_directory(dir.path / "private");
  const fs::path secret = dir.path / "private" / "secret";
  std::ofstream(secret) << "secret";
  make_owned(secret, {0, 0, 0600});

  const fs::path log = dir.path / "strace.log";
  RunOptions options;
  options.binary = strace;
  // -P limits tracing to calls on the card's path, and the injection holds the first file-class
  // call on it for 1500000 µs (1.5 s) after it returns.
  options.args = with({"-o", log.string(), "-P", card.string(), "-e", "inject=%file:delay_exit=1500000:when=1",
                       MARVANE_BINARY},
                      with(kCard, {card.string()}));
  options.env = {{"HOME", dir.path.string()}};
  options.working_dir = dir.path.string();

  // strace logs the held-up call, result and all, before holding it: then
  // the name is swapped.
  std::atomic<bool> finished = false;
  std::atomic<bool> swapped = false;
  // Polls the log every 5 ms. Once a call is held, it moves the planted card aside and renames a
  // fresh link to the secret over the name, so the name changes in one step.
  std::thread swapper([&] {
    while (!finished) {
      if (read_file(log).find("(DELAYED)") != std::string::npos) {
        fs::rename(card, sticky / "planted.pdf");
        fs::create_symlink(secret, sticky / "swap");
        fs::rename(sticky / "swap", card);
        swapped = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const RunResult r = run(options);
  // Stops the poller when the run ends without any delayed call appearing in the log.
  finished = true;
  swapper.join();
  // Without a swap the test proves nothing about the race, so it is skipped.
  if (!swapped) GTEST_SKIP() << "strace could not trace the run: " << r.err;

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(read_file(secret) == "secret") << "the linked file was overwritten";
  const Owner kept = owner_of(secret);
  EXPECT_EQ(kept.uid, 0u);
  EXPECT_EQ(kept.mode, 0600u);
  // The swapped-in link stays at the card's name, and the secret keeps its contents, root owner
  // and 0600 mode.
  EXPECT_TRUE(fs::is_symlink(card));
  // The card went to the file that was opened: the planted one.
  EXPECT_TRUE(is_pdf(read_file(sticky / "planted.pdf")));
}

}  // namespace
}  // namespace marvane::e2e
