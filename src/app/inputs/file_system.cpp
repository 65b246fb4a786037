#include "app/inputs/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>

#include "common/file_io.hpp"
#include "common/text.hpp"

namespace marvane {

namespace fs = std::filesystem;

namespace {

using DescriptorWriter = std::function<int(int fd, std::string_view bytes)>;

// Writes the bytes to the open file as any program writing there would:
// a regular file is truncated first, a device or pipe just takes them.
Result<Unit, AppError> write_in_place(const fs::path& shown, int fd, bool regular, std::string_view bytes,
                                      const DescriptorWriter& write) {
  int write_error = regular && ::ftruncate(fd, 0) != 0 ? errno : 0;
  if (write_error == 0) write_error = write(fd, bytes);
  const int close_error = ::close(fd) != 0 ? errno : 0;
  if (write_error != 0) return make_err(io_error("cannot write", shown, write_error));
  // A pipe or device reports nothing more at close; a file may.
  if (close_error != 0 && close_error != EINTR) return make_err(io_error("cannot write", shown, close_error));
  return Unit{};
}

// Temporaries of an earlier version of this writer, named after the file.
TemporaryName earlier_temporaries(const fs::path& file) {
  std::string prefix = ".";
  prefix += file.filename().string();
  prefix += '.';
  return TemporaryName{std::move(prefix), ".tmp"};
}

// Creates the missing file `file` whole: it gets its name only once it is
// complete.
Result<Unit, AppError> create_new_file(const fs::path& shown, const fs::path& file, std::string_view bytes,
                                       const DescriptorWriter& write) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const TemporaryName earlier = earlier_temporaries(file);
  auto pending = PendingFile::create(folder, 0666, &earlier);
  if (!pending) return make_err(io_error("cannot create a temporary file in", folder, pending.error()));
  if (const int write_error = write(pending->fd(), bytes); write_error != 0) {
    return make_err(io_error("cannot write", shown, write_error));
  }
  if (const int err = pending->commit(file); err != 0) return make_err(io_error("cannot replace", shown, err));
  return Unit{};
}

// A folder descriptor that closes itself.
struct Folder {
  int fd = -1;
  ~Folder() {
    if (fd >= 0) ::close(fd);
  }
};

// Replaces the regular file open at `fd` (described by `info`) with a
// complete new file in its folder, when the new file can be exactly what
// the old one was to everyone else: its only name, its owner, group and
// permission bits. Nothing when it cannot; the caller then writes the
// file in place. The folder is found from the descriptor, and only the
// entry that still is this file is replaced, so a name swapped for a link
// meanwhile never redirects the replacement.
std::optional<Result<Unit, AppError>> replace_whole(const fs::path& shown, int fd, const struct stat& info,
                                                    std::string_view bytes, const DescriptorWriter& write) {
  if (info.st_nlink != 1) return std::nullopt;  // other names would keep the old bytes
  std::error_code ec;
  const fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  if (ec || !file.is_absolute() || !file.has_parent_path()) return std::nullopt;
  Folder folder{open_retrying(file.parent_path(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  struct stat entry {};
  if (folder.fd < 0 ||
      ::fstatat(folder.fd, file.filename().c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
      entry.st_dev != info.st_dev || entry.st_ino != info.st_ino) {
    return std::nullopt;
  }
  const TemporaryName earlier = earlier_temporaries(file);
  auto pending = PendingFile::create_in(folder.fd, 0666, &earlier);
  if (!pending) {
    // A folder closed to us: the file itself may still be written.
    if (pending.error() == EACCES || pending.error() == EPERM || pending.error() == EROFS) return std::nullopt;
    return make_err(io_error("cannot create a temporary file in", file.parent_path(), pending.error()));
  }
  const int out = pending->fd();
  // The owner first: changing it clears the set-id bits.
  [[maybe_unused]] const int chowned = ::fchown(out, info.st_uid, info.st_gid);
  [[maybe_unused]] const int chmodded = ::fchmod(out, info.st_mode & 07777);
  struct stat made {};
  if (::fstat(out, &made) != 0 || made.st_uid != info.st_uid || made.st_gid != info.st_gid ||
      (made.st_mode & 07777) != (info.st_mode & 07777)) {
    return std::nullopt;
  }
  if (const int write_error = write(out, bytes); write_error != 0) {
    return make_err(io_error("cannot write", shown, write_error));
  }
  const int err = pending->commit_over(file, info);
  if (err == ESTALE) return std::nullopt;
  if (err != 0) return make_err(io_error("cannot replace", shown, err));
  return Unit{};
}

// The path a file created through the dangling links at `target` gets, as
// an open with O_CREAT would create it.
Result<fs::path, int> end_of_links(const fs::path& target) {
  fs::path file = target;
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return errno == ENOENT ? Result<fs::path, int>(file) : make_err(errno);
    if (!S_ISLNK(info.st_mode)) return file;
    std::error_code ec;
    const fs::path link = fs::read_symlink(file, ec);
    if (ec) return make_err(ec.value());
    file = link.is_absolute() ? link : file.parent_path() / link;
  }
  return make_err(ELOOP);
}

// The target is opened once, following its links as any program's open
// would, and everything after works from that descriptor.
// What a write may land in: anything a program can write to, or only a
// regular file (a record the program names itself, never a device or pipe).
enum class Targets { Any, RegularOnly };

// A refusal of a target that is not a regular file.
AppError not_a_regular_file(const fs::path& target, mode_t type) {
  return io_error("cannot replace " + debug_quote(target.string()) + ": it is " + file_type_text(type) +
                  ", not a regular file");
}

Result<Unit, AppError> write_output(const fs::path& target, std::string_view bytes, const DescriptorWriter& write,
                                    Targets targets) {
  const std::string base_name = target.filename().string();
  if (base_name.empty() || base_name == "." || base_name == "..") {
    return make_err(io_error("cannot write", target, EISDIR));
  }
  // Where only a regular file will do, a FIFO without a reader must not
  // hold the run: the open fails at once instead (ENXIO).
  const int nonblocking = targets == Targets::RegularOnly ? O_NONBLOCK : 0;
  const int fd = open_retrying(target, O_WRONLY | O_NOCTTY | O_CLOEXEC | nonblocking);
  if (fd < 0) {
    const int err = errno;
    if (err == ENXIO && targets == Targets::RegularOnly) {
      // Only the wording depends on this second look.
      struct stat info {};
      if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return make_err(not_a_regular_file(target, info.st_mode & S_IFMT));
      }
    }
    if (err == ENOENT) {
      auto file = end_of_links(target);
      if (!file) return make_err(io_error("cannot write", target, file.error()));
      return create_new_file(target, *file, bytes, write);
    }
    if (err == EISDIR) return make_err(io_error("cannot replace", target, err));
    // Only the wording depends on what is there: a regular file that may
    // not be written is one that cannot be replaced.
    struct stat info {};
    const bool regular = ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    return make_err(io_error(regular ? "cannot replace" : "cannot write", target, err));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    return make_err(io_error("cannot write", target, err));
  }
  if (!S_ISREG(info.st_mode)) {
    if (targets == Targets::Any) return write_in_place(target, fd, false, bytes, write);
    ::close(fd);
    return make_err(not_a_regular_file(target, info.st_mode & S_IFMT));
  }
  // A file without any write permission bit is read-only, for root too.
  if ((info.st_mode & 0222) == 0) {
    ::close(fd);
    return make_err(io_error("cannot replace", target, EACCES));
  }
  if (auto replaced = replace_whole(target, fd, info, bytes, write)) {
    ::close(fd);
    return std::move(*replaced);
  }
  return write_in_place(target, fd, true, bytes, write);
}

}  // namespace

AppError io_error(std::string message) {
  std::string debug = "IoError { message: " + debug_quote(message) + " }";
  return AppError::with_debug(std::move(message), std::move(debug));
}

AppError io_error(std::string_view what, const fs::path& path, int err) {
  return io_error(std::string(what) + " " + debug_quote(path.string()) + ": " + std::strerror(err));
}

int open_for_reading(const fs::path& path) { return open_retrying(path, O_RDONLY | O_CLOEXEC); }

Result<std::string, AppError> read_whole_file(const fs::path& path, std::size_t limit) {
  const auto opened = open_regular_file(path);
  if (!opened) {
    const OpenFailure& failure = opened.error();
    if (failure.error != 0) return make_err(io_error("cannot open", path, failure.error));
    return make_err(io_error("cannot read " + debug_quote(path.string()) + ": it is " +
                             file_type_text(failure.type) + ", not a regular file"));
  }
  const int fd = *opened;
  auto text = read_to_end(fd, limit);
  ::close(fd);
  if (text) return std::move(*text);
  if (!text.error().too_large) return make_err(io_error("cannot read", path, text.error().error));
  // Limits are whole mebibytes in practice; say so.
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::string size =
      limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB" : std::to_string(limit) + " bytes";
  return make_err(io_error("cannot read " + debug_quote(path.string()) + ": the file is larger than " + size));
}

Result<Unit, AppError> write_output_file(const fs::path& target, std::string_view bytes) {
  return write_output(target, bytes, write_all_bytes, Targets::Any);
}

Result<Unit, AppError> FileSystem::create_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    return make_err(io_error("cannot create the folder " + debug_quote(folder.string()) + ": " + ec.message()));
  }
  return Unit{};
}

bool FileSystem::exists(const fs::path& path) const {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

Result<std::string, AppError> FileSystem::read_file(const fs::path& path, std::size_t limit) const {
  return read_whole_file(path, limit);
}

Result<std::string, AppError> FileSystem::read_file(const fs::path& path) const {
  return read_file(path, std::numeric_limits<std::size_t>::max());
}

Result<std::vector<fs::path>, AppError> FileSystem::list_folder(const fs::path& folder) const {
  auto failed = [&folder](const std::error_code& ec) {
    return make_err(io_error("cannot list " + debug_quote(folder.string()) + ": " + ec.message()));
  };
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return failed(ec);
  std::vector<fs::path> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(it->path());
  }
  if (ec) return failed(ec);
  return entries;
}

int FileSystem::write_all(int fd, std::string_view text) { return write_all_bytes(fd, text); }

Result<Unit, AppError> FileSystem::replace_file(const fs::path& path, std::string_view text) {
  return write_output(
      path, text, [this](int fd, std::string_view bytes) { return write_all(fd, bytes); }, Targets::RegularOnly);
}

Result<Unit, AppError> FileSystem::remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return make_err(io_error("cannot remove", path, errno));
  return Unit{};
}

}  // namespace marvane
