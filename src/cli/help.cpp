/*
 * Lays out help pages, usage lines and error reports as styled text from a prepared Command.
 * help_page writes the about text, the usage line from usage_text, a Commands section, then
 * Arguments and Options sections. Each section uses either the two-column short layout of
 * write_rows_short or, for --help when has_long_help finds per-value help, one block per argument
 * from write_arg_long. All text is wrapped to kHelpWidth by a greedy wrap that measures width with
 * display_width. format_error stacks an ErrorReport's pieces in a fixed order.
 */
#include "cli/help.hpp"

#include <algorithm>

#include "common/text.hpp"

namespace marvane::cli {

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point counts
// once: the two bytes of "é" give 1, and a wide character also counts as 1.
std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++width;
  }
  return width;
}

namespace {

// Greedy word wrap of one paragraph: the first line has `first` columns
// available, every further line starts with `indent` spaces.
std::string wrap(std::string_view text, std::size_t first, std::size_t indent, std::size_t width) {
  // The caller has already placed the cursor where the first line begins; wrap only emits the
  // newline and indent of later lines. Example: wrap("aa bb cc", 5, 2, 7) puts "aa bb" (5 columns)
  // on the first line, and "cc" would need 8, so the output is "aa bb\n  cc".
  std::string out;
  std::size_t available = first;
  std::size_t used = 0;
  bool line_start = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // An explicit newline in the text starts a fresh indented line with the full budget; the
    // budget never drops below 1 even when indent reaches width.
    if (text[pos] == '\n') {
      out += '\n';
      out.append(indent, ' ');
      available = width > indent ? width - indent : 1;
      used = 0;
      line_start = true;
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    const std::string_view word = text.substr(pos, end - pos);
    const std::size_t w = display_width(word);
    // A word moves down only when the line already holds something, so a word wider than the whole
    // line sits alone and overflows instead of looping forever.
    if (!line_start && used + 1 + w > available) {
      out += '\n';
      out.append(indent, ' ');
      available = width > indent ? width - indent : 1;
      used = 0;
      line_start = true;
    }
    if (!line_start) {
      out += ' ';
      ++used;
    }
    out.append(word);
    used += w;
    line_start = false;
    pos = end;
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  return out;
}

// An empty default or one with a space or tab is shown in double quotes so it reads as one value:
// "a b" shows as "\"a b\"", and "" as "\"\"".
std::string quote_default(const std::string& text) {
  if (text.empty() || text.find_first_of(" \t") != std::string::npos) return "\"" + text + "\"";
  return text;
}

std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

// Only a visible possible value with its own help counts; this is what switches an argument, and
// through has_long_help the whole page, to the long layout.
bool has_value_help(const Arg& a) {
  for (const auto& pv : a.shown_possible_values()) {
    if (!pv.hidden && !pv.help.empty()) return true;
  }
  return false;
}

// The "-v, --velocity <VELOCITY>" column of an option or "<NAME>" of a positional.
StyledText arg_column(const Arg& a) {
  StyledText t;
  if (a.is_positional()) {
    const std::string name = a.shown_value_name();
    t.add(a.required ? "<" + name + ">" : "[" + name + "]", Style::Placeholder);
    if (a.repeatable) t.add("...", Style::Placeholder);
    return t;
  }
  // Without a short name, four spaces take the place of "-x, " so long names line up: "    --full"
  // under "-u, --units".
  if (a.short_name != 0) {
    t.add(std::string("-") + a.short_name, Style::Literal);
    if (!a.long_name.empty()) t.add(", ");
  } else {
    t.add("    ");
  }
  if (!a.long_name.empty()) t.add("--" + a.long_name, Style::Literal);
  if (a.takes_value()) {
    const std::string name = a.shown_value_name();
    t.add(" ");
    // An argument with default_missing_value may be given without a value, so its placeholder is
    // bracketed: "--name [<NAME>]".
    t.add(a.optional_value() ? "[<" + name + ">]" : "<" + name + ">", Style::Placeholder);
  }
  return t;
}

std::string help_of(const Arg& a, const Command& cmd, bool long_help) {
  // The parser-added help flag gets a text that mentions the other form only when -h and --help
  // print different pages for this command.
  if (a.action == ArgAction::Help && a.id == "help") {
    if (long_help) return has_long_help(cmd) ? "Print help (see a summary with '-h')" : "Print help";
    return has_long_help(cmd) ? "Print help (see more with '--help')" : "Print help";
  }
  return a.help;
}

// " [default: x] [possible values: a, b]" in short help.
std::string values_inline(const Arg& a) {
  std::string out;
  // Flags never show a default, since their false is implicit.
  if (a.default_value && !a.is_flag) out += " [default: " + quote_default(*a.default_value) + "]";
  const auto names = a.shown_value_names();
  if (!names.empty()) out += " [possible values: " + join(names, ", ") + "]";
  return out;
}

void add_section_header(StyledText& out, std::string_view title) {
  out.add(title, Style::Header);
  out.add("\n");
}

struct Row {
  StyledText entry;
  std::string help;
};

// Short layout: entry column, then the help text wrapped beside it; an entry
// too wide for the column puts its help on the next line.
void write_rows_short(StyledText& out, const std::vector<Row>& rows) {
  // Only entries of at most 40 columns set the help column, so one very long entry does not push
  // every row's help to the right.
  std::size_t longest = 0;
  for (const auto& r : rows) {
    const std::size_t w = display_width(r.entry.plain());
    if (w <= 40) longest = std::max(longest, w);
  }
  // Two columns of indent, the widest entry, two of gap: a widest entry of 20 puts help at column
  // 24.
  const std::size_t col = 2 + longest + 2;
  for (const auto& r : rows) {
    const std::size_t w = display_width(r.entry.plain());
    out.add("  ");
    out.append(r.entry);
    if (r.help.empty()) {
      out.add("\n");
      continue;
    }
    // An entry over 40 columns gets its help on the next line, indented to the same column as the
    // other rows.
    if (w <= 40) {
      out.add(std::string(col - 2 - w, ' '));
    } else {
      out.add("\n");
      out.add(std::string(col, ' '));
    }
    // The first line of help has only kHelpWidth - col columns left, because the entry and its
    // padding already fill col.
    out.add(wrap(r.help, kHelpWidth - col, col, kHelpWidth));
    out.add("\n");
  }
}

// Long-form help paragraphs under an entry start this many columns in.
constexpr std::size_t kLongIndent = 10;

// The entry stands on its own line; below it come the help, then either the possible-values block
// or the default and possible-values line, each indented by kLongIndent and separated by blank
// lines.
void write_arg_long(StyledText& out, const Arg& a, const Command& cmd) {
  const std::string indent(kLongIndent, ' ');
  out.add("  ");
  out.append(arg_column(a));
  out.add("\n");
  std::vector<std::string> paragraphs;
  const std::string help = help_of(a, cmd, true);
  if (!help.empty()) paragraphs.push_back(wrap(help, kHelpWidth - kLongIndent, kLongIndent, kHelpWidth));
  if (has_value_help(a)) {
    // The widest visible value name, so the help of every value starts in one column.
    std::size_t name_w = 0;
    for (const auto& pv : a.shown_possible_values()) {
      if (!pv.hidden) name_w = std::max(name_w, display_width(pv.name));
    }
    std::string block = "Possible values:";
    for (const auto& pv : a.shown_possible_values()) {
      if (pv.hidden) continue;
      block += "\n" + indent + "- " + pv.name;
      if (!pv.help.empty()) {
        block += ':';
        block.append(name_w - display_width(pv.name) + 1, ' ');
        // The help starts after the indent, "- ", the padded name and ": ", so with name_w 6 it
        // begins at column 20 and continuation lines hang there too.
        const std::size_t hang = kLongIndent + 2 + name_w + 2;
        block += wrap(pv.help, kHelpWidth - hang, hang, kHelpWidth);
      }
    }
    paragraphs.push_back(block);
    // With per-value help the default is its own paragraph after the block; without it, default
    // and possible values share one paragraph on two lines.
    if (a.default_value && !a.is_flag) paragraphs.push_back("[default: " + quote_default(*a.default_value) + "]");
  } else {
    std::string vals;
    if (a.default_value && !a.is_flag) vals = "[default: " + quote_default(*a.default_value) + "]";
    const auto names = a.shown_value_names();
    if (!names.empty()) {
      if (!vals.empty()) vals += "\n" + indent;
      vals += "[possible values: " + join(names, ", ") + "]";
    }
    if (!vals.empty()) paragraphs.push_back(vals);
  }
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i) out.add("\n\n");
    out.add(indent);
    out.add(paragraphs[i]);
  }
  out.add("\n");
}

}  // namespace

// Prefers the long name; the short name is used only when there is no long one. Positionals always
// get angle brackets here, unlike usage_text, which brackets optional ones with [].
std::string arg_usage(const Arg& a) {
  const std::string name = a.shown_value_name();
  if (a.is_positional()) return a.repeatable ? "<" + name + ">..." : "<" + name + ">";
  std::string out = !a.long_name.empty() ? "--" + a.long_name : std::string("-") + a.short_name;
  if (a.takes_value()) out += a.optional_value() ? " [<" + name + ">]" : " <" + name + ">";
  return out;
}

// "[OPTIONS]" stands for all optional named arguments; required named ones follow by arg_usage in
// definition order, then every positional, then the subcommand placeholder.
StyledText usage_text(const Command& cmd) {
  StyledText t;
  t.add(cmd.bin_name.empty() ? cmd.name : cmd.bin_name, Style::Literal);
  bool any_optional = false;
  for (const auto& a : cmd.args) {
    if (!a.is_positional() && !a.required) any_optional = true;
  }
  if (any_optional) t.add(" [OPTIONS]");
  for (const auto& a : cmd.args) {
    if (a.is_positional() || !a.required) continue;
    t.add(" ");
    t.add(arg_usage(a));
  }
  for (const auto& a : cmd.args) {
    if (!a.is_positional()) continue;
    const std::string name = a.shown_value_name();
    t.add(" ");
    t.add(a.required ? "<" + name + ">" : "[" + name + "]");
    if (a.repeatable) t.add("...");
  }
  // Angle brackets when a subcommand must be chosen, square brackets when it may be left out.
  if (!cmd.subcommands.empty()) t.add(cmd.subcommand_required ? " <COMMAND>" : " [COMMAND]");
  return t;
}

bool has_long_help(const Command& cmd) {
  for (const auto& a : cmd.args) {
    if (has_value_help(a)) return true;
  }
  return false;
}

StyledText help_page(const Command& cmd, bool long_help) {
  // When no argument has per-value help, --help prints the same page as -h.
  long_help = long_help && has_long_help(cmd);
  StyledText out;
  if (!cmd.about.empty()) {
    out.add(wrap(cmd.about, kHelpWidth, 0, kHelpWidth));
    out.add("\n\n");
  }
  out.add("Usage:", Style::Header);
  out.add(" ");
  out.append(usage_text(cmd));
  out.add("\n");

  std::vector<Row> commands;
  for (const auto& sub : cmd.subcommands) {
    StyledText entry;
    entry.add(sub.name, Style::Literal);
    // A subcommand row shows only its about text.
    commands.push_back({entry, sub.about});
  }
  if (!commands.empty()) {
    out.add("\n");
    add_section_header(out, "Commands:");
    write_rows_short(out, commands);
  }

  std::vector<const Arg*> positionals;
  std::vector<const Arg*> options;
  for (const auto& a : cmd.args) {
    (a.is_positional() ? positionals : options).push_back(&a);
  }
  // A section with no arguments is left out, header and blank line included.
  auto write_section = [&](std::string_view title, const std::vector<const Arg*>& args) {
    if (args.empty()) return;
    out.add("\n");
    add_section_header(out, title);
    if (long_help) {
      for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out.add("\n");
        write_arg_long(out, *args[i], cmd);
      }
    } else {
      std::vector<Row> rows;
      // Short rows append the default and possible values to the help text so they wrap with it.
      for (const Arg* a : args) rows.push_back({arg_column(*a), help_of(*a, cmd, false) + values_inline(*a)});
      write_rows_short(out, rows);
    }
  };
  write_section("Arguments:", positionals);
  write_section("Options:", options);
  return out;
}

StyledText version_text(const Command& root) {
  StyledText t;
  // Callers pass the root, since only it carries a non-empty version.
  t.add(root.name + " " + root.version + "\n");
  return t;
}

// Order is fixed: the message, context lines right under it, each tip after a blank line and
// indented two spaces, the usage line when usage_cmd is set, then the hint unless help_hint is
// cleared.
StyledText format_error(const ErrorReport& report) {
  StyledText out;
  out.add("error:", Style::Error);
  out.add(" ");
  out.append(report.message);
  out.add("\n");
  for (const auto& line : report.context) {
    out.append(line);
    out.add("\n");
  }
  for (const auto& tip : report.tips) {
    out.add("\n  ");
    out.add("tip:", Style::Valid);
    out.add(" ");
    out.append(tip);
    out.add("\n");
  }
  if (report.usage_cmd != nullptr) {
    out.add("\n");
    out.add("Usage:", Style::Header);
    out.add(" ");
    out.append(usage_text(*report.usage_cmd));
    out.add("\n");
  }
  if (report.help_hint) {
    out.add("\nFor more information, try '");
    out.add("--help", Style::Literal);
    out.add("'.\n");
  }
  return out;
}

}  // namespace marvane::cli
