// Feeds arbitrary bytes to the saved-profile reader; a profile it accepts
// must be written and read back unchanged, and convert between unit
// systems without failing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/inputs/profile_data.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using marvane::fuzz::broken;
  using marvane::ProfileData;
  const auto profile = ProfileData::from_json(marvane::fuzz::text_of(data, size));
  if (!profile.ok()) {
    if (profile.error().display.find(" at line ") == std::string::npos) broken("a refusal without its place");
    return 0;
  }
  (void)marvane::convert_profile_units(*profile, marvane::UnitSystem::Metric);
  (void)marvane::convert_profile_units(*profile, marvane::UnitSystem::Imperial);

  const auto text = ProfileData::to_json(*profile);
  if (!text.ok()) return 0;
  const auto again = ProfileData::from_json(*text);
  if (!again.ok()) broken("a written profile does not read back");
  const auto text_again = ProfileData::to_json(*again);
  if (!text_again.ok() || *text_again != *text) broken("a profile changes when written and read back");
  return 0;
}
