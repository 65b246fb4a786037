#pragma once

// Text with style marks, written plain or with ANSI colours, and the
// decision whether a stream gets colours.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvane::cli {

enum class Style {
  Plain,
  Header,       // section headings and "Usage:"
  Literal,      ///< option and command names
  Placeholder,  ///< value names
  Error,        // "error:"
  Valid,        ///< suggestions, tips
  Invalid,      ///< the offending word
};

struct Span {
  Style style = Style::Plain;
  std::string text;
};

struct StyledText {
  std::vector<Span> spans;

  StyledText& add(std::string_view text, Style style = Style::Plain);
  StyledText& append(const StyledText& other);
  /// The text without any style.
  std::string plain() const;
};

/// The text with ANSI escapes for the styles when `colour` is set, plain otherwise.
std::string render(const StyledText& text, bool colour);

enum class OutStream { Stdout, Stderr };

/// Looks up an environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

/// Whether a stream gets colours: never with a non-empty NO_COLOR; always
/// with CLICOLOR_FORCE set to anything but "0"; never with CLICOLOR=0;
/// otherwise only on a terminal whose TERM is not "dumb".
bool decide_colour(bool is_terminal, const EnvLookup& env);

/// decide_colour for standard output or standard error of this process.
bool stream_wants_colour(OutStream stream);

}  // namespace marvane::cli
