#pragma once

// Text received from the network, made safe to show on a terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace marvane {

/// Keeps at most `max_chars` characters of a UTF-8 text and removes every
/// control character (C0, DEL and C1) except line feed and tab, so that a
/// server cannot move the cursor, clear the screen or rewrite what the user
/// sees. Bytes that are not UTF-8 are removed as well.
std::string terminal_safe(std::string_view text, std::size_t max_chars = static_cast<std::size_t>(-1));

}  // namespace marvane
