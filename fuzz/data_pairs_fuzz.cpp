// Feeds arbitrary bytes to the reader of measured "distance,value;…" data:
// whatever it accepts must be finite pairs that read back the same when
// written out again, and the pair nearest zero must be one of them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/inputs/data_pairs.hpp"
#include "common/number_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto pairs = marvane::parse_data_pairs(text);
  if (!pairs.ok()) return 0;
  if (pairs->empty()) std::abort();

  std::string written;
  for (const auto& [distance, value] : *pairs) {
    if (!std::isfinite(distance) || !std::isfinite(value)) std::abort();
    written += marvane::format_number(distance) + "," + marvane::format_number(value) + ";";
  }
  const auto again = marvane::parse_data_pairs(written);
  if (!again.ok() || *again != *pairs) std::abort();

  const auto nearest = marvane::nearest_zero_drop_point(*pairs);
  if (!nearest) std::abort();
  for (const auto& pair : *pairs) {
    if (std::abs(pair.second) < std::abs(nearest->second)) std::abort();
  }
  return 0;
}
