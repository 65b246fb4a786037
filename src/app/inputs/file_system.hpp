#pragma once

// The file operations of the commands on the local file system: whole-file
// reads, and whole-file writes that readers of a regular file see either
// complete or not at all. Every failure is an IoError value naming the path and the system's
// reason. The per-user stores (saved profiles) reach them through
// FileSystem, which tests derive from to make one step fail.

#include <cstddef>
#include <filesystem>
#include <limits>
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

/// The whole bytes of a regular file; a file larger than `limit` bytes is
/// refused, by its size before anything is read, or once more than `limit`
/// bytes have come when it grows meanwhile. Anything else at the path (a
/// FIFO, a device, a folder) is refused at once, without waiting for it.
Result<std::string, AppError> read_whole_file(const std::filesystem::path& path,
                                              std::size_t limit = std::numeric_limits<std::size_t>::max());

/// Writes the bytes to the output file `target`, opened once, following any
/// symbolic links (which stay). A regular file is replaced as a whole where
/// the new file can be what the old one was: the bytes go to a new file in
/// its folder that has a name only once it is complete and synced, with the
/// old file's owner, group and permission bits; a file with other hard
/// links, one whose owner, group or bits the new file could not take, or one
/// in a folder closed to us is truncated and written in place instead. One
/// without write permission is refused, even for root. A device, FIFO or
/// socket is opened and written as it is; a folder is refused. A missing
/// file is created. On failure a replaced file is unchanged; the error
/// names the file and the system's reason.
Result<Unit, AppError> write_output_file(const std::filesystem::path& target, std::string_view bytes);

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Creates the folder and its parents when missing.
  virtual Result<Unit, AppError> create_folders(const std::filesystem::path& folder);
  /// True when anything (file, folder, link target) is at the path.
  virtual bool exists(const std::filesystem::path& path) const;
  /// read_whole_file with its limit.
  virtual Result<std::string, AppError> read_file(const std::filesystem::path& path, std::size_t limit) const;
  /// The whole file's bytes, however many.
  Result<std::string, AppError> read_file(const std::filesystem::path& path) const;
  /// The paths of the folder's entries, in no particular order.
  virtual Result<std::vector<std::filesystem::path>, AppError> list_folder(
      const std::filesystem::path& folder) const;
  /// Writes the file as write_output_file does, so a failed write leaves
  /// a file that is replaced whole unchanged; but only a regular file: a
  /// device, FIFO or socket at the path is refused without waiting on it.
  virtual Result<Unit, AppError> replace_file(const std::filesystem::path& path, std::string_view text);
  virtual Result<Unit, AppError> remove_file(const std::filesystem::path& path);

 protected:
  /// Writes all of the text to the open descriptor: 0, or the errno of the
  /// failed write.
  virtual int write_all(int fd, std::string_view text);
};

}  // namespace marvane
