// Feeds arbitrary bytes to the reader of the table server's manifest. What
// it accepts must name only plain file names; what it refuses must say so in
// one line of printable text (the second line of a caliber list aside).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "online/bc_table_download.hpp"

namespace {

bool printable_line(std::string_view text) {
  if (!marvane::is_valid_utf8(text)) return false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = marvane::read_bc5d_manifest(text);
  if (!manifest.ok()) {
    const std::string message = manifest.error().message();
    if (!message.starts_with("Manifest parse error: ") || !printable_line(message)) std::abort();
    return 0;
  }
  for (const auto& [key, entry] : manifest->tables) {
    if (!marvane::is_plain_file_name(entry.file)) std::abort();
    if (entry.file.find('/') != std::string::npos || entry.file == ".." || entry.file.empty()) std::abort();
  }
  return 0;
}
