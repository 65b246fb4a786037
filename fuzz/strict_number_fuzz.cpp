// Feeds arbitrary bytes to the strict number readers; a number they accept
// must read back the same from its own shortest text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/number_text.hpp"
#include "fuzz_files.hpp"

// Each reader is tried on the same text independently, and only text a reader accepts is checked
// further.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvane;
  using fuzz::broken;
  const std::string_view text = fuzz::text_of(data, size);

  if (const auto value = parse_number_strict(text)) {
    const std::string shown = format_number(*value);
    const auto again = parse_number_strict(shown);
    if (!again) broken("a number's text does not read");
    // NaN never equals itself, so for NaN only its NaN-ness is checked. Any other value must match
    // in both value and sign, which is what tells -0 from 0, since they compare equal.
    if (std::isnan(*value) ? !std::isnan(*again) : *again != *value || std::signbit(*again) != std::signbit(*value)) {
      broken("a number's text reads as another number");
    }
    (void)format_fixed(*value, static_cast<int>(size % 20));
  }
  if (const auto value = parse_unsigned_strict(text)) {
    // The comparison is between optionals, so a refused read-back, which is empty, also counts as
    // a mismatch.
    if (parse_unsigned_strict(std::to_string(*value)) != value) broken("an unsigned number does not read back");
  }
  if (const auto value = parse_signed_strict(text)) {
    if (parse_signed_strict(std::to_string(*value)) != value) broken("a signed number does not read back");
  }
  return 0;
}
