/*
 * Filters UTF-8 text for terminal display. filtered decodes one code point at a time, skips
 * invalid bytes singly, and drops C0, DEL and C1 controls and bidirectional format characters,
 * keeping line feed and tab only when keep_layout is set. It stops once max_chars characters are
 * kept. The two public functions differ only in keep_layout.
 */
#include "common/terminal_text.hpp"

#include "common/text.hpp"

namespace marvane {

namespace {

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// The characters that change the order in which a terminal shows text.
bool is_bidi_format(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

std::string filtered(std::string_view text, std::size_t max_chars, bool keep_layout) {
  std::string out;
  out.reserve(text.size());
  std::size_t kept = 0;
  std::size_t pos = 0;
  // max_chars counts kept code points, not bytes, and removed characters do not count: a limit of
  // 3 on "aé\x01b" keeps "aéb", which is 4 bytes.
  while (pos < text.size() && kept < max_chars) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, pos, cp);
    if (len == 0) {
      ++pos;
      continue;
    }
    const bool layout = cp == U'\n' || cp == U'\t';
    const bool removed = (is_control(cp) && !(keep_layout && layout)) || is_bidi_format(cp);
    if (!removed) {
      out.append(text, pos, len);
      ++kept;
    }
    pos += len;
  }
  return out;
}

}  // namespace

std::string terminal_safe(std::string_view text, std::size_t max_chars) { return filtered(text, max_chars, true); }

std::string terminal_safe_line(std::string_view text, std::size_t max_chars) {
  return filtered(text, max_chars, false);
}

}  // namespace marvane
