#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace marvane {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool is_valid_utf8(std::string_view bytes);

// Removes leading and trailing characters with the Unicode White_Space
// property (ASCII blanks, NBSP, the U+2000 spaces, line/paragraph
// separators, ideographic space, ...).
std::string_view trim_unicode(std::string_view text);

// The debugging form of a text: double-quoted, with \" \\ \n \r \t
// escaped, other control characters as \u{hex} and bytes that are not
// UTF-8 as \x{hex}.
std::string debug_quote(std::string_view text);

/// True for a character of the Unicode general categories Cc (the C0 and
/// C1 controls and DEL) and Cf (format characters: soft hyphen, zero-width
/// and bidirectional controls, byte order mark, tag characters, ...), as of
/// Unicode 15.
bool is_control_or_format(char32_t cp);

// ASCII lower-casing of a text (other bytes unchanged).
std::string ascii_lower(std::string_view text);

// ASCII upper-casing of a text (other bytes unchanged).
std::string ascii_upper(std::string_view text);

// Decodes one UTF-8 code point starting at pos; returns its length in bytes,
// or 0 when the bytes there are not well-formed UTF-8.
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& out);

/// The bytes as well-formed UTF-8: each maximal invalid subsequence is
/// replaced by one U+FFFD, so broken text stays readable and no reader of
/// the result runs past a sequence cut short.
std::string utf8_lossy(std::string_view bytes);

}  // namespace marvane
