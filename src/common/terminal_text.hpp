#pragma once

// Text from outside (a server's answer, a file the user was given), made
// safe to show on a terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace marvane {

/// Keeps at most `max_chars` characters of a UTF-8 text and removes every
/// control character (C0, DEL and C1) except line feed and tab, so that the
/// text cannot move the cursor, clear the screen or rewrite what the user
/// sees, and every bidirectional embedding, override, isolate and mark
/// (U+061C, U+200E, U+200F, U+202A–U+202E, U+2066–U+2069), so that it cannot
/// make itself or the rest of its line read in another order than it is
/// stored. Bytes that are not UTF-8 are removed as well.
std::string terminal_safe(std::string_view text, std::size_t max_chars = static_cast<std::size_t>(-1));

/// As terminal_safe, for a text shown within one line (a warning, a box
/// line): line feeds and tabs are removed too.
std::string terminal_safe_line(std::string_view text, std::size_t max_chars = static_cast<std::size_t>(-1));

}  // namespace marvane
