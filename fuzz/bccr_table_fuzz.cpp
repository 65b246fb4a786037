// Feeds arbitrary bytes to the BCCR correction-table reader as a file; a
// table it accepts must be whole and answer lookups anywhere.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/bc_table.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using marvane::fuzz::broken;
  // Each input is written under one file name in the fuzz folder, then read back through the file
  // loader.
  const auto path = marvane::fuzz::folder().write("table.bccr", marvane::fuzz::text_of(data, size));
  const auto table = marvane::BcCorrectionTable::load(path);
  if (!table.ok()) {
    // A refusal must still carry a message to show.
    if (table.error().display().empty()) broken("a refusal without a message");
    return 0;
  }
  const auto& t = *table;
  // An accepted table needs at least one drag type and exactly one value per cell of its five
  // dimensions.
  const std::size_t cells = t.num_drag_types * t.bcs.size() * t.weights.size() * t.lengths.size() * t.velocities.size();
  if (t.num_drag_types == 0 || cells == 0 || t.data.size() != cells) broken("a loaded table is not whole");
  (void)t.dimensions_str();

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Queries cover zeros, ±1e300 and NaN under G1, lower-case g7 and G8. Results are discarded, so
  // only a crash counts.
  const double queries[][4] = {
      {0.5, 168, 1.2, 2800}, {0.0, 0.0, 0.0, 0.0}, {-1e300, -1e300, -1e300, -1e300}, {1e300, 1e300, 1e300, 1e300},
      {kNaN, 168, 1.2, 2800}, {0.3, kNaN, kNaN, kNaN},
  };
  for (const auto& q : queries) {
    for (const char* model : {"G1", "g7", "G8"}) (void)t.lookup(model, q[0], q[1], q[2], q[3]);
  }
  return 0;
}
