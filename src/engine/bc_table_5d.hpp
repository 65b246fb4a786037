#pragma once

// BC5D correction tables: per-caliber BC correction factors over drag
// model, bullet weight, ballistic coefficient, muzzle velocity and current
// velocity, read from little-endian binary files named after the caliber
// and kept in memory once read.

#include "common/result.hpp"
#include "engine/correction_table_io.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace marvane {

// Why a BC5D table could not be had. It carries a kind and its details,
// no text.
struct Bc5dError {
  enum class Kind : std::uint8_t {
    Io,
    InvalidMagic,
    UnsupportedVersion,
    ChecksumMismatch,
    InvalidDimensions,
    NotFound,
  };

  Kind kind = Kind::Io;
  correction_table_io::IoError io;  // Io
  std::uint32_t version = 0;        // UnsupportedVersion: the version read
  std::uint32_t expected = 0;       // ChecksumMismatch: the header's value
  std::uint32_t actual = 0;         // ChecksumMismatch: the computed value
  double caliber = 0.0;             // NotFound: the caliber as requested, inches

  static Bc5dError from_io(correction_table_io::IoError error);
  static Bc5dError of(Kind kind);
  static Bc5dError unsupported_version(std::uint32_t version);
  static Bc5dError checksum_mismatch(std::uint32_t expected, std::uint32_t actual);
  static Bc5dError not_found(double caliber);
};

struct Bc5dTable {
  // Correction factors indexed [drag][weight][bc][muzzle][current], the
  // current-velocity index varying fastest.
  std::vector<float> data;
  std::vector<float> weights;             // grains, ascending
  std::vector<float> bcs;                 // ascending
  std::vector<float> muzzle_velocities;   // ft/s, ascending
  std::vector<float> current_velocities;  // ft/s, ascending
  std::string api_version;                // the header's name field
  std::size_t num_drag_types = 0;         // index 0 is G1, index 1 G7
  float caliber = 0.0f;                   // inches, as stored in the file
  std::uint32_t version = 0;              // 2 for a loaded table

  // Reads and checks one BC5D file. The tables live in folders, so only a
  // regular file is read: anything else there (a FIFO, a folder) is an Io
  // error at once.
  static Result<Bc5dTable, Bc5dError> load(const std::filesystem::path& path);

  /// Interpolated factor from the G7 part for G7 and the G1 part otherwise,
  /// unclamped; a NaN query gives NaN.
  double interpolate(DragModel drag_model, double weight_grains, double bc,
                     double muzzle_velocity_fps, double current_velocity_fps) const;

  /// The same for a drag-model name (see drag_model_of).
  double interpolate(std::string_view drag_model, double weight_grains, double bc,
                     double muzzle_velocity_fps, double current_velocity_fps) const;

  /// The model a name selects in these tables: G7 for "G7" in either letter
  /// case, G1 for every other name.
  static DragModel drag_model_of(std::string_view name);

  // "8x12x10x40x2 (weight x bc x muzzle_vel x current_vel x drag_types)".
  std::string dimensions_str() const;

  static correction_table_io::AxisPosition interp_idx(const std::vector<float>& axis, float x);
};

namespace bc_table_5d {

// Caliber in inches × 1000, rounded half away from zero, saturated to the
// 32-bit range; NaN gives 0. 0.308 → 308, 0.0625 → 63.
std::int32_t caliber_key(double caliber_inches);

// The file names tried for a key, in order: "bc5d_{k}.bin",
// "bc5d_{k zero-padded to three digits}.bin", "bc5d_0{k}.bin".
std::array<std::string, 3> table_file_names(std::int32_t key);

}  // namespace bc_table_5d

// The BC5D tables of one folder, read on first use and kept for the
// manager's life. Used by one thread at a time.
struct Bc5dTableManager {
  std::filesystem::path table_dir;
  std::map<std::int32_t, Bc5dTable> tables;  // by caliber key; entries are never replaced
  // Files read for a caliber key instead of a search of the folder.
  std::map<std::int32_t, std::filesystem::path> files;

  explicit Bc5dTableManager(std::filesystem::path dir);

  /// The tables of `file`'s folder, with the caliber's table read from
  /// exactly that file, never from another name the folder may hold.
  static Bc5dTableManager with_file(const std::filesystem::path& file, double caliber_inches);

  // The table of the caliber's key: from the cache, else read from the
  // folder and cached. The pointer stays valid for the manager's life.
  Result<const Bc5dTable*, Bc5dError> get_table(double caliber_inches);

  /// Correction factor within [0.5, 1.5] (NaN becomes 0.5), or the error of
  /// get_table; G7 reads the G7 factors, every other model the G1 factors.
  Result<double, Bc5dError> lookup(DragModel drag_model, double caliber_inches,
                                   double weight_grains, double bc, double muzzle_velocity_fps,
                                   double current_velocity_fps);

  /// The same for a drag-model name: "G7" in any letter case selects the G7
  /// factors, anything else G1.
  Result<double, Bc5dError> lookup(std::string_view drag_model, double caliber_inches,
                                   double weight_grains, double bc, double muzzle_velocity_fps,
                                   double current_velocity_fps);
};

}  // namespace marvane
