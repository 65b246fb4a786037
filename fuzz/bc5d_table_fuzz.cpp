// Feeds arbitrary bytes to the BC5D correction-table reader as a file, both
// directly and through the folder's table manager; a table it accepts must
// be whole, and the manager's factors stay within 0.5..1.5.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/bc_table_5d.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using marvane::fuzz::broken;
  const auto& folder = marvane::fuzz::folder();
  const auto path = folder.write("bc5d_308.bin", marvane::fuzz::text_of(data, size));
  const auto table = marvane::Bc5dTable::load(path);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double queries[][4] = {
      {168, 0.5, 2800, 2000}, {0, 0, 0, 0}, {-1e300, -1e300, -1e300, -1e300}, {1e300, 1e300, 1e300, 1e300},
      {kNaN, 0.5, 2800, 2000}, {168, kNaN, kNaN, kNaN},
  };
  if (table.ok()) {
    const auto& t = *table;
    const std::size_t cells = t.num_drag_types * t.weights.size() * t.bcs.size() * t.muzzle_velocities.size() *
                              t.current_velocities.size();
    if (t.num_drag_types == 0 || cells == 0 || t.data.size() != cells) broken("a loaded table is not whole");
    (void)t.dimensions_str();
    for (const auto& q : queries) {
      for (const char* model : {"G1", "g7", "G8"}) (void)t.interpolate(model, q[0], q[1], q[2], q[3]);
    }
  }

  // The manager reads the same file by the caliber's name.
  marvane::Bc5dTableManager manager(folder.path());
  for (const auto& q : queries) {
    const auto factor = manager.lookup("G7", 0.308, q[0], q[1], q[2], q[3]);
    if (factor.ok() && !(*factor >= 0.5 && *factor <= 1.5)) broken("a managed factor outside 0.5..1.5");
    if (factor.ok() != table.ok()) broken("the manager and the reader disagree");
  }
  return 0;
}
