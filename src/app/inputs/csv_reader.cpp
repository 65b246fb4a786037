/*
 * Streams a CSV file from a file descriptor through a fixed 64 KiB buffer, one record per
 * next_record call. peek refills the buffer on demand and reports end of file or a read failure as
 * negative sentinels. advance consumes one byte while counting lines and record bytes. next_record
 * drops a leading byte-order mark on its first call, skips blank and comment lines, then splits
 * fields on commas with quote handling. The line, record and byte counters feed the messages built
 * by failure, and they also enforce the 1 MiB cap.
 */
#include "app/inputs/csv_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/inputs/file_system.hpp"
#include "common/text.hpp"

namespace marvane {

namespace {

// Both sentinels are below zero, so they never collide with a byte, which peek returns as 0–255.
constexpr int kEnd = -1;
constexpr int kFailed = -2;

}  // namespace

Result<CsvReader, std::string> CsvReader::open(const std::string& path) {
  const int fd = open_for_reading(path);
  if (fd < 0) {
    return make_err("cannot open " + debug_quote(path) + ": " + std::strerror(errno));
  }
  return CsvReader(fd, path);
}

CsvReader::CsvReader(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

// The moved-from reader is left with fd -1, so its destructor does not close the descriptor this
// reader now owns; the buffer is copied whole.
CsvReader::CsvReader(CsvReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      buffer_(other.buffer_),
      pos_(other.pos_),
      len_(other.len_),
      eof_(other.eof_),
      errno_(other.errno_),
      at_start_(other.at_start_),
      line_(other.line_),
      after_cr_(other.after_cr_),
      record_(other.record_),
      taken_(other.taken_) {}

CsvReader& CsvReader::operator=(CsvReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    buffer_ = other.buffer_;
    pos_ = other.pos_;
    len_ = other.len_;
    eof_ = other.eof_;
    errno_ = other.errno_;
    at_start_ = other.at_start_;
    line_ = other.line_;
    after_cr_ = other.after_cr_;
    record_ = other.record_;
    taken_ = other.taken_;
  }
  return *this;
}

CsvReader::~CsvReader() {
  if (fd_ >= 0) ::close(fd_);
}

int CsvReader::peek() {
  if (pos_ < len_) return static_cast<unsigned char>(buffer_[pos_]);
  if (eof_) return kEnd;
  pos_ = 0;
  len_ = 0;
  // A recorded failure is sticky: after one failed read, later peeks return kFailed without
  // reading again.
  if (errno_ != 0) return kFailed;
  ssize_t n = 0;
  do {
    n = ::read(fd_, buffer_.data(), buffer_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    errno_ = errno;
    return kFailed;
  }
  if (n == 0) {
    eof_ = true;
    return kEnd;
  }
  len_ = static_cast<std::size_t>(n);
  return static_cast<unsigned char>(buffer_[pos_]);
}

void CsvReader::advance() {
  if (pos_ < len_) {
    // LF, CR and CRLF each end one line.
    const char c = buffer_[pos_];
    if (c == '\r' || (c == '\n' && !after_cr_)) ++line_;
    after_cr_ = c == '\r';
    ++pos_;
    ++taken_;
  }
}

std::string CsvReader::failure(const std::string& what) const {
  return "CSV error in " + debug_quote(path_) + " (record " + std::to_string(record_) + ", line " +
         std::to_string(line_) + "): " + what;
}

Result<bool, std::string> CsvReader::next_record(std::vector<std::string>& fields) {
  fields.clear();

  if (at_start_) {
    at_start_ = false;
    // A byte-order mark is a property of the file, not part of the first
    // field. Short reads (pipes) are topped up so that the check sees three
    // bytes whenever the file has them.
    while (len_ < 3 && !eof_ && errno_ == 0) {
      ssize_t n = 0;
      do {
        n = ::read(fd_, buffer_.data() + len_, buffer_.size() - len_);
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        errno_ = errno;
      } else if (n == 0) {
        eof_ = true;
      } else {
        len_ += static_cast<std::size_t>(n);
      }
    }
    // Skipping moves pos_ directly rather than through advance, so neither line_ nor taken_ counts
    // the mark.
    if (len_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
  }

  // Skip blank lines and comment records up to the start of a record.
  while (true) {
    const int c = peek();
    if (c == kFailed) return make_err(failure(std::string("read failed: ") + std::strerror(errno_)));
    if (c == kEnd) return false;
    if (c == '\r' || c == '\n') {
      advance();
      continue;
    }
    if (c == '#') {
      // taken_ restarts here so that the 1 MiB cap applies to each comment line on its own.
      taken_ = 0;
      while (true) {
        const int d = peek();
        if (d == kFailed) {
          return make_err(failure(std::string("read failed: ") + std::strerror(errno_)));
        }
        if (d == kEnd || d == '\r' || d == '\n') break;
        if (taken_ >= kMaxCsvRecordBytes) return make_err(failure("a comment line is longer than 1 MiB"));
        advance();
      }
      continue;
    }
    break;
  }

  ++record_;
  taken_ = 0;
  // Errors about the whole record report the line where the record began, which too_long and the
  // unclosed-quote error restore before building the message.
  const std::size_t record_line = line_;
  const auto too_long = [&] {
    line_ = record_line;
    return make_err(failure("the record is longer than 1 MiB"));
  };
  std::string field;
  bool record_done = false;
  while (!record_done) {
    field.clear();
    int c = peek();
    if (c == '"') {
      // Quoted part: up to the closing quote; "" stands for one quote.
      advance();
      while (true) {
        c = peek();
        if (c == kFailed) {
          return make_err(failure(std::string("read failed: ") + std::strerror(errno_)));
        }
        if (c == kEnd) {
          line_ = record_line;
          return make_err(failure("quoted field is not closed before the end of the file"));
        }
        if (taken_ >= kMaxCsvRecordBytes) return too_long();
        advance();
        if (c == '"') {
          if (peek() == '"') {
            advance();
            field.push_back('"');
            continue;
          }
          break;
        }
        field.push_back(static_cast<char>(c));
      }
    }
    // Unquoted text, or what follows a closing quote, up to the separator.
    while (true) {
      // Text after a closing quote is appended to the quoted part, so "ab"c reads as abc.
      c = peek();
      if (c == kFailed) {
        return make_err(failure(std::string("read failed: ") + std::strerror(errno_)));
      }
      // End of file also closes the record, so a last line with no line break still yields its
      // fields.
      if (c == kEnd || c == '\r' || c == '\n') {
        if (c == '\r') {
          advance();
          if (peek() == '\n') advance();
        } else if (c == '\n') {
          advance();
        }
        record_done = true;
        break;
      }
      // Every byte of the record counts, separators included.
      if (taken_ >= kMaxCsvRecordBytes) return too_long();
      advance();
      // The comma is consumed but not stored, and the outer loop starts the next field, so "a,"
      // gives two fields: "a" and an empty one.
      if (c == ',') break;
      field.push_back(static_cast<char>(c));
    }
    fields.push_back(field);
  }

  // UTF-8 is checked field by field once the whole record is read, so a bad byte is reported at
  // the record's first line.
  for (const auto& f : fields) {
    if (!is_valid_utf8(f)) {
      line_ = record_line;
      return make_err(failure("the record is not valid UTF-8"));
    }
  }
  return true;
}

}  // namespace marvane
