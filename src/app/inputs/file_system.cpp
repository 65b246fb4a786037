#include "app/inputs/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <system_error>

#include "common/text.hpp"

namespace marvane {

namespace fs = std::filesystem;

namespace {

int write_to_descriptor(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A new, empty file beside the target with a random name, opened for
// writing; O_EXCL makes sure it is ours and not something planted there.
// The descriptor, or -1 with the reason in `err`.
int create_temporary(const fs::path& folder, const std::string& base_name, fs::path& temp, int& err) {
  std::random_device rd;
  std::uniform_int_distribution<unsigned long long> pick;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%016llx", pick(rd));
    temp = folder / ("." + base_name + "." + suffix + ".tmp");
    int fd;
    do {
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      err = errno;
      return -1;
    }
  }
  err = EEXIST;
  return -1;
}

// Makes the rename itself durable; a folder that cannot be synced is no
// reason to report the written file as lost.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

using DescriptorWriter = std::function<int(int fd, std::string_view bytes)>;

Result<Unit, AppError> replace_atomically(const fs::path& target, std::string_view bytes,
                                          const DescriptorWriter& write) {
  const std::string base_name = target.filename().string();
  if (base_name.empty() || base_name == "." || base_name == "..") {
    return make_err(io_error("cannot write", target, EISDIR));
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  fs::path temp;
  int err = 0;
  int fd = create_temporary(folder, base_name, temp, err);
  if (fd < 0) return make_err(io_error("cannot create a temporary file in", folder, err));

  auto fail = [&](const char* what, int error_number) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return make_err(io_error(what, target, error_number));
  };
  if (const int write_error = write(fd, bytes); write_error != 0) return fail("cannot write", write_error);
  if (::fsync(fd) != 0) return fail("cannot write", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("cannot write", errno);
  // rename() replaces the directory entry: a symlink at the target is
  // replaced, and a folder there makes it fail.
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot replace", errno);
  sync_folder(folder);
  return Unit{};
}

}  // namespace

AppError io_error(std::string message) {
  std::string debug = "IoError { message: " + debug_quote(message) + " }";
  return AppError::with_debug(std::move(message), std::move(debug));
}

AppError io_error(std::string_view what, const fs::path& path, int err) {
  return io_error(std::string(what) + " " + debug_quote(path.string()) + ": " + std::strerror(err));
}

int open_for_reading(const fs::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Result<std::string, AppError> read_whole_file(const fs::path& path, std::size_t limit) {
  const int fd = open_for_reading(path);
  if (fd < 0) return make_err(io_error("cannot open", path, errno));
  const auto too_large = [&] {
    ::close(fd);
    // Limits are whole mebibytes in practice; say so.
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::string size =
        limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB" : std::to_string(limit) + " bytes";
    return make_err(io_error("cannot read " + debug_quote(path.string()) + ": the file is larger than " + size));
  };
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit) {
    return too_large();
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
      const int err = errno;
      ::close(fd);
      return make_err(io_error("cannot read", path, err));
    }
    if (n == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
    if (text.size() > limit) return too_large();
  }
  ::close(fd);
  return text;
}

Result<Unit, AppError> write_file_atomically(const fs::path& target, std::string_view bytes) {
  return replace_atomically(target, bytes, write_to_descriptor);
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

int FileSystem::write_all(int fd, std::string_view text) { return write_to_descriptor(fd, text); }

Result<Unit, AppError> FileSystem::replace_file(const fs::path& path, std::string_view text) {
  return replace_atomically(path, text, [this](int fd, std::string_view bytes) { return write_all(fd, bytes); });
}

Result<Unit, AppError> FileSystem::remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return make_err(io_error("cannot remove", path, errno));
  return Unit{};
}

}  // namespace marvane
