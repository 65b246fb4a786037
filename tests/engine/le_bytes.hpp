#pragma once

// Little-endian byte encoders for tests that lay out table files by hand,
// kept apart from the fixture writer so a mistake shared by the writer and
// the readers still shows.

#include <cstdint>
#include <cstring>
#include <string>

namespace marvane::test_bytes {

inline void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void put_f32(std::string& out, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  put_u32(out, bits);
}

}  // namespace marvane::test_bytes
