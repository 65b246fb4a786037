#pragma once

#include <cstddef>
#include <string_view>

namespace marvane {

// Edit distance between two UTF-8 texts counted in characters (Unicode
// scalar values): each insertion, deletion or substitution costs 1. A byte
// that is not part of well-formed UTF-8 counts as one character of its own.
std::size_t levenshtein(std::string_view a, std::string_view b);

// The distance when it is at most `limit`, else limit + 1: only the band of
// the table within `limit` of its diagonal is worked out, and the work stops
// once no cell of a row is within the limit.
std::size_t levenshtein_at_most(std::string_view a, std::string_view b, std::size_t limit);

// The length of a text as levenshtein counts it (scalar values, and each
// stray byte as one). The distance of two texts is at least the difference
// of their lengths, which rules most pairs out without comparing them.
std::size_t levenshtein_length(std::string_view text);

}  // namespace marvane
