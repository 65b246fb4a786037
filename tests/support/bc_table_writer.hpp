#pragma once

// Builds BCCR and BC5D correction-table files for tests. Every header field
// that a reader checks can be overridden to make broken files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace marvane::test_support {

struct BccrFile {
  std::vector<float> bcs;
  std::vector<float> weights;
  std::vector<float> lengths;
  std::vector<float> velocities;
  std::uint32_t num_drag_types = 1;
  // [drag][bc][weight][length][velocity]; fill_bccr() sizes it from the axes.
  std::vector<float> data;

  std::string magic = "BCCR";  // first four bytes (padded/cut to four)
  std::uint32_t version = 1;
  // Header counts; each defaults to the length of its list.
  std::optional<std::uint32_t> n_bc, n_weight, n_length, n_velocity, n_drag;
  // Header checksum; defaults to the CRC-32 of the data bytes.
  std::optional<std::uint32_t> checksum;
  // Cut (or zero-pad) the file to this many bytes.
  std::optional<std::size_t> length;
};

struct Bc5dFile {
  std::vector<float> weights;
  std::vector<float> bcs;
  std::vector<float> muzzle_velocities;
  std::vector<float> current_velocities;
  std::uint32_t num_drag_types = 2;
  // [drag][weight][bc][muzzle][current]; fill_bc5d() sizes it from the axes.
  std::vector<float> data;
  float caliber = 0.308f;
  std::string name = "test";  // the 16-byte name field (cut or NUL-padded)

  std::string magic = "BC5D";
  std::uint32_t version = 2;
  std::optional<std::uint32_t> n_weight, n_bc, n_muzzle, n_current, n_drag;
  // Header checksum; defaults to the CRC-32 of all array bytes.
  std::optional<std::uint32_t> checksum;
  std::optional<std::size_t> length;
  // Values of the words the reader ignores (offsets 12, 16 and 40).
  std::uint32_t ignored_a = 0, ignored_b = 0;
  std::uint64_t ignored_wide = 0;
};

// Fills `data` from f(drag, i0, i1, i2, i3) over the four axes in index order.
// Tables with two points per axis spanning the usual ranges (G1 and G7
// parts): BC 0.05/1.5, weight 20/800 gr, length 0.2/3.0 in, velocity
// 0/5000 fps for BCCR; weight 20/800 gr, BC 0.05/1.5, muzzle velocity
// 500/5000 fps and current velocity 0/5000 fps for BC5D. Fill them next.
BccrFile two_point_bccr();
Bc5dFile two_point_bc5d(float caliber, const std::string& name);

using CornerValue = std::function<float(std::size_t, std::size_t, std::size_t, std::size_t,
                                        std::size_t)>;
void fill_bccr(BccrFile& file, const CornerValue& f);
void fill_bc5d(Bc5dFile& file, const CornerValue& f);

// The file's bytes.
std::string bccr_bytes(const BccrFile& file);
std::string bc5d_bytes(const Bc5dFile& file);

// CRC-32 of the data section (BCCR) or of all arrays (BC5D).
std::uint32_t bccr_checksum(const BccrFile& file);
std::uint32_t bc5d_checksum(const Bc5dFile& file);

// Writes bytes to a file, replacing it; false on failure.
bool write_bytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace marvane::test_support
