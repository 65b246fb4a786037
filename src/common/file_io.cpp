#include "common/file_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <utility>

namespace marvane {

namespace fs = std::filesystem;

namespace {

std::string random_name(const TemporaryName& pattern) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device seed;
  std::uint64_t bits = (std::uint64_t{seed()} << 32) ^ seed();
  std::string name = pattern.prefix;
  for (int i = 0; i < 16; ++i, bits >>= 4) name += kDigits[bits & 0xF];
  return name + pattern.suffix;
}

// Makes a new name in the folder durable; a folder that cannot be synced is
// no reason to call the complete file lost.
void sync_folder(int folder_fd) {
  const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Opens a folder for lookups only: no read or write permission on it is
// needed for that.
int open_folder(const fs::path& folder) {
  return open_retrying(folder.empty() ? fs::path(".") : folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void remove_abandoned_files_in(int folder_fd, const TemporaryName& pattern) {
  const int listing = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!pattern.matches(entry->d_name)) continue;
    // Any open mode will do for the lock: a file whose bits forbid reading
    // is opened for writing (nothing is truncated).
    int fd = ::openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
      fd = ::openat(folder_fd, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) continue;
    struct stat st {};
    // A writer holds its lock until the file has its final name, so a lock
    // that can be taken means the writer is gone.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(folder_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// An unnamed file is named through its /proc/self/fd link; without /proc it
// could not be named at all.
bool can_name_unnamed_files() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

}  // namespace

int open_retrying(const fs::path& path, int flags, mode_t mode) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Result<int, OpenFailure> open_regular_file(const fs::path& path, int extra_flags) {
  const int fd = open_retrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extra_flags);
  if (fd < 0) return make_err(OpenFailure{errno, 0});
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return make_err(OpenFailure{err, 0});
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return make_err(OpenFailure{0, static_cast<mode_t>(st.st_mode & S_IFMT)});
  }
  return fd;
}

const char* file_type_text(mode_t type) {
  if (S_ISDIR(type)) return "a directory";
  if (S_ISFIFO(type)) return "a FIFO";
  if (S_ISCHR(type)) return "a character device";
  if (S_ISBLK(type)) return "a block device";
  if (S_ISSOCK(type)) return "a socket";
  return "not a plain file";
}

Result<std::string, ReadFailure> read_to_end(int fd, std::size_t limit) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit) {
    return make_err(ReadFailure{0, true});
  }
  std::string text;
  std::array<char, 65536> buf{};
  while (true) {
    // One byte past the limit is enough to know the file is too large.
    const std::size_t room = limit - std::min(limit, text.size());
    const std::size_t want = room < buf.size() ? room + 1 : buf.size();
    const ssize_t n = ::read(fd, buf.data(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_err(ReadFailure{errno, false});
    }
    if (n == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
    if (text.size() > limit) return make_err(ReadFailure{0, true});
  }
  return text;
}

int write_all_bytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Nothing written and no reason given: retrying would never end.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

bool TemporaryName::matches(std::string_view name) const {
  if (name.size() != prefix.size() + 16 + suffix.size()) return false;
  if (name.substr(0, prefix.size()) != prefix || name.substr(prefix.size() + 16) != suffix) return false;
  const std::string_view digits = name.substr(prefix.size(), 16);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void remove_abandoned_files(const fs::path& folder, const TemporaryName& pattern) {
  const int folder_fd = open_folder(folder);
  if (folder_fd < 0) return;
  remove_abandoned_files_in(folder_fd, pattern);
  ::close(folder_fd);
}

const TemporaryName& PendingFile::own_name() {
  static const TemporaryName name{".marvane-", ".tmp"};
  return name;
}

PendingFile::PendingFile(int folder_fd, int fd, std::string named)
    : folder_fd_(folder_fd), fd_(fd), named_(std::move(named)) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : folder_fd_(std::exchange(other.folder_fd_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      named_(std::move(other.named_)) {
  other.named_.clear();
}

PendingFile::~PendingFile() {
  if (!named_.empty()) ::unlinkat(folder_fd_, named_.c_str(), 0);
  if (fd_ >= 0) ::close(fd_);
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

Result<PendingFile, int> PendingFile::create(const fs::path& folder, mode_t mode, const TemporaryName* also_abandoned) {
  const int folder_fd = open_folder(folder);
  if (folder_fd < 0) return make_err(errno);
  auto pending = create_in(folder_fd, mode, also_abandoned);
  ::close(folder_fd);
  return pending;
}

Result<PendingFile, int> PendingFile::create_in(int folder_fd, mode_t mode, const TemporaryName* also_abandoned) {
  const int dir = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (dir < 0) return make_err(errno);
  // Closes the folder on every failure below.
  const auto failed = [dir](int err) {
    ::close(dir);
    return make_err(err);
  };
  remove_abandoned_files_in(dir, own_name());
  if (also_abandoned != nullptr) remove_abandoned_files_in(dir, *also_abandoned);

  if (can_name_unnamed_files()) {
    const int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
      // Held until the file has its final name: it may pass through a
      // hidden name on the way (see commit).
      ::flock(fd, LOCK_EX);
      return PendingFile(dir, fd, {});
    }
    // Only a file system without unnamed files falls through to named ones.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failed(errno);
  }

  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = random_name(own_name());
    const int fd = ::openat(dir, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return failed(errno);
    }
    // Between the creation and the lock another writer's sweep may have
    // taken the file for abandoned; then it has lost its name, and a fresh
    // one is made.
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      continue;
    }
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    return PendingFile(dir, fd, candidate);
  }
  return failed(EEXIST);
}

int PendingFile::commit(const fs::path& target) { return finish(target.filename().string(), nullptr); }

int PendingFile::commit_over(const fs::path& target, const struct stat& current) {
  return finish(target.filename().string(), &current);
}

int PendingFile::finish(const std::string& name, const struct stat* current) {
  // The entry is still the file the caller saw there.
  const auto unchanged = [&] {
    struct stat now {};
    return ::fstatat(folder_fd_, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == current->st_dev &&
           now.st_ino == current->st_ino;
  };
  const auto rename_over = [&] {
    if (current != nullptr && !unchanged()) return ESTALE;
    return ::renameat(folder_fd_, named_.c_str(), folder_fd_, name.c_str()) == 0 ? 0 : errno;
  };
  int err = 0;
  if (::fsync(fd_) != 0) {
    err = errno;
  } else if (named_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    // A file that must replace one cannot take a free name: that one has
    // gone meanwhile.
    err = current != nullptr ? EEXIST
          : ::linkat(AT_FDCWD, self.c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                               : errno;
    // Something is at the name already: a link cannot replace it, a
    // rename can, so the file passes through a hidden name.
    for (int attempt = 0; err == EEXIST && attempt < 100; ++attempt) {
      const std::string hidden = random_name(own_name());
      if (::linkat(AT_FDCWD, self.c_str(), folder_fd_, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named_ = hidden;
        err = rename_over();
        break;
      }
      if (errno != EEXIST) err = errno;
    }
    if (err == 0) named_.clear();
  } else {
    err = rename_over();
    if (err == 0) named_.clear();
  }
  if (err == 0) sync_folder(folder_fd_);
  if (!named_.empty()) ::unlinkat(folder_fd_, named_.c_str(), 0);
  named_.clear();
  ::close(fd_);
  fd_ = -1;
  return err;
}

}  // namespace marvane
