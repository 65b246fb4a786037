#include "app/inputs/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>

#include "common/file_io.hpp"
#include "common/text.hpp"

namespace marvane {

namespace fs = std::filesystem;

namespace {

using DescriptorWriter = std::function<int(int fd, std::string_view bytes)>;

// Writes into what is at the path (a device, a pipe, a FIFO) as any
// program writing there would: opened, created or truncated, and written.
Result<Unit, AppError> write_in_place(const fs::path& target, std::string_view bytes, const DescriptorWriter& write) {
  const int fd = open_retrying(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return make_err(io_error("cannot write", target, errno));
  const int write_error = write(fd, bytes);
  const int close_error = ::close(fd) != 0 ? errno : 0;
  if (write_error != 0) return make_err(io_error("cannot write", target, write_error));
  // A pipe or device reports nothing more at close; a file may.
  if (close_error != 0 && close_error != EINTR) return make_err(io_error("cannot write", target, close_error));
  return Unit{};
}

// Replaces the regular file at `file` (or creates it when `existing` is
// none) with a complete new one in the same folder, keeping the old file's
// permission bits and, where allowed, its owner.
Result<Unit, AppError> replace_regular_file(const fs::path& shown, const fs::path& file, const struct stat* existing,
                                            std::string_view bytes, const DescriptorWriter& write) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // Left behind by a run of an earlier version killed while writing.
  TemporaryName earlier{file.filename().string(), ".tmp"};
  earlier.prefix.insert(earlier.prefix.begin(), '.');
  earlier.prefix.push_back('.');
  auto pending = PendingFile::create(folder, 0666, &earlier);
  if (!pending) return make_err(io_error("cannot create a temporary file in", folder, pending.error()));
  const int fd = pending->fd();
  if (existing != nullptr) {
    if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
      // Only root, or a member of the file's group, may do this; anyone
      // else gets a file of their own, as after deleting and writing anew.
      [[maybe_unused]] const int chowned = ::fchown(fd, existing->st_uid, existing->st_gid);
    }
    if (::fchmod(fd, existing->st_mode & 07777) != 0) return make_err(io_error("cannot write", shown, errno));
  }
  if (const int write_error = write(fd, bytes); write_error != 0) {
    return make_err(io_error("cannot write", shown, write_error));
  }
  if (const int err = pending->commit(file); err != 0) return make_err(io_error("cannot replace", shown, err));
  return Unit{};
}

// Whether an open for writing would be allowed, decided for root as for
// anyone else: a file without any write permission bit is read-only.
int writable(const fs::path& file, const struct stat& info) {
  if ((info.st_mode & 0222) == 0) return EACCES;
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  return 0;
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

Result<Unit, AppError> write_output(const fs::path& target, std::string_view bytes, const DescriptorWriter& write) {
  const std::string base_name = target.filename().string();
  if (base_name.empty() || base_name == "." || base_name == "..") {
    return make_err(io_error("cannot write", target, EISDIR));
  }
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) return make_err(io_error("cannot write", target, errno));
    auto file = end_of_links(target);
    if (!file) return make_err(io_error("cannot write", target, file.error()));
    return replace_regular_file(target, *file, nullptr, bytes, write);
  }
  if (S_ISDIR(info.st_mode)) return make_err(io_error("cannot replace", target, EISDIR));
  if (!S_ISREG(info.st_mode)) return write_in_place(target, bytes, write);
  // The file at the end of any links is replaced in its own folder; the
  // links stay.
  std::error_code ec;
  const fs::path file = fs::canonical(target, ec);
  if (ec) return make_err(io_error("cannot write", target, ec.value()));
  if (const int err = writable(file, info); err != 0) return make_err(io_error("cannot replace", target, err));
  return replace_regular_file(target, file, &info, bytes, write);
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
  return write_output(target, bytes, write_all_bytes);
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
  return write_output(path, text, [this](int fd, std::string_view bytes) { return write_all(fd, bytes); });
}

Result<Unit, AppError> FileSystem::remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return make_err(io_error("cannot remove", path, errno));
  return Unit{};
}

}  // namespace marvane
