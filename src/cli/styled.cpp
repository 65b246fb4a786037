/*
 * StyledText collects text as spans, each carrying one Style, and merges consecutive text of the
 * same style into one span. render turns those spans into a single string, wrapping each styled
 * span in its start escape and a reset when colour is on. decide_colour weighs environment
 * variables against whether the stream is a terminal, in a fixed order of precedence.
 * stream_wants_colour supplies it with the real isatty answer and a getenv-based lookup.
 */
#include "cli/styled.hpp"

#include <unistd.h>

#include <cstdlib>

namespace marvane::cli {

StyledText& StyledText::add(std::string_view text, Style style) {
  // Empty text creates no span, so add never leaves an empty span behind.
  if (text.empty()) return *this;
  // Same style as the last span extends it: add("a", Literal) then add("b", Literal) gives one
  // span "ab".
  if (!spans.empty() && spans.back().style == style) {
    spans.back().text.append(text);
  } else {
    spans.push_back({style, std::string(text)});
  }
  return *this;
}

StyledText& StyledText::append(const StyledText& other) {
  // Going through add lets the first span of other merge into this text's last span when their
  // styles match.
  for (const auto& s : other.spans) add(s.text, s.style);
  return *this;
}

std::string StyledText::plain() const {
  std::string out;
  for (const auto& s : spans) out += s.text;
  return out;
}

namespace {

const char* style_start(Style style) {
  switch (style) {
    case Style::Plain:
    case Style::Placeholder:
      return "";
    case Style::Header:
      return "\x1b[1m\x1b[4m";
    case Style::Literal:
      return "\x1b[1m";
    case Style::Error:
      return "\x1b[1m\x1b[31m";
    case Style::Valid:
      return "\x1b[32m";
    case Style::Invalid:
      return "\x1b[33m";
  }
  // Reached only for a value outside the listed enumerators; such a value gets no escape.
  return "";
}

}  // namespace

std::string render(const StyledText& text, bool colour) {
  std::string out;
  for (const auto& s : text.spans) {
    const char* start = colour ? style_start(s.style) : "";
    // An empty start means no escape and no reset, so output without colour equals plain().
    if (*start == '\0') {
      out += s.text;
    } else {
      out += start;
      out += s.text;
      // The reset closes every styled span, so a style never carries over into the next span.
      out += "\x1b[0m";
    }
  }
  return out;
}

bool decide_colour(bool is_terminal, const EnvLookup& env) {
  // NO_COLOR is checked first and outranks CLICOLOR_FORCE; an empty NO_COLOR is ignored, so
  // NO_COLOR="" with CLICOLOR_FORCE=1 yields true.
  const auto no_color = env("NO_COLOR");
  if (no_color && !no_color->empty()) return false;
  const auto force = env("CLICOLOR_FORCE");
  if (force && !force->empty() && *force != "0") return true;
  const auto clicolor = env("CLICOLOR");
  if (clicolor && *clicolor == "0") return false;
  // Forcing, checked above, applies even when the stream is not a terminal.
  if (!is_terminal) return false;
  const auto term = env("TERM");
  if (term && *term == "dumb") return false;
  return true;
}

bool stream_wants_colour(OutStream stream) {
  const int fd = stream == OutStream::Stdout ? STDOUT_FILENO : STDERR_FILENO;
  // isatty returns 1 for a terminal and 0 otherwise.
  return decide_colour(isatty(fd) == 1, [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  });
}

}  // namespace marvane::cli
