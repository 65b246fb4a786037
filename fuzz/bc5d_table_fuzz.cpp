// Feeds arbitrary bytes to the BC5D correction-table reader as a file, both
// directly and through the folder's table manager; a table it accepts must
// be whole, its name must come out of the one-line terminal filter as plain
// characters, and the manager's factors stay within 0.5..1.5.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "common/terminal_text.hpp"
#include "common/text.hpp"
#include "engine/bc_table_5d.hpp"
#include "fuzz_files.hpp"

namespace {

// Whether a shown name could still move the cursor, break its line or turn
// the reading direction: any control character, line feed and tab included,
// any bidirectional formatting character, or bytes that are not UTF-8.
bool unsafe_on_one_line(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    const std::size_t len = marvane::decode_utf8(text, pos, cp);
    if (len == 0) return true;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
        (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) {
      return true;
    }
    pos += len;
  }
  return false;
}

}  // namespace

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
    if (unsafe_on_one_line(marvane::terminal_safe_line(t.api_version))) broken("a shown name is not plain text");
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
