#pragma once

// The two Liberation Sans TrueType files carried inside the executable as the
// dope card's fallback fonts. The definitions are generated at build time
// from the fonts-liberation files (cmake/EmbedFonts.cmake).

#include <cstddef>

namespace marvane::builtin_fonts {

extern const unsigned char kLiberationSansRegular[];
extern const std::size_t kLiberationSansRegularSize;

extern const unsigned char kLiberationSansBold[];
extern const std::size_t kLiberationSansBoldSize;

}  // namespace marvane::builtin_fonts
