#pragma once

// The file operations of the per-user stores (saved profiles), on the local
// file system. Every failure is an IoError value naming the path and the
// system's reason. Tests derive from it to make one step fail.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_error.hpp"
#include "common/result.hpp"

namespace marvane {

/// The error of a failed file operation: shown as its message, debugged as
/// IoError { message: "…" }.
AppError io_error(std::string message);
/// "<what> \"<path>\": <system reason for err>".
AppError io_error(std::string_view what, const std::filesystem::path& path, int err);

/// open(2) for reading, retried when a signal interrupts it: the descriptor,
/// or -1 with errno set.
int open_for_reading(const std::filesystem::path& path);

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Creates the folder and its parents when missing.
  virtual Result<Unit, AppError> create_folders(const std::filesystem::path& folder);
  /// True when anything (file, folder, link target) is at the path.
  virtual bool exists(const std::filesystem::path& path) const;
  /// The whole file's bytes; a file larger than `limit` bytes is refused,
  /// by its size before anything is read, or, when the size is not known
  /// ahead (a device, a pipe), once more than `limit` bytes have come.
  virtual Result<std::string, AppError> read_file(const std::filesystem::path& path, std::size_t limit) const;
  /// The whole file's bytes, however many.
  Result<std::string, AppError> read_file(const std::filesystem::path& path) const;
  /// The paths of the folder's entries, in no particular order.
  virtual Result<std::vector<std::filesystem::path>, AppError> list_folder(
      const std::filesystem::path& folder) const;
  /// Writes the text to a fresh hidden file next to `path` and renames it
  /// over `path`, so a failed write never leaves a truncated file behind;
  /// the temporary file is removed on failure.
  virtual Result<Unit, AppError> replace_file(const std::filesystem::path& path, std::string_view text);
  virtual Result<Unit, AppError> remove_file(const std::filesystem::path& path);

 protected:
  /// Writes all of the text to the open descriptor: 0, or the errno of the
  /// failed write.
  virtual int write_all(int fd, std::string_view text);
};

}  // namespace marvane
