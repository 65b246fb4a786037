// Feeds arbitrary bytes to the command line: split at NUL bytes into the
// arguments after the program name, parsed against the marvane definition
// and decoded. Every command line either decodes or ends with a report and
// status 0 (help, version) or 2 (usage).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/marvane_cli.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using marvane::fuzz::broken;
  const std::string_view input = marvane::fuzz::text_of(data, size);
  std::vector<std::string> argv = {"marvane"};
  std::size_t start = 0;
  while (start < input.size()) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    argv.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  const auto parsed = marvane::parse_cli(argv);
  if (!parsed.ok()) {
    const auto& outcome = parsed.error();
    if (outcome.exit_status != 0 && outcome.exit_status != 2) broken("an exit status other than 0 or 2");
    if (outcome.text.plain().empty()) broken("an empty report");
    (void)marvane::cli::render_outcome(outcome, true);
  }
  return 0;
}
