// Feeds arbitrary bytes to the drag-table readers: as a .npy file or, when
// the first byte is odd, as a CSV file, and as the text form of the
// built-in tables; whatever table comes back must answer lookups anywhere
// without reading outside itself.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/drag.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using marvane::fuzz::broken;
  namespace drag = marvane::drag;
  if (size == 0) return 0;
  // The same bytes as the text form carried in the program.
  const auto embedded = drag::parse_embedded_drag_table(marvane::fuzz::text_of(data, size), drag::G1_FALLBACK_POINTS);
  if (embedded.mach_values.empty() || embedded.mach_values.size() != embedded.cd_values.size()) {
    broken("an embedded table without points");
  }

  const auto& folder = marvane::fuzz::folder();
  const bool csv = (data[0] & 1) != 0;
  folder.remove(csv ? "g9.npy" : "g9.csv");
  folder.write(csv ? "g9.csv" : "g9.npy", marvane::fuzz::text_of(data + 1, size - 1));

  const marvane::DragTable table = drag::load_drag_table(folder.path(), "g9", drag::G8_BUILTIN_POINTS);
  if (table.mach_values.size() != table.cd_values.size()) broken("Mach and Cd columns of different lengths");

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (const double mach : {0.0, 0.5, 0.9, 1.0, 1.2, 3.0, 10.0, -1.0, 1e300, -kInf, kInf, kNaN}) {
    (void)table.interpolate(mach);
  }
  const std::size_t n = table.mach_values.size();
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const auto curve = drag::interval_curve(table.mach_values.data(), table.cd_values.data(), n, k);
    (void)drag::evaluate(curve, curve.mach0 + curve.width / 2);
    if (drag::interval_index(table.mach_values.data(), n, table.mach_values[k]) > n - 2) broken("interval out of range");
  }
  return 0;
}
