// make_bc_table: writes a small BC correction-table file for command-line
// tests.
//
//   make_bc_table bccr OUT G1 [G7] [--checksum=N]
//   make_bc_table bc5d OUT CALIBER G1 [G7] [--name=TEXT] [--checksum=N]
//
//   OUT      the file to write (replaced if present).
//   CALIBER  caliber in inches stored in a BC5D header (e.g. 0.308); the file
//            name is up to the caller (bc5d_308.bin for 0.308).
//   G1, G7   the correction factor of each drag model: either one number,
//            the same everywhere, or LOW:HIGH, varying linearly with velocity
//            from LOW at 0 ft/s to HIGH at 5000 ft/s (the BCCR velocity axis,
//            the BC5D current-velocity axis). G7 defaults to G1.
//   --name=TEXT      BC5D name field (at most 16 bytes; default "test").
//   --checksum=N     store N as the header checksum instead of the true CRC-32
//                    (0 switches the BCCR check off; any wrong value makes a
//                    file that the readers refuse).
//
// Grid: BC 0.05 and 1.5; weight 20 and 800 gr; BCCR length 0.2 and 3.0 in;
// BC5D muzzle velocity 500 and 5000 ft/s; velocity 0 and 5000 ft/s. With
// two values per axis the interpolated factor is exactly linear in velocity
// and constant along every other axis.
//
// Exit status 0 on success, 2 on bad arguments, 1 when the file cannot be
// written.

#include "common/number_text.hpp"
#include "support/bc_table_writer.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using marvane::parse_number_strict;
using marvane::parse_unsigned_strict;

struct Factor {
  float low = 1.0f;   // at 0 ft/s
  float high = 1.0f;  // at 5000 ft/s
};

std::optional<Factor> parse_factor(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    const auto value = parse_number_strict(text);
    if (!value) return std::nullopt;
    return Factor{static_cast<float>(*value), static_cast<float>(*value)};
  }
  const auto low = parse_number_strict(text.substr(0, colon));
  const auto high = parse_number_strict(text.substr(colon + 1));
  if (!low || !high) return std::nullopt;
  return Factor{static_cast<float>(*low), static_cast<float>(*high)};
}

int usage() {
  std::fputs(
      "usage: make_bc_table bccr OUT G1 [G7] [--checksum=N]\n"
      "       make_bc_table bc5d OUT CALIBER G1 [G7] [--name=TEXT] [--checksum=N]\n"
      "G1/G7: FACTOR or LOW:HIGH (linear from 0 to 5000 ft/s)\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  namespace ts = marvane::test_support;

  std::vector<std::string> positional;
  std::optional<std::uint32_t> checksum;
  std::string name = "test";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--checksum=")) {
      const auto value = parse_unsigned_strict(arg.substr(11));
      if (!value || *value > 0xFFFFFFFFull) return usage();
      checksum = static_cast<std::uint32_t>(*value);
    } else if (arg.starts_with("--name=")) {
      name = std::string(arg.substr(7));
      if (name.size() > 16) return usage();
    } else {
      positional.emplace_back(arg);
    }
  }
  if (positional.size() < 3) return usage();

  const std::string& format = positional[0];
  const std::string& out = positional[1];
  std::size_t next = 2;
  float caliber = 0.0f;
  if (format == "bc5d") {
    const auto value = parse_number_strict(positional[next++]);
    if (!value) return usage();
    caliber = static_cast<float>(*value);
  } else if (format != "bccr") {
    return usage();
  }
  if (positional.size() < next + 1 || positional.size() > next + 2) return usage();
  const auto g1 = parse_factor(positional[next]);
  const auto g7 = positional.size() == next + 2 ? parse_factor(positional[next + 1]) : g1;
  if (!g1 || !g7) return usage();
  const Factor factors[2] = {*g1, *g7};

  // Two-value velocity axis: index 0 is 0 ft/s, index 1 is 5000 ft/s.
  auto value_at = [&](std::size_t drag, std::size_t velocity_index) {
    return velocity_index == 0 ? factors[drag].low : factors[drag].high;
  };

  std::string bytes;
  if (format == "bccr") {
    ts::BccrFile file = ts::two_point_bccr();
    ts::fill_bccr(file, [&](std::size_t d, std::size_t, std::size_t, std::size_t, std::size_t v) {
      return value_at(d, v);
    });
    file.checksum = checksum;
    bytes = ts::bccr_bytes(file);
  } else {
    ts::Bc5dFile file = ts::two_point_bc5d(caliber, name);
    ts::fill_bc5d(file, [&](std::size_t d, std::size_t, std::size_t, std::size_t, std::size_t c) {
      return value_at(d, c);
    });
    file.checksum = checksum;
    bytes = ts::bc5d_bytes(file);
  }

  if (!ts::write_bytes(out, bytes)) {
    std::fprintf(stderr, "make_bc_table: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
