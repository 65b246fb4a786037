/*
 * Reads correction-table files through a buffered little-endian reader over a POSIX file
 * descriptor, checksums their arrays with zlib's CRC-32 and interpolates in them. open or
 * open_regular yields a reader whose read_exact refills an 8 KiB buffer on demand; the integer,
 * float and array readers all build on read_exact, and consumed_ counts the bytes handed out so
 * that array reservations never exceed what is left of a regular file. For a lookup, interp_idx
 * places the query on each axis, drag_index picks the drag part, and corner_sum_16 weights the 16
 * surrounding values.
 */
#include "engine/correction_table_io.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_io.hpp"

namespace marvane::correction_table_io {

namespace {

// Wraps an errno value together with the system's text for it.
IoError os_error(int err) {
  return IoError{IoError::Kind::Os, err, std::strerror(err)};
}

IoError eof_error() {
  return IoError{IoError::Kind::UnexpectedEof, 0, "unexpected end of file"};
}

IoError too_large_error() {
  return IoError{IoError::Kind::InvalidData, 0, "f32 array length too large"};
}

// Byte 0 is the least significant, so bytes 01 02 00 00 give 0x0201 = 513.
std::uint32_t le_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// memcpy reinterprets the 32 bits as a float without breaking the aliasing rules.
float le_f32(const unsigned char* p) {
  const std::uint32_t bits = le_u32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// LeFileReader

Result<LeFileReader, IoError> LeFileReader::open(const std::filesystem::path& path) {
  int fd;
  // Retries an open that a signal interrupted before it finished.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return make_err(os_error(errno));
  }
  std::optional<std::uint64_t> size;
  struct stat st {};
  // The size is known only for a regular file; for a FIFO or a device it stays unknown, so array
  // reservations fall back to one buffer's worth of values.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
    size = static_cast<std::uint64_t>(st.st_size);
  }
  return LeFileReader(fd, size);
}

Result<LeFileReader, IoError> LeFileReader::open_regular(const std::filesystem::path& path) {
  auto opened = open_regular_file(path);
  if (!opened) {
    const OpenFailure& failure = opened.error();
    // A failure that carries an errno becomes an Os error; one without an errno means the path
    // held some other kind of file, reported as InvalidData with that type's name.
    if (failure.error != 0) return make_err(os_error(failure.error));
    return make_err(IoError{IoError::Kind::InvalidData, 0,
                            std::string("not a regular file: it is ") + file_type_text(failure.type)});
  }
  struct stat st {};
  std::optional<std::uint64_t> size;
  if (::fstat(*opened, &st) == 0 && st.st_size >= 0) size = static_cast<std::uint64_t>(st.st_size);
  return LeFileReader(*opened, size);
}

LeFileReader::LeFileReader(int fd, std::optional<std::uint64_t> size)
    : fd_(fd), size_known_(size.has_value()), size_(size.value_or(0)), buffer_(kReadBufferSize) {}

// The source's descriptor is set to -1 so its destructor closes nothing, and its buffer is marked
// empty.
LeFileReader::LeFileReader(LeFileReader&& other) noexcept
    : fd_(other.fd_),
      size_known_(other.size_known_),
      size_(other.size_),
      consumed_(other.consumed_),
      buffer_(std::move(other.buffer_)),
      pos_(other.pos_),
      len_(other.len_) {
  other.fd_ = -1;
  other.pos_ = other.len_ = 0;
}

LeFileReader& LeFileReader::operator=(LeFileReader&& other) noexcept {
  // The self-move guard keeps the reader from closing its own descriptor; otherwise the old
  // descriptor is closed first so that it is not leaked.
  if (this != &other) {
    close_fd();
    fd_ = other.fd_;
    size_known_ = other.size_known_;
    size_ = other.size_;
    consumed_ = other.consumed_;
    buffer_ = std::move(other.buffer_);
    pos_ = other.pos_;
    len_ = other.len_;
    other.fd_ = -1;
    other.pos_ = other.len_ = 0;
  }
  return *this;
}

LeFileReader::~LeFileReader() { close_fd(); }

void LeFileReader::close_fd() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Result<Unit, IoError> LeFileReader::refill() {
  // Resetting the positions first means any failure leaves no stale bytes behind; a reader with no
  // descriptor or no buffer reports end of file.
  pos_ = 0;
  len_ = 0;
  if (fd_ < 0 || buffer_.empty()) {
    return make_err(eof_error());
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_err(os_error(errno));
    }
    if (got == 0) {
      return make_err(eof_error());
    }
    // A short read is accepted as it is; read_exact keeps calling refill until it has n bytes.
    len_ = static_cast<std::size_t>(got);
    return Unit{};
  }
}

// On failure, out may already hold part of the bytes, and consumed_ counts them.
Result<Unit, IoError> LeFileReader::read_exact(unsigned char* out, std::size_t n) {
  while (n > 0) {
    if (pos_ == len_) {
      auto filled = refill();
      if (!filled) return make_err(std::move(filled).error());
    }
    const std::size_t take = std::min(n, len_ - pos_);
    std::memcpy(out, buffer_.data() + pos_, take);
    pos_ += take;
    out += take;
    n -= take;
    consumed_ += take;
  }
  return Unit{};
}

Result<std::uint32_t, IoError> LeFileReader::read_u32() {
  unsigned char bytes[4];
  auto r = read_exact(bytes, sizeof bytes);
  if (!r) return make_err(std::move(r).error());
  return le_u32(bytes);
}

Result<std::uint64_t, IoError> LeFileReader::read_u64() {
  unsigned char bytes[8];
  auto r = read_exact(bytes, sizeof bytes);
  if (!r) return make_err(std::move(r).error());
  // The low 32-bit word comes first in the file.
  return static_cast<std::uint64_t>(le_u32(bytes)) |
         (static_cast<std::uint64_t>(le_u32(bytes + 4)) << 32);
}

Result<float, IoError> LeFileReader::read_f32() {
  unsigned char bytes[4];
  auto r = read_exact(bytes, sizeof bytes);
  if (!r) return make_err(std::move(r).error());
  return le_f32(bytes);
}

// Serves both read_f32_array and skip_f32_array: with out null the values are only consumed, and
// with crc null no checksum is computed.
Result<Unit, IoError> LeFileReader::read_f32_values(std::uint64_t count, std::vector<float>* out,
                                                    std::uint32_t* crc) {
  if (count > kMaxArrayValues) {
    return make_err(too_large_error());
  }
  if (out != nullptr) {
    // Reserve no more than the rest of the file can hold, so a header that
    // lies about its counts cannot make us allocate for data that is absent.
    // When the size is unknown (not a regular file), the vector grows as
    // values actually arrive.
    std::uint64_t fits = std::min<std::uint64_t>(count, kReadBufferSize / 4);
    if (size_known_) {
      // Example: a 1000-byte file with 200 bytes consumed and a count of 1,000,000 leaves 800
      // bytes, so only 200 floats are reserved.
      const std::uint64_t left = size_ > consumed_ ? size_ - consumed_ : 0;
      fits = std::min(count, left / 4);
    }
    out->reserve(static_cast<std::size_t>(fits));
  }
  // The chunk lives on the stack and holds 2048 floats, so memory use does not grow with count.
  unsigned char chunk[kReadBufferSize];
  std::uint64_t left_values = count;
  while (left_values > 0) {
    const std::size_t n_values =
        static_cast<std::size_t>(std::min<std::uint64_t>(left_values, sizeof chunk / 4));
    const std::size_t n_bytes = n_values * 4;
    auto r = read_exact(chunk, n_bytes);
    if (!r) return make_err(std::move(r).error());
    // The CRC runs over the stored bytes, not over the decoded floats.
    if (crc != nullptr) {
      *crc = crc32_update(*crc, std::span<const unsigned char>(chunk, n_bytes));
    }
    if (out != nullptr) {
      for (std::size_t i = 0; i < n_values; ++i) {
        out->push_back(le_f32(chunk + 4 * i));
      }
    }
    left_values -= n_values;
  }
  return Unit{};
}

Result<std::vector<float>, IoError> LeFileReader::read_f32_array(std::uint64_t count,
                                                                 std::uint32_t* crc) {
  std::vector<float> values;
  auto r = read_f32_values(count, &values, crc);
  if (!r) return make_err(std::move(r).error());
  return values;
}

Result<Unit, IoError> LeFileReader::skip_f32_array(std::uint64_t count) {
  return read_f32_values(count, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Checksum and sizes

std::uint32_t crc32_update(std::uint32_t crc, std::span<const unsigned char> bytes) {
  uLong value = crc;
  const unsigned char* p = bytes.data();
  std::size_t left = bytes.size();
  // zlib takes a uInt length; feed large spans in pieces.
  while (left > 0) {
    // zlib takes its length as a uInt, so the span is fed in pieces no longer than that type can
    // hold.
    const std::size_t piece = std::min<std::size_t>(left, std::numeric_limits<uInt>::max());
    value = ::crc32(value, p, static_cast<uInt>(piece));
    p += piece;
    left -= piece;
  }
  return static_cast<std::uint32_t>(value);
}

// Example: {8, 12, 10, 40, 2} gives 76,800. An empty list gives 1, and any zero count gives 0.
std::optional<std::uint64_t> checked_table_size(std::initializer_list<std::uint32_t> counts) {
  std::uint64_t product = 1;
  for (const std::uint32_t count : counts) {
    // The builtin returns true when the 64-bit product wraps.
    if (__builtin_mul_overflow(product, static_cast<std::uint64_t>(count), &product)) {
      return std::nullopt;
    }
  }
  if (product > kMaxArrayValues) {
    return std::nullopt;
  }
  return product;
}

// ---------------------------------------------------------------------------
// Interpolation

AxisPosition interp_idx(std::span<const float> axis, float x) {
  const std::size_t n = axis.size();
  if (n == 0) {
    return {0, 0.0};
  }
  // NaN compares false with every value, so without this early return a NaN query would fall
  // through into the search.
  if (std::isnan(x)) {
    return {0, std::numeric_limits<double>::quiet_NaN()};
  }
  if (x <= axis[0]) {
    return {0, 0.0};
  }
  if (x >= axis[n - 1]) {
    // Example: axis [1, 2, 3] with x = 5 gives {1, 1.0}, which selects the value 3.
    return {n >= 2 ? n - 2 : 0, 1.0};
  }
  if (n < 2) {
    // Only reachable when the single axis value is NaN.
    return {0, 0.0};
  }
  // Lower bound: the first element not less than x, i.e. the position of an
  // equal element when there is one, else the number of elements below x.
  std::size_t lo = 0;
  // Example: axis [10, 20, 30, 40] with x = 25 ends with lo = 2, so i = 1 and t = (25 − 20) / 10 =
  // 0.5.
  std::size_t hi = n;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (axis[mid] < x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const std::size_t p = lo;
  // p is at least 1 here because x is above axis[0]; capping at n-2 keeps i+1 inside the axis.
  const std::size_t i = std::min(p > 0 ? p - 1 : 0, n - 2);
  const float a0 = axis[i];
  const float a1 = axis[i + 1];
  // Two equal neighbouring values would divide by zero, so a weight of 0 is returned for them.
  if (a1 > a0) {
    const float t = (x - a0) / (a1 - a0);
    return {i, static_cast<double>(t)};
  }
  return {i, 0.0};
}

std::size_t drag_index(DragModel model, std::size_t num_drag_types) {
  std::size_t index = model == DragModel::G7 ? 1 : 0;
  // Example: a table with one drag part sends G7 to index 0. With zero parts the index is left as
  // it is, and corner_sum_16 refuses it.
  if (num_drag_types > 0 && index > num_drag_types - 1) index = num_drag_types - 1;
  return index;
}

bool is_drag_model_name(std::string_view name, char digit) {
  // Only names exactly two characters long match, so "G10" or "G7 " is false.
  return name.size() == 2 && (name[0] == 'G' || name[0] == 'g') && name[1] == digit;
}

double corner_sum_16(std::span<const float> data, std::size_t num_drag_types,
                     std::size_t drag_index, const std::array<std::size_t, 4>& sizes,
                     const std::array<AxisPosition, 4>& positions) {
  // expected is num_drag_types times every axis size; an empty axis or an overflow forces it to 0,
  // which the check below refuses.
  std::size_t expected = num_drag_types;
  for (const std::size_t n : sizes) {
    if (n == 0 || __builtin_mul_overflow(expected, n, &expected)) {
      expected = 0;
      break;
    }
  }
  if (num_drag_types == 0 || expected == 0 || data.size() != expected ||
      drag_index >= num_drag_types) {
    return std::numeric_limits<double>::quiet_NaN();
  }

  std::array<std::array<std::size_t, 2>, 4> corner{};
  std::array<std::array<double, 2>, 4> weight{};
  for (std::size_t axis = 0; axis < 4; ++axis) {
    const std::size_t n = sizes[axis];
    const std::size_t i = positions[axis].index;
    const double t = positions[axis].weight;
    // Clamping both corners lets a one-value axis read index 0 twice, with weights 1 − t and t.
    corner[axis][0] = std::min(i, n - 1);
    corner[axis][1] = std::min(i + 1, n - 1);
    weight[axis][0] = 1.0 - t;
    weight[axis][1] = t;
  }

  double sum = 0.0;
  for (int c0 = 0; c0 < 2; ++c0) {
    for (int c1 = 0; c1 < 2; ++c1) {
      for (int c2 = 0; c2 < 2; ++c2) {
        for (int c3 = 0; c3 < 2; ++c3) {
          // This is a row-major offset with the last axis varying fastest, the drag index being
          // outermost.
          const std::size_t index =
              (((drag_index * sizes[0] + corner[0][c0]) * sizes[1] + corner[1][c1]) * sizes[2] +
               corner[2][c2]) *
                  sizes[3] +
              corner[3][c3];
          // The 16 products sum to 1 whenever every weight lies within [0, 1].
          const double w = weight[0][c0] * weight[1][c1] * weight[2][c2] * weight[3][c3];
          sum += static_cast<double>(data[index]) * w;
        }
      }
    }
  }
  return sum;
}

}  // namespace marvane::correction_table_io
