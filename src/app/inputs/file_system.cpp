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
#include <random>
#include <system_error>

#include "common/text.hpp"

namespace marvane {

namespace fs = std::filesystem;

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
  std::array<char, 16384> buf{};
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

int FileSystem::write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

Result<Unit, AppError> FileSystem::replace_file(const fs::path& path, std::string_view text) {
  const fs::path folder = path.parent_path();
  const std::string base_name = path.stem().string();
  std::random_device rd;
  std::uniform_int_distribution<unsigned long long> pick;
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%016llx", pick(rd));
    temp = folder / ("." + base_name + "." + suffix + ".tmp");
    do {
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) return make_err(io_error("cannot create", temp, errno));
  }
  if (fd < 0) return make_err(io_error("cannot create a temporary file in", folder, EEXIST));

  auto fail = [&](const char* what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return make_err(io_error(what, temp, err));
  };
  if (const int err = write_all(fd, text); err != 0) return fail("cannot write", err);
  if (::fsync(fd) != 0) return fail("cannot write", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("cannot write", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return make_err(io_error("cannot replace", path, err));
  }
  return Unit{};
}

Result<Unit, AppError> FileSystem::remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return make_err(io_error("cannot remove", path, errno));
  return Unit{};
}

}  // namespace marvane
