#pragma once

// Pieces shared by the BCCR and BC5D correction-table readers: a buffered
// little-endian file reader, the CRC-32 of the table arrays, the axis search
// and the 16-corner multilinear sum over four interpolated axes.

#include "common/result.hpp"
#include "engine/records.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvane::correction_table_io {

// Largest float array (axis or data section) a table file may declare:
// 64,000,000 values, 256 MB.
inline constexpr std::uint64_t kMaxArrayValues = 64'000'000;

// Size of the read buffer.
inline constexpr std::size_t kReadBufferSize = 8 * 1024;

// An input/output failure while reading a table file.
struct IoError {
  enum class Kind : std::uint8_t {
    Os,             // the operating system refused an open or a read (errno in os_errno)
    UnexpectedEof,  // the file ended before a value was complete
    InvalidData,    // the file declares something the reader refuses to read
  };

  Kind kind = Kind::Os;
  int os_errno = 0;
  std::string message;  // the error's own text, e.g. "No such file or directory"
};

// Reads a file front to back through an 8 KiB buffer, decoding
// little-endian integers and IEEE-754 single-precision floats.
// The file is closed when the reader goes away.
class LeFileReader {
 public:
  static Result<LeFileReader, IoError> open(const std::filesystem::path& path);

  /// As open, for a file found in a folder rather than named by the user:
  /// only a regular file is read, and the open never waits (a FIFO is
  /// refused with InvalidData instead of blocking until a writer comes).
  static Result<LeFileReader, IoError> open_regular(const std::filesystem::path& path);

  LeFileReader(LeFileReader&& other) noexcept;
  LeFileReader& operator=(LeFileReader&& other) noexcept;
  LeFileReader(const LeFileReader&) = delete;
  LeFileReader& operator=(const LeFileReader&) = delete;
  ~LeFileReader();

  // Exactly n bytes, or UnexpectedEof when the file ends first.
  Result<Unit, IoError> read_exact(unsigned char* out, std::size_t n);
  Result<std::uint32_t, IoError> read_u32();
  Result<std::uint64_t, IoError> read_u64();
  Result<float, IoError> read_f32();

  // An array of `count` floats. More than kMaxArrayValues is refused with
  // InvalidData "f32 array length too large" before anything is allocated;
  // memory is reserved only as far as the file can hold the values. When
  // `crc` is given it is advanced over the array's bytes as stored.
  Result<std::vector<float>, IoError> read_f32_array(std::uint64_t count,
                                                     std::uint32_t* crc = nullptr);

  // Same checks and bytes consumed as read_f32_array, keeping nothing.
  Result<Unit, IoError> skip_f32_array(std::uint64_t count);

 private:
  LeFileReader(int fd, std::optional<std::uint64_t> size);
  Result<Unit, IoError> refill();
  Result<Unit, IoError> read_f32_values(std::uint64_t count, std::vector<float>* out,
                                        std::uint32_t* crc);
  void close_fd();

  int fd_ = -1;
  bool size_known_ = false;      // a regular file, whose size is known
  std::uint64_t size_ = 0;       // file size at open
  std::uint64_t consumed_ = 0;   // bytes handed out so far
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// The IEEE 802.3 CRC-32 (as in gzip and PNG) of `bytes`, continuing from
// `crc` (0 to start).
std::uint32_t crc32_update(std::uint32_t crc, std::span<const unsigned char> bytes);

// Product of the counts, or nullopt when it overflows 64 bits or exceeds
// kMaxArrayValues.
std::optional<std::uint64_t> checked_table_size(std::initializer_list<std::uint32_t> counts);

// Where a query falls on one axis: the lower grid index and the weight of
// the next grid value.
struct AxisPosition {
  std::size_t index = 0;
  double weight = 0.0;
};

// Axis search shared by both tables. A query at or below the first value
// holds the first value (index 0, weight 0); at or above the last, the last
// value (index n-2, weight 1, or index 0 on a one-value axis); otherwise the
// bracketing interval with the weight computed in single precision. A NaN
// query gives index 0 and a NaN weight, so the interpolated result is NaN.
// The index is always a valid lower corner for any axis length.
AxisPosition interp_idx(std::span<const float> axis, float x);

/// The drag part of a correction table a model reads: 1 (the G7 part) for
/// G7, 0 (the G1 part) for every other model, lowered to the table's last
/// part when it has fewer.
std::size_t drag_index(DragModel model, std::size_t num_drag_types);

/// Whether a drag-model name is "G<digit>" in either letter case; the
/// tables' text lookups read only "G1" and "G7".
bool is_drag_model_name(std::string_view name, char digit);

// Multilinear sum over the 16 corners of four interpolated axes, for one
// drag index of a table laid out as [drag][a0][a1][a2][a3]. Returns NaN
// when the table is malformed (an empty axis, no drag types, or a data
// section whose size does not match the axes), so that no read ever falls
// outside `data`.
double corner_sum_16(std::span<const float> data, std::size_t num_drag_types,
                     std::size_t drag_index, const std::array<std::size_t, 4>& sizes,
                     const std::array<AxisPosition, 4>& positions);

}  // namespace marvane::correction_table_io
