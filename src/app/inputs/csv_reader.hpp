#pragma once

// A small CSV reader for rifle and location files: comma-separated fields,
// double-quoted fields with "" standing for one quote, records ended by LF,
// CR or CRLF, records starting with '#' skipped as comments, blank lines
// skipped, any number of fields per record, nothing trimmed. A UTF-8
// byte-order mark at the start of the file is skipped and every record must
// be UTF-8. The file is read front to back through a buffer, and no record
// or comment may be longer than kMaxCsvRecordBytes (so an endless stream
// such as /dev/zero ends with an error, not with all memory taken).

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace marvane {

/// The longest record (or comment line) a CSV file may hold: 1 MiB, far
/// beyond any rifle or location row.
inline constexpr std::size_t kMaxCsvRecordBytes = std::size_t{1} << 20;

class CsvReader {
 public:
  /// Opens the file; the error is the reader's message.
  static Result<CsvReader, std::string> open(const std::string& path);

  CsvReader(CsvReader&& other) noexcept;
  CsvReader& operator=(CsvReader&& other) noexcept;
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;
  ~CsvReader();

  /// Reads the next record into fields. Gives false at the end of the file,
  /// or the reader's message for a read failure, a record that is not UTF-8,
  /// a record or comment longer than kMaxCsvRecordBytes or a quoted field
  /// left open at the end of the file.
  Result<bool, std::string> next_record(std::vector<std::string>& fields);

 private:
  CsvReader(int fd, std::string path);

  /// The next byte without consuming it; -1 at the end of the file, -2 after
  /// a read failure (errno_ holds the cause).
  int peek();
  void advance();
  std::string failure(const std::string& what) const;

  int fd_ = -1;
  std::string path_;
  std::array<char, 65536> buffer_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool eof_ = false;
  int errno_ = 0;
  bool at_start_ = true;
  std::size_t line_ = 1;    // line of the byte at the reading position
  bool after_cr_ = false;
  std::size_t record_ = 0;  // records read so far (comments and blank lines excluded)
  std::size_t taken_ = 0;   // bytes consumed since the current record or comment began
};

}  // namespace marvane
