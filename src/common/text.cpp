/*
 * UTF-8 helpers built around decode_utf8, which validates one code point at a time and is what
 * validation, trimming and debug quoting walk text with. utf8_lossy instead checks bytes itself,
 * so that it can replace each maximal invalid subsequence with a single U+FFFD. The case helpers
 * touch only ASCII letters.
 */
#include "common/text.hpp"

#include <cstdio>

namespace marvane {

std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& out) {
  const std::size_t n = text.size();
  if (pos >= n) return 0;
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // The lead byte fixes the length and the smallest code point that length may encode; C0 80
  // decodes to 0, which is below min 0x80, so this overlong form is refused.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is refused instead of being read past the end.
  if (pos + len > n) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlongs, values above U+10FFFF (such as those from F5–F7 leads), and surrogates; ED
  // A0 80 would give D800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  out = cp;
  return len;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(bytes, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

namespace {

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
         cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

bool is_control_or_format(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;  // Cc
  // Cf, as ranges of code points in ascending order.
  static constexpr char32_t kFormat[][2] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
      {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  for (const auto& range : kFormat) {
    // The ranges are sorted, so the first range starting above cp ends the search; 0x0601 passes
    // {0x00AD,0x00AD}, then falls inside {0x0600,0x0605} and returns true.
    if (cp < range[0]) return false;
    if (cp <= range[1]) return true;
  }
  return false;
}

std::string_view trim_unicode(std::string_view text) {
  // Leading side: decode forwards.
  std::size_t start = 0;
  while (start < text.size()) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, start, cp);
    if (len == 0 || !is_white_space(cp)) break;
    start += len;
  }
  // Trailing side: step back to the start of each code point.
  std::size_t end = text.size();
  while (end > start) {
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, begin, cp);
    // Trimming stops when the bytes before end are not exactly one complete code point, so a stray
    // continuation byte is never cut into.
    if (len == 0 || begin + len != end || !is_white_space(cp)) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  char hex[16];
  while (pos < text.size()) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, pos, cp);
    // A byte that starts no valid sequence is written alone as \x with two lower-case hex digits,
    // and decoding resumes at the next byte.
    if (len == 0) {
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[pos]));
      out += hex;
      ++pos;
      continue;
    }
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
          std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(cp));
          out += hex;
        } else {
          out.append(text.substr(pos, len));
        }
    }
    pos += len;
  }
  out += '"';
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  std::size_t pos = 0;
  while (pos < n) {
    const auto b0 = static_cast<unsigned char>(bytes[pos]);
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(b0));
      ++pos;
      continue;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0, C1 and F5–FF keep need 0 and give one replacement each. E0, ED, F0 and F4 narrow the
    // second byte's range to shut out overlongs, surrogates and values above U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 3;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 4;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    }
    if (need == 0) {
      out += kReplacement;
      ++pos;
      continue;
    }
    // Count the bytes that continue a well-formed prefix.
    std::size_t len = 1;
    // Extends the prefix only while each byte keeps it valid. For E2 82 41 the loop stops at 41
    // with len 2, so E2 82 becomes one U+FFFD and 41 is then read as ASCII.
    while (len < need && pos + len < n) {
      const auto b = static_cast<unsigned char>(bytes[pos + len]);
      const unsigned char min = len == 1 ? lo : 0x80;
      const unsigned char max = len == 1 ? hi : 0xBF;
      if (b < min || b > max) break;
      ++len;
    }
    if (len == need) {
      out.append(bytes.substr(pos, len));
    } else {
      out += kReplacement;
    }
    pos += len;
  }
  return out;
}

}  // namespace marvane
