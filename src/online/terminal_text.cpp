/*
 * Copies UTF-8 text one character at a time, dropping bad bytes and control characters other than
 * line feed and tab; only kept characters count toward max_chars.
 */
#include "online/terminal_text.hpp"

#include "common/text.hpp"

namespace marvane {

std::string terminal_safe(std::string_view text, std::size_t max_chars) {
  std::string out;
  out.reserve(text.size());
  std::size_t kept = 0;
  std::size_t pos = 0;
  while (pos < text.size() && kept < max_chars) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, pos, cp);
    // A bad byte is skipped alone, and decoding resumes at the next byte.
    if (len == 0) {
      ++pos;
      continue;
    }
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (!control || cp == U'\n' || cp == U'\t') {
      out.append(text, pos, len);
      ++kept;
    }
    pos += len;
  }
  return out;
}

}  // namespace marvane
