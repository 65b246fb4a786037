// Feeds arbitrary bytes to the reader of the remote trajectory answer, and
// whatever it accepts to every display of it: the box with its point table,
// the CSV, the JSON and the comparison box must neither fail nor let a
// control character or a bidirectional formatting character through (the
// line feeds that end lines and those kept inside a quoted CSV cell aside).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/report/remote_trajectory_report.hpp"
#include "common/text.hpp"
#include "online/trajectory_response.hpp"

namespace {

bool has_control(std::string_view text, bool allow_tab) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    const std::size_t len = marvane::decode_utf8(text, pos, cp);
    if (len == 0) return true;  // not UTF-8 either
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    const bool bidi = cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
                      (cp >= 0x2066 && cp <= 0x2069);
    if (bidi || (control && cp != U'\n' && !(allow_tab && cp == U'\t'))) return true;
    pos += len;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto response = marvane::read_trajectory_response(text);
  if (!response.ok()) {
    const std::string& error = response.error();
    if (error != "Missing trajectory array" && error.rfind("JSON parse error: ", 0) != 0) std::abort();
    return 0;
  }

  for (const auto units : {marvane::UnitSystem::Imperial, marvane::UnitSystem::Metric}) {
    const std::string box = marvane::format_remote_trajectory_table(*response, units, true);
    const std::string compared = marvane::format_trajectory_comparison(*response, nullptr, units);
    const std::string csv = marvane::format_remote_trajectory_csv(*response, units, false);
    // Box lines are whole lines: no tab, no other control character.
    if (has_control(box, false) || has_control(compared, false) || has_control(csv, true)) std::abort();
  }
  // Every text the JSON report holds came through the reader as UTF-8, so
  // the strict writer cannot fail.
  const std::string json = marvane::remote_trajectory_json(*response, true)
                               .dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
  if (!marvane::is_valid_utf8(json)) std::abort();
  return 0;
}
