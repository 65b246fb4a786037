#include "app/report/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "common/text.hpp"

namespace marvane {

namespace {

namespace fs = std::filesystem;

AppError io_error(const std::string& what, const fs::path& path, int err) {
  std::string message = what + " " + debug_quote(path.string()) + ": " + std::strerror(err);
  std::string debug = "IoError { message: " + debug_quote(message) + " }";
  return AppError::with_debug(std::move(message), std::move(debug));
}

// A new, empty file beside the target with a random name, opened for
// writing; O_EXCL makes sure it is ours and not something planted there.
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

bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be synced is no
// reason to report the written file as lost.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<Unit, AppError> write_file_atomically(const fs::path& target, std::string_view bytes) {
  const std::string base_name = target.filename().string();
  if (base_name.empty() || base_name == "." || base_name == "..") {
    return make_err(io_error("cannot write", target, EISDIR));
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  fs::path temp;
  int err = 0;
  int fd = create_temporary(folder, base_name, temp, err);
  if (fd < 0) return make_err(io_error("cannot create a temporary file in", folder, err));

  auto fail = [&](int error_number) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return make_err(io_error("cannot write", target, error_number));
  };
  if (!write_all(fd, bytes)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  // rename() replaces the directory entry: a symlink at the target is
  // replaced, and a directory there makes it fail.
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  sync_folder(folder);
  return Unit{};
}

}  // namespace marvane
