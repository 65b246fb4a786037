#pragma once

// Small BCCR and BC5D tables whose interpolated factors have a closed form,
// for the tests of the table-driven BC bands.

#include <cstddef>
#include <filesystem>
#include <string>

#include "support/bc_table_writer.hpp"

namespace marvane::test_fixtures {

// BC5D: two points per axis (weight 20/800 gr, BC 0.05/1.5, muzzle velocity
// 500/5000 fps, current velocity 0/5000 fps), so the factor is
//   base + 0.1 × (muzzle − 500) / 4500 + 0.2 × current / 5000
// with base 0.9 for G1 and 1.1 for G7 (within the axes).
inline double bc5d_factor(bool g7, double muzzle_fps, double current_fps) {
  const double base = g7 ? 1.1f : 0.9f;
  return base + 0.1 * (muzzle_fps - 500.0) / 4500.0 + 0.2 * current_fps / 5000.0;
}

inline std::string bc5d_fixture_bytes(float caliber, const std::string& name = "fixture") {
  test_support::Bc5dFile file = test_support::two_point_bc5d(caliber, name);
  test_support::fill_bc5d(file, [](std::size_t drag, std::size_t, std::size_t, std::size_t muzzle,
                                   std::size_t current) {
    return (drag == 0 ? 0.9f : 1.1f) + 0.1f * static_cast<float>(muzzle) + 0.2f * static_cast<float>(current);
  });
  return test_support::bc5d_bytes(file);
}

// Writes bc5d_<key>.bin for the caliber into the folder.
inline void write_bc5d_fixture(const std::filesystem::path& folder, float caliber, const std::string& key) {
  test_support::write_bytes(folder / ("bc5d_" + key + ".bin"), bc5d_fixture_bytes(caliber));
}

// BCCR: two points per axis (BC 0.05/1.5, weight 20/800 gr, length
// 0.2/3.0 in, velocity 0/5000 fps), so the factor is
//   base + 0.05 × (length − 0.2) / 2.8 + 0.2 × velocity / 5000
// with base 0.9 for G1 and 1.1 for G7 (within the axes).
inline double bccr_factor(bool g7, double length_in, double velocity_fps) {
  const double base = g7 ? 1.1f : 0.9f;
  return base + 0.05 * (length_in - 0.2) / 2.8 + 0.2 * velocity_fps / 5000.0;
}

inline std::string bccr_fixture_bytes() {
  test_support::BccrFile file = test_support::two_point_bccr();
  test_support::fill_bccr(file, [](std::size_t drag, std::size_t, std::size_t, std::size_t length,
                                   std::size_t velocity) {
    return (drag == 0 ? 0.9f : 1.1f) + 0.05f * static_cast<float>(length) + 0.2f * static_cast<float>(velocity);
  });
  return test_support::bccr_bytes(file);
}

}  // namespace marvane::test_fixtures
