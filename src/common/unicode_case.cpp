#include "common/unicode_case.hpp"

#include <locale.h>
#include <wctype.h>

#include <string_view>

#include "common/text.hpp"

namespace marvane {

namespace {

// The C library knows the one-to-one upper-case mappings of the whole of
// Unicode under a UTF-8 locale; the locale object is opened once and never
// installed globally.
locale_t utf8_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) {
      l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    }
    return l;
  }();
  return loc;
}

// Unconditional upper-case mappings that turn one character into several
// (Unicode SpecialCasing), which a one-to-one mapping cannot express.
struct Expansion {
  char32_t from;
  const char* to;  // UTF-8
};

constexpr Expansion kExpansions[] = {
    {U'\u00DF', "SS"},                   // ß
    {U'\u0149', "\u02BCN"},              // ŉ
    {U'\u01F0', "J\u030C"},              // ǰ
    {U'\u0390', "\u0399\u0308\u0301"},   // ΐ
    {U'\u03B0', "\u03A5\u0308\u0301"},   // ΰ
    {U'\u0587', "\u0535\u0552"},         // և
    {U'\u1E96', "H\u0331"},              // ẖ
    {U'\u1E97', "T\u0308"},              // ẗ
    {U'\u1E98', "W\u030A"},              // ẘ
    {U'\u1E99', "Y\u030A"},              // ẙ
    {U'\u1E9A', "A\u02BE"},              // ẚ
    {U'\uFB00', "FF"},                   // ﬀ
    {U'\uFB01', "FI"},                   // ﬁ
    {U'\uFB02', "FL"},                   // ﬂ
    {U'\uFB03', "FFI"},                  // ﬃ
    {U'\uFB04', "FFL"},                  // ﬄ
    {U'\uFB05', "ST"},                   // ﬅ
    {U'\uFB06', "ST"},                   // ﬆ
    {U'\uFB13', "\u0544\u0546"},         // ﬓ
    {U'\uFB14', "\u0544\u0535"},         // ﬔ
    {U'\uFB15', "\u0544\u053B"},         // ﬕ
    {U'\uFB16', "\u054E\u0546"},         // ﬖ
    {U'\uFB17', "\u0544\u053D"},         // ﬗ
};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

char32_t upper_one(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 0x20 : c;
  const locale_t loc = utf8_locale();
  if (loc == static_cast<locale_t>(nullptr)) return c;
  const wint_t up = towupper_l(static_cast<wint_t>(c), loc);
  return static_cast<char32_t>(up);
}

}  // namespace

std::string unicode_upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = 0;
    const std::size_t len = decode_utf8(text, pos, c);
    if (len == 0) {
      out.push_back(text[pos]);
      ++pos;
      continue;
    }
    pos += len;
    bool expanded = false;
    for (const auto& e : kExpansions) {
      if (e.from == c) {
        out += e.to;
        expanded = true;
        break;
      }
    }
    if (!expanded) append_utf8(out, upper_one(c));
  }
  return out;
}

}  // namespace marvane
