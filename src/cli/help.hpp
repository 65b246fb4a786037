#pragma once

// Help pages, usage lines and the layout of usage errors, written from a
// prepared definition (cli::prepare).

#include <string>
#include <string_view>
#include <vector>

#include "cli/definition.hpp"
#include "cli/styled.hpp"

namespace marvane::cli {

/// Lines are wrapped to this many columns.
inline constexpr std::size_t kHelpWidth = 100;

/// "marvane zero [OPTIONS] --velocity <VELOCITY> ..." (without "Usage: ").
StyledText usage_text(const Command& cmd);

/// How an argument is named in a usage line or an error: "--output <OUTPUT>",
/// "-x <X>", "--full", "--twist-right [<TWIST_RIGHT>]", "<SHELL>".
std::string arg_usage(const Arg& arg);

/// True when --help says more than -h: some argument has per-value help.
bool has_long_help(const Command& cmd);

/// The help page of a prepared command; long_help is the --help form.
StyledText help_page(const Command& cmd, bool long_help);

/// The version line: "<name> <version>\n".
StyledText version_text(const Command& root);

/// Pieces of one usage error, laid out by format_error:
///   error: <message>
///   <context lines>
///
///     tip: <tip>            (each)
///
///   Usage: <usage of usage_cmd>   (when usage_cmd is set)
///
///   For more information, try '--help'.   (when help_hint)
struct ErrorReport {
  StyledText message;
  std::vector<StyledText> context;
  std::vector<StyledText> tips;
  const Command* usage_cmd = nullptr;
  bool help_hint = true;
};

StyledText format_error(const ErrorReport& report);

/// Display width of UTF-8 text: one column per code point.
std::size_t display_width(std::string_view text);

}  // namespace marvane::cli
