#pragma once

// BCCR correction tables: BC correction factors over drag model, ballistic
// coefficient, bullet weight, bullet length and velocity, read from a
// little-endian binary file and looked up by multilinear interpolation.

#include "common/result.hpp"
#include "engine/correction_table_io.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marvane {

// Why a BCCR file could not be loaded.
struct BcTableError {
  enum class Kind : std::uint8_t {
    Io,
    InvalidMagic,
    UnsupportedVersion,
    ChecksumMismatch,
    InvalidDimensions,
  };

  Kind kind = Kind::Io;
  correction_table_io::IoError io;  // Io only
  std::uint32_t version = 0;        // UnsupportedVersion only

  static BcTableError from_io(correction_table_io::IoError error);
  static BcTableError of(Kind kind);
  static BcTableError unsupported_version(std::uint32_t version);

  // The text shown to the user, e.g. "Invalid table dimensions".
  std::string display() const;
};

struct BcCorrectionTable {
  // Correction factors indexed [drag][bc][weight][length][velocity], the
  // velocity index varying fastest.
  std::vector<float> data;
  std::vector<float> bcs;         // ascending
  std::vector<float> weights;     // grains, ascending
  std::vector<float> lengths;     // inches, ascending
  std::vector<float> velocities;  // ft/s, ascending
  std::size_t num_drag_types = 0;  // index 0 is G1, index 1 every other model
  std::uint32_t version = 0;       // 1 for a loaded table

  static Result<BcCorrectionTable, BcTableError> load(const std::filesystem::path& path);

  /// Interpolated correction factor (a multiplier of the BC) from the G7
  /// part for G7 and the G1 part otherwise. Queries beyond an axis hold its
  /// end value; a NaN query gives NaN. Never fails.
  double lookup(DragModel drag_model, double bc, double weight_grains, double length_inches,
                double velocity_fps) const;

  /// The same for a drag-model name: "G1" in either letter case reads the
  /// G1 part, every other name the second part.
  double lookup(std::string_view drag_model, double bc, double weight_grains,
                double length_inches, double velocity_fps) const;

  // "<bcs>x<weights>x<lengths>x<velocities>x<drag types>", e.g. 10x8x6x40x2.
  std::string dimensions_str() const;

  static correction_table_io::AxisPosition interp_idx(const std::vector<float>& axis, float x);
};

}  // namespace marvane
