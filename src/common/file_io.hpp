#pragma once

// Low-level file input and output shared by the program's stores: reading a
// descriptor to its end under a size limit, and new files that stay without
// a name until they are complete, so that a run killed while writing leaves
// nothing behind. Errors are errno values; callers word them.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace marvane {

/// open(2), retried when a signal interrupts it: the descriptor, or -1 with
/// errno set.
int open_retrying(const std::filesystem::path& path, int flags, mode_t mode = 0);

/// Why a file that must be a regular file was not opened.
struct OpenFailure {
  int error = 0;    // errno of the failed open or fstat; 0 when the file is of another kind
  mode_t type = 0;  // the file type found (st_mode & S_IFMT) when error is 0
};

/// Opens a regular file for reading: the descriptor, or why not. The open
/// does not wait (a FIFO at the name would otherwise block until a writer
/// comes), and the kind is checked on what was opened, not on the name.
/// `extra_flags` are added to the open (O_NOFOLLOW, say).
Result<int, OpenFailure> open_regular_file(const std::filesystem::path& path, int extra_flags = 0);

/// "a directory", "a FIFO", "a character device", "a block device",
/// "a socket", else "not a plain file", for a file type of st_mode.
const char* file_type_text(mode_t type);

/// Why reading a descriptor stopped.
struct ReadFailure {
  int error = 0;           // errno of the failed read; 0 when too_large
  bool too_large = false;  // more than the limit
};

/// Reads the descriptor to its end. More than `limit` bytes is refused: by
/// the size of a regular file before anything is read, else once one byte
/// past the limit has come.
Result<std::string, ReadFailure> read_to_end(int fd, std::size_t limit);

/// Writes all bytes to the descriptor, retrying interrupted writes: 0, or
/// the errno of the failed write.
int write_all_bytes(int fd, std::string_view bytes);

/// The names a file being written may carry in a folder while it is not yet
/// complete: `prefix`, then 16 lower-case hexadecimal digits, then `suffix`.
struct TemporaryName {
  std::string prefix;
  std::string suffix;

  bool matches(std::string_view name) const;
};

/// Removes the folder's files named by the pattern whose writer is gone
/// (one that is being written holds a lock on it and is left alone),
/// whatever their permission bits allow, as far as the folder lets us.
void remove_abandoned_files(const std::filesystem::path& folder, const TemporaryName& pattern);

/// A new file in a folder that gets its name only when it is complete.
/// Where the file system allows, the file has no name at all until then
/// (O_TMPFILE), so a killed run leaves nothing; elsewhere it is a hidden,
/// locked file whose abandoned copies the next writer in that folder
/// removes. Dropping it unnamed discards it.
class PendingFile {
 public:
  /// Creates the file in `folder` with the permission bits `mode` (before
  /// the umask). Abandoned files of this program in the folder (and those
  /// named by `also_abandoned`, when given) are removed first. The errno
  /// of the failure otherwise.
  static Result<PendingFile, int> create(const std::filesystem::path& folder, mode_t mode,
                                         const TemporaryName* also_abandoned = nullptr);
  /// As create, in the folder open at `folder_fd` (which stays the
  /// caller's); every later step works in that folder, whatever its path
  /// names by then.
  static Result<PendingFile, int> create_in(int folder_fd, mode_t mode, const TemporaryName* also_abandoned = nullptr);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  /// The descriptor to write to.
  int fd() const { return fd_; }

  /// Syncs the file to disk and gives it the name `target`, which must be
  /// in the folder it was created in, replacing whatever entry is there
  /// (a symbolic link is replaced, not followed). 0, or the errno of the
  /// failure, after which the file is discarded.
  int commit(const std::filesystem::path& target);

  /// As commit, but the entry at `target` is replaced only while it still
  /// is the file `current` (same device and inode), checked just before the
  /// rename: ESTALE when it is not, and nothing at the name has changed.
  int commit_over(const std::filesystem::path& target, const struct stat& current);

  /// The name the program's own pending files carry while they have one.
  static const TemporaryName& own_name();

 private:
  PendingFile(int folder_fd, int fd, std::string named);

  int finish(const std::string& name, const struct stat* current);

  int folder_fd_ = -1;  // the folder, opened for lookups only
  int fd_ = -1;
  std::string named_;  // the name in the folder; empty while the file has none
};

}  // namespace marvane
