// Feeds arbitrary bytes to the reader of the truing service's answer, and to
// the filter that makes network text safe for the terminal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/terminal_text.hpp"
#include "common/text.hpp"
#include "online/true_velocity.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto response = marvane::read_true_velocity_response(text);
  if (!response.ok() && response.error().find(" at line ") == std::string::npos) std::abort();

  const std::string shown = marvane::terminal_safe(text, 2000);
  if (!marvane::is_valid_utf8(shown)) std::abort();
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) std::abort();
  }
  return 0;
}
