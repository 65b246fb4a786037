// Feeds arbitrary bytes to the reader of the consent record; whatever it
// accepts must survive being written and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/tos_consent.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = marvane::read_tos_record(text);
  if (!record.ok()) return 0;
  const auto again = marvane::read_tos_record(marvane::tos_record_text(*record));
  if (!again.ok() || again->accepted != record->accepted || again->accepted_version != record->accepted_version ||
      again->accepted_at != record->accepted_at || again->terms_hash != record->terms_hash) {
    std::abort();
  }
  return 0;
}
