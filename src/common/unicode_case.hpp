#pragma once

#include <string>
#include <string_view>

namespace marvane {

// Full Unicode upper-casing of a UTF-8 text: each character takes its
// upper-case form, including the mappings that expand one character into
// several (ß → SS, ﬁ → FI, ...). Bytes that are not UTF-8 are kept as they are.
std::string unicode_upper(std::string_view text);

}  // namespace marvane
