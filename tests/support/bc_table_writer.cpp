/*
 * Serialises BCCR and BC5D correction tables into their binary layout for tests. A test builds a
 * BccrFile or Bc5dFile (usually from two_point_bccr or two_point_bc5d), fills its data with
 * fill_bccr or fill_bc5d, then turns it into bytes with bccr_bytes or bc5d_bytes and writes them
 * with write_bytes. Every number is written little-endian, whatever the host's byte order. The
 * checksum is the zlib CRC-32 of the serialised array bytes unless the file overrides it.
 */
#include "support/bc_table_writer.hpp"

#include <zlib.h>

#include <cstring>
#include <fstream>

namespace marvane::test_support {

namespace {

// Least significant byte first, so 1 becomes 01 00 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Writes the float's IEEE bit pattern as a little-endian word, the same bytes the checksum is
// taken over.
void put_f32(std::string& out, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  put_u32(out, bits);
}

void put_floats(std::string& out, const std::vector<float>& values) {
  for (const float v : values) put_f32(out, v);
}

// Cuts or NUL-pads the text to exactly `size` bytes, so "BC" with size 4 becomes "BC\0\0" and a
// longer magic is truncated.
void put_fixed(std::string& out, const std::string& text, std::size_t size) {
  std::string field = text.substr(0, size);
  field.resize(size, '\0');
  out += field;
}

std::uint32_t crc_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// An override lets a header count disagree with the array actually written, for broken-file tests.
std::uint32_t count_of(const std::optional<std::uint32_t>& given, std::size_t actual) {
  return given ? *given : static_cast<std::uint32_t>(actual);
}

// A shorter length truncates the file and a longer one appends zero bytes; no length leaves it as
// built.
std::string fit_length(std::string bytes, const std::optional<std::size_t>& length) {
  if (length) bytes.resize(*length, '\0');
  return bytes;
}

// The last axis varies fastest, so the value for (d, i0, i1, i2, i3) lands at
// (((d·n0+i0)·n1+i1)·n2+i2)·n3+i3; the two-point tables with two drag types hold 2·2·2·2·2 = 32
// floats.
std::vector<float> fill(std::uint32_t drags, const std::vector<float>& a0,
                        const std::vector<float>& a1, const std::vector<float>& a2,
                        const std::vector<float>& a3, const CornerValue& f) {
  std::vector<float> data;
  data.reserve(drags * a0.size() * a1.size() * a2.size() * a3.size());
  for (std::size_t d = 0; d < drags; ++d)
    for (std::size_t i0 = 0; i0 < a0.size(); ++i0)
      for (std::size_t i1 = 0; i1 < a1.size(); ++i1)
        for (std::size_t i2 = 0; i2 < a2.size(); ++i2)
          for (std::size_t i3 = 0; i3 < a3.size(); ++i3) data.push_back(f(d, i0, i1, i2, i3));
  return data;
}

}  // namespace

void fill_bccr(BccrFile& file, const CornerValue& f) {
  file.data = fill(file.num_drag_types, file.bcs, file.weights, file.lengths, file.velocities, f);
}

void fill_bc5d(Bc5dFile& file, const CornerValue& f) {
  file.data = fill(file.num_drag_types, file.weights, file.bcs, file.muzzle_velocities,
                   file.current_velocities, f);
}

// BCCR covers only the data block; the axis arrays are not part of its checksum.
std::uint32_t bccr_checksum(const BccrFile& file) {
  std::string bytes;
  put_floats(bytes, file.data);
  return crc_of(bytes);
}

std::uint32_t bc5d_checksum(const Bc5dFile& file) {
  std::string bytes;
  put_floats(bytes, file.weights);
  put_floats(bytes, file.bcs);
  put_floats(bytes, file.muzzle_velocities);
  put_floats(bytes, file.current_velocities);
  put_floats(bytes, file.data);
  return crc_of(bytes);
}

// Layout: magic at 0, version at 4, a zero word at 8, the four axis counts at 12 to 24, the drag
// count at 28, a zero 64-bit word at 32, the checksum at 40 and 16 zero bytes at 44, so the arrays
// start at byte 60; the two-point table is 60 + 32 + 128 = 220 bytes.
std::string bccr_bytes(const BccrFile& file) {
  std::string out;
  put_fixed(out, file.magic, 4);
  put_u32(out, file.version);
  put_u32(out, 0);
  put_u32(out, count_of(file.n_bc, file.bcs.size()));
  put_u32(out, count_of(file.n_weight, file.weights.size()));
  put_u32(out, count_of(file.n_length, file.lengths.size()));
  put_u32(out, count_of(file.n_velocity, file.velocities.size()));
  put_u32(out, file.n_drag ? *file.n_drag : file.num_drag_types);
  put_u64(out, 0);
  put_u32(out, file.checksum ? *file.checksum : bccr_checksum(file));
  put_fixed(out, "", 16);
  put_floats(out, file.bcs);
  put_floats(out, file.weights);
  put_floats(out, file.lengths);
  put_floats(out, file.velocities);
  put_floats(out, file.data);
  return fit_length(std::move(out), file.length);
}

// Layout: magic 0, version 4, caliber 8, the ignored words at 12 and 16, counts at 20 to 36, the
// ignored 64-bit word at 40, checksum 48, name 52 and 12 zero bytes at 68, so arrays start at byte
// 80; the two-point table is 240 bytes.
std::string bc5d_bytes(const Bc5dFile& file) {
  std::string out;
  put_fixed(out, file.magic, 4);
  put_u32(out, file.version);
  put_f32(out, file.caliber);
  put_u32(out, file.ignored_a);
  put_u32(out, file.ignored_b);
  put_u32(out, count_of(file.n_weight, file.weights.size()));
  put_u32(out, count_of(file.n_bc, file.bcs.size()));
  put_u32(out, count_of(file.n_muzzle, file.muzzle_velocities.size()));
  put_u32(out, count_of(file.n_current, file.current_velocities.size()));
  put_u32(out, file.n_drag ? *file.n_drag : file.num_drag_types);
  put_u64(out, file.ignored_wide);
  put_u32(out, file.checksum ? *file.checksum : bc5d_checksum(file));
  put_fixed(out, file.name, 16);
  put_fixed(out, "", 12);
  put_floats(out, file.weights);
  put_floats(out, file.bcs);
  put_floats(out, file.muzzle_velocities);
  put_floats(out, file.current_velocities);
  put_floats(out, file.data);
  return fit_length(std::move(out), file.length);
}

// An output file that cannot be opened leaves the stream failed, so the flush result is false.
bool write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

BccrFile two_point_bccr() {
  BccrFile file;
  file.bcs = {0.05f, 1.5f};
  file.weights = {20.0f, 800.0f};
  file.lengths = {0.2f, 3.0f};
  file.velocities = {0.0f, 5000.0f};
  // Replaces the struct's default of 1 so the table has a G1 part and a G7 part.
  file.num_drag_types = 2;
  return file;
}

Bc5dFile two_point_bc5d(float caliber, const std::string& name) {
  Bc5dFile file;
  file.weights = {20.0f, 800.0f};
  file.bcs = {0.05f, 1.5f};
  file.muzzle_velocities = {500.0f, 5000.0f};
  file.current_velocities = {0.0f, 5000.0f};
  file.num_drag_types = 2;
  file.caliber = caliber;
  file.name = name;
  return file;
}

}  // namespace marvane::test_support
