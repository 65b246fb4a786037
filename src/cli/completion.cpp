/*
 * Generates a completion script for bash, zsh, fish, elvish or PowerShell from a command
 * definition. generate_completion first runs prepare on a copy of the definition, which adds help
 * and version flags, inherited globals and help subcommands. It then hands the result to one
 * writer per shell. Each writer flattens the tree with collect into Nodes, parents before
 * children, and keys every level by the binary name plus its subcommand path. The emitted script
 * replays the typed words to find the deepest level they reach. It then offers the values of the
 * option just typed, or else that level's options, subcommand names and positional values. Small
 * per-shell quoting helpers keep names and help text literal in the output.
 */
#include "cli/completion.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace marvane::cli {

namespace {

// One command level of the prepared tree and the subcommand path to it.
struct Node {
  // Empty for the root. For example {"zero"} for the `zero` level.
  std::vector<std::string> path;  // subcommand names after the program name
  // Points into the prepared tree owned by generate_completion, so a Node must not outlive that
  // call.
  const Command* cmd = nullptr;
};

// Depth-first, with each level pushed before its children, so out.front() is always the root.
// zsh_script relies on that. path is taken by value, so each sibling starts from its parent's
// path. Help subcommands are recorded but not descended into. Example: root with `zero` and `help`
// gives paths [], [zero], [help].
void collect(const Command& cmd, std::vector<std::string> path, std::vector<Node>& out) {
  out.push_back({path, &cmd});
  for (const auto& sub : cmd.subcommands) {
    auto p = path;
    p.push_back(sub.name);
    if (sub.is_help_subcommand) {
      out.push_back({p, &sub});
      continue;
    }
    collect(sub, p, out);
  }
}

// Empty input gives "". The separator goes only between items, so {"a","b"} with "|" gives "a|b".
std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

// An identifier made of the text: letters, digits and '_' kept, others '_'.
std::string ident(std::string_view text) {
  std::string out;
  // The cast to unsigned char keeps isalnum defined for bytes of 0x80 and up. Those bytes, like
  // '-', become '_'. For example "wind-card" becomes "wind_card".
  for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

// Keeps help text from breaking the single-line entries the scripts are made of.
std::string one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return out;
}

// Searching resumes after the inserted text, so a replacement that contains `from` (like "'\\''"
// for "'") is never matched again. Without this the loop would not end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

// POSIX shell single quoting.
std::string sh_quote(std::string_view text) { return "'" + replace_all(std::string(text), "'", "'\\''") + "'"; }

// A word safe inside a list that the shell expands again (compgen -W, zsh
// value lists): every character but plain ones gets a backslash.
std::string backslash_word(std::string_view word) {
  std::string out;
  for (char c : word) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == ',' || c == '+' || c == '/' || u >= 0x80)) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

// Short spelling first, then long, for example {"-h", "--help"}. A positional has neither, so it
// gives an empty list.
std::vector<std::string> option_spellings(const Arg& a) {
  std::vector<std::string> out;
  if (a.short_name != 0) out.push_back(std::string("-") + a.short_name);
  if (!a.long_name.empty()) out.push_back("--" + a.long_name);
  return out;
}

std::vector<std::string> subcommand_names(const Command& cmd) {
  std::vector<std::string> out;
  for (const auto& s : cmd.subcommands) out.push_back(s.name);
  return out;
}

// Example: bin "mv", path {"zero"}, sep " " gives "mv zero". With an empty path it gives just the
// bin name.
std::string node_key(std::string_view bin, const std::vector<std::string>& path, std::string_view sep) {
  std::string key(bin);
  for (const auto& p : path) {
    key += sep;
    key += p;
  }
  return key;
}

// Custom values count as numeric. The zsh and fish writers use this to suppress file completion
// for them.
bool numeric(const Arg& a) {
  return a.kind == ValueKind::F64 || a.kind == ValueKind::F32 || a.kind == ValueKind::U64 ||
         a.kind == ValueKind::Custom;
}

// ---------------------------------------------------------------- bash

std::string bash_script(const Command& root, std::string_view bin) {
  // Each Node key, such as "mv zero", serves both as a case pattern and as the value of the
  // script's cmd variable.
  std::vector<Node> nodes;
  collect(root, {}, nodes);
  const std::string fn = "_" + ident(bin);
  std::string s;
  s += fn + "() {\n";
  s += "    local i cur prev opts cmd\n";
  s += "    COMPREPLY=()\n";
  // cur is the word under the cursor. prev is the word before it, or empty at the first word.
  s += "    cur=\"${COMP_WORDS[COMP_CWORD]}\"\n";
  s += "    prev=\"\"\n";
  s += "    if [[ ${COMP_CWORD} -gt 0 ]]; then\n";
  s += "        prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n";
  s += "    fi\n";
  s += "    # --option=value: readline splits at '='.\n";
  s += "    if [[ \"${cur}\" == \"=\" ]]; then\n";
  s += "        cur=\"\"\n";
  s += "    elif [[ \"${prev}\" == \"=\" && ${COMP_CWORD} -gt 1 ]]; then\n";
  s += "        prev=\"${COMP_WORDS[COMP_CWORD-2]}\"\n";
  s += "    fi\n\n";
  s += "    cmd=" + sh_quote(bin) + "\n";
  // Walks the words before the cursor. "${cmd} ${i}" matches a key only when the word names a
  // subcommand of the current level. Option values and other words leave cmd unchanged, so `mv --x
  // zero` still reaches "mv zero".
  s += "    for i in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n";
  s += "        case \"${cmd} ${i}\" in\n";
  for (const auto& n : nodes) {
    // The root key is never reached by appending a word, so it gets no pattern here.
    if (n.path.empty()) continue;
    const std::string key = node_key(bin, n.path, " ");
    s += "            " + sh_quote(key) + ")\n";
    s += "                cmd=" + sh_quote(key) + "\n";
    s += "                ;;\n";
  }
  s += "            *)\n";
  s += "                ;;\n";
  s += "        esac\n";
  s += "    done\n\n";
  s += "    case \"${cmd}\" in\n";
  // One branch per level. If prev is an option that takes a value, that value is completed and the
  // function returns. Otherwise the options, or the subcommand and value words, are offered.
  for (const auto& n : nodes) {
    const Command& cmd = *n.cmd;
    s += "        " + sh_quote(node_key(bin, n.path, " ")) + ")\n";
    s += "            case \"${prev}\" in\n";
    for (const auto& a : cmd.args) {
      // Flags and positionals take no following value, so prev never needs to match them.
      if (a.is_positional() || a.is_flag) continue;
      std::vector<std::string> pats;
      for (const auto& sp : option_spellings(a)) pats.push_back(sh_quote(sp));
      s += "                " + join(pats, "|") + ")\n";
      const auto words = a.shown_value_names();
      if (!words.empty()) {
        std::vector<std::string> escaped;
        for (const auto& w : words) escaped.push_back(backslash_word(w));
        s += "                    COMPREPLY=( $(compgen -W " + sh_quote(join(escaped, " ")) + " -- \"${cur}\") )\n";
        // With an optional value, a non-matching word may be the next argument. So the script
        // returns only when values matched, and otherwise falls through to the generic listing.
        if (a.optional_value()) {
          s += "                    if [[ ${#COMPREPLY[@]} -gt 0 ]]; then return 0; fi\n";
          s += "                    ;;\n";
          continue;
        }
      } else if (a.kind == ValueKind::Path) {
        // compopt errors are discarded, so the line is harmless where compopt is unavailable.
        s += "                    compopt -o filenames 2>/dev/null\n";
        s += "                    COMPREPLY=( $(compgen -f -- \"${cur}\") )\n";
      } else {
        // Free-form values such as numbers get no candidates of their own.
        s += "                    COMPREPLY=()\n";
      }
      s += "                    return 0\n";
      s += "                    ;;\n";
    }
    s += "                *)\n";
    s += "                    ;;\n";
    s += "            esac\n";
    std::vector<std::string> options;
    for (const auto& a : cmd.args) {
      if (a.is_positional()) continue;
      for (const auto& sp : option_spellings(a)) options.push_back(backslash_word(sp));
    }
    std::vector<std::string> words;
    // The help level completes the subcommand names of its parent. The parent is the node whose
    // path is one shorter and a prefix of this one.
    if (cmd.is_help_subcommand) {
      // help takes the names of its siblings.
      for (const auto& other : nodes) {
        if (other.path.size() + 1 == n.path.size() &&
            std::equal(other.path.begin(), other.path.end(), n.path.begin())) {
          for (const auto& name : subcommand_names(*other.cmd)) words.push_back(backslash_word(name));
        }
      }
    } else {
      for (const auto& name : subcommand_names(cmd)) words.push_back(backslash_word(name));
      for (const auto& a : cmd.args) {
        if (!a.is_positional()) continue;
        for (const auto& w : a.shown_value_names()) words.push_back(backslash_word(w));
      }
    }
    // A level with no subcommands or listed values offers its options even when the word does not
    // start with '-'.
    if (words.empty()) words = options;
    s += "            if [[ \"${cur}\" == -* ]]; then\n";
    s += "                opts=" + sh_quote(join(options, " ")) + "\n";
    s += "            else\n";
    s += "                opts=" + sh_quote(join(words, " ")) + "\n";
    s += "            fi\n";
    s += "            COMPREPLY=( $(compgen -W \"${opts}\" -- \"${cur}\") )\n";
    s += "            return 0\n";
    s += "            ;;\n";
  }
  s += "    esac\n";
  s += "}\n\n";
  // `-o nosort` exists only from bash 4.4 on. It keeps candidates in definition order. Older
  // versions register without it.
  s += "if [[ \"${BASH_VERSINFO[0]}\" -eq 4 && \"${BASH_VERSINFO[1]}\" -ge 4 || \"${BASH_VERSINFO[0]}\" -gt 4 ]]; then\n";
  // With -o default, bash falls back to its default filename completion when the function produces
  // no matches.
  s += "    complete -F " + fn + " -o nosort -o bashdefault -o default " + sh_quote(bin) + "\n";
  s += "else\n";
  s += "    complete -F " + fn + " -o bashdefault -o default " + sh_quote(bin) + "\n";
  s += "fi\n";
  return s;
}

// ---------------------------------------------------------------- zsh

// Text inside an _arguments description or message.
std::string zsh_escape(std::string_view text) {
  // Backslash, brackets and colons separate the fields of an _arguments spec, so they are escaped.
  std::string out;
  for (char c : one_line(text)) {
    if (c == '\\' || c == '[' || c == ']' || c == ':') out += '\\';
    out += c;
  }
  return out;
}

std::string zsh_action(const Arg& a) {
  const auto words = a.shown_value_names();
  // Listed values become a zsh value list, for example "(true false)".
  if (!words.empty()) {
    std::vector<std::string> escaped;
    for (const auto& w : words) escaped.push_back(backslash_word(w));
    return "(" + join(escaped, " ") + ")";
  }
  if (a.kind == ValueKind::Path) return "_files";
  // In _arguments, an action of a single space generates no completions and shows only the
  // message, so numbers offer no files.
  if (numeric(a)) return " ";
  return "_default";
}

std::vector<std::string> zsh_argument_lines(const Command& cmd) {
  std::vector<std::string> lines;
  for (const auto& a : cmd.args) {
    // An empty help on the help action is shown as "Print help".
    const std::string help = "[" + zsh_escape(a.help.empty() && a.action == ArgAction::Help ? "Print help" : a.help) + "]";
    const std::string value = zsh_escape(a.shown_value_name());
    if (a.is_positional()) {
      // "*:" repeats, ":" is a required positional and "::" an optional one. The help subcommand's
      // COMMAND argument, for example, gives "*:subcommand -- ...".
      const std::string lead = a.repeatable ? "*:" : (a.required ? ":" : "::");
      lines.push_back(lead + ident(a.id) + " -- " + zsh_escape(a.help) + ":" + zsh_action(a));
      continue;
    }
    const std::string rep = a.repeatable ? "*" : "";
    if (a.is_flag) {
      for (const auto& sp : option_spellings(a)) lines.push_back(rep + sp + help);
      continue;
    }
    for (const auto& sp : option_spellings(a)) {
      // "--x" is longer than two characters, while "-x" is exactly two.
      const bool is_long = sp.size() > 2;
      std::string mark;
      if (a.optional_value()) {
        // For an optional value, "=-" (long) and "-" (short) accept the value only in the same
        // word. For a required value, "=" (long) accepts "--o=v" or "--o v", and "+" (short)
        // accepts "-ov" or "-o v".
        mark = is_long ? "=-" : "-";
      } else {
        mark = is_long ? "=" : "+";
      }
      // A doubled colon marks the value itself as optional.
      const std::string colons = a.optional_value() ? "::" : ":";
      lines.push_back(rep + sp + mark + help + colons + value + ":" + zsh_action(a));
    }
  }
  return lines;
}

void zsh_level(std::string& s, const std::vector<Node>& nodes, const Node& node, std::string_view bin,
               int depth) {
  // Four spaces per depth. Each child is nested three case levels deeper, hence depth + 3 at the
  // recursive call.
  const std::string ind(static_cast<std::size_t>(depth) * 4, ' ');
  const Command& cmd = *node.cmd;
  // Example: "mv__zero" for bin "mv" and path {"zero"}. It names both the state and the
  // _..._commands helper.
  const std::string key = ident(node_key(bin, node.path, "__"));
  s += ind + "_arguments \"${_arguments_options[@]}\" : \\\n";
  // Help reuses its parent's command-list helper. Help nodes get no helper of their own (see
  // zsh_script).
  if (cmd.is_help_subcommand) {
    auto parent_path = node.path;
    parent_path.pop_back();
    s += ind + "    \":: :_" + ident(node_key(bin, parent_path, "__")) + "_commands\" \\\n";
    s += ind + "    && ret=0\n";
    return;
  }
  for (const auto& line : zsh_argument_lines(cmd)) s += ind + "    " + sh_quote(line) + " \\\n";
  if (cmd.subcommands.empty()) {
    s += ind + "    && ret=0\n";
    return;
  }
  // The first remaining word is completed as a subcommand name. All words after it go to state
  // `key` for the per-subcommand case below.
  s += ind + "    \":: :_" + key + "_commands\" \\\n";
  s += ind + "    \"*::: :->" + key + "\" \\\n";
  s += ind + "    && ret=0\n";
  s += ind + "case $state in\n";
  s += ind + "(" + key + ")\n";
  // Puts the subcommand name back as the command word and moves CURRENT, so the nested _arguments
  // call parses only that subcommand's words.
  s += ind + "    words=($line[1] \"${words[@]}\")\n";
  s += ind + "    (( CURRENT += 1 ))\n";
  s += ind + "    curcontext=\"${curcontext%:*:*}:" + key + "-command-$line[1]:\"\n";
  s += ind + "    case $line[1] in\n";
  // Direct children are the nodes whose path is exactly one longer and starts with this node's
  // path.
  for (const auto& child : nodes) {
    if (child.path.size() != node.path.size() + 1 ||
        !std::equal(node.path.begin(), node.path.end(), child.path.begin())) {
      continue;
    }
    s += ind + "        (" + sh_quote(child.path.back()) + ")\n";
    zsh_level(s, nodes, child, bin, depth + 3);
    s += ind + "            ;;\n";
  }
  s += ind + "    esac\n";
  s += ind + "    ;;\n";
  s += ind + "esac\n";
}

std::string zsh_script(const Command& root, std::string_view bin) {
  std::vector<Node> nodes;
  collect(root, {}, nodes);
  const std::string fn = "_" + ident(bin);
  std::string s;
  s += "#compdef " + std::string(bin) + "\n\n";
  s += "autoload -U is-at-least\n\n";
  s += fn + "() {\n";
  s += "    typeset -A opt_args\n";
  s += "    typeset -a _arguments_options\n";
  s += "    local ret=1\n\n";
  // The -S option to _arguments is passed only from zsh 5.2 on.
  s += "    if is-at-least 5.2; then\n";
  s += "        _arguments_options=(-s -S -C)\n";
  s += "    else\n";
  s += "        _arguments_options=(-s -C)\n";
  s += "    fi\n\n";
  s += "    local context curcontext=\"$curcontext\" state line\n";
  // nodes.front() is the root, because collect pushes each level before its children.
  zsh_level(s, nodes, nodes.front(), bin, 1);
  s += "    return ret\n";
  s += "}\n\n";
  // One name-list helper per level that has subcommands. zsh_level calls these. `$+functions`
  // skips the definition when a function of that name already exists.
  for (const auto& n : nodes) {
    if (n.cmd->subcommands.empty() || n.cmd->is_help_subcommand) continue;
    const std::string name = "_" + ident(node_key(bin, n.path, "__")) + "_commands";
    s += "(( $+functions[" + name + "] )) ||\n";
    s += name + "() {\n";
    s += "    local commands; commands=(\n";
    for (const auto& sub : n.cmd->subcommands) {
      std::string item;
      for (char c : sub.name) {
        // _describe splits each item at its first unescaped colon into name and description, so
        // colons in the name are escaped.
        if (c == ':' || c == '\\') item += '\\';
        item += c;
      }
      item += ":" + one_line(sub.about);
      s += "        " + sh_quote(item) + "\n";
    }
    s += "    )\n";
    s += "    _describe -t commands " + sh_quote(node_key(bin, n.path, " ") + " commands") + " commands \"$@\"\n";
    s += "}\n\n";
  }
  // When the file runs as the autoloaded function itself, it completes directly. Otherwise it
  // registers with compdef.
  s += "if [ \"$funcstack[1]\" = \"" + fn + "\" ]; then\n";
  s += "    " + fn + " \"$@\"\n";
  s += "else\n";
  s += "    compdef " + fn + " " + sh_quote(bin) + "\n";
  s += "fi\n";
  return s;
}

// ---------------------------------------------------------------- fish

std::string fish_quote(std::string_view text) {
  std::string out = "'";
  for (char c : one_line(text)) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// The _node function replays the already typed tokens. commandline -opc gives the tokens before
// the cursor, and the first one, the command, is dropped. `switch "$node/$t"` advances only on a
// known path key, for example "mv/zero". Every complete rule is guarded by _at, so it applies only
// at its own level.
std::string fish_script(const Command& root, std::string_view bin) {
  std::vector<Node> nodes;
  collect(root, {}, nodes);
  const std::string base = "__fish_" + ident(bin);
  std::string s;
  s += "# Completions for " + one_line(bin) + "\n\n";
  s += "# Prints the subcommand path typed so far, e.g. " + one_line(bin) + "/sub.\n";
  s += "function " + base + "_node\n";
  s += "    set -l tokens (commandline -opc)\n";
  s += "    set -e tokens[1]\n";
  s += "    set -l node " + fish_quote(bin) + "\n";
  s += "    for t in $tokens\n";
  s += "        switch \"$node/$t\"\n";
  for (const auto& n : nodes) {
    if (n.path.empty()) continue;
    const std::string key = node_key(bin, n.path, "/");
    s += "            case " + fish_quote(key) + "\n";
    s += "                set node " + fish_quote(key) + "\n";
  }
  s += "        end\n";
  s += "    end\n";
  s += "    echo $node\n";
  s += "end\n\n";
  s += "function " + base + "_at\n";
  s += "    test (" + base + "_node) = \"$argv[1]\"\n";
  s += "end\n\n";
  const std::string c = "complete -c " + fish_quote(bin);
  for (const auto& n : nodes) {
    const Command& cmd = *n.cmd;
    const std::string cond = " -n " + fish_quote(base + "_at " + node_key(bin, n.path, "/"));
    for (const auto& a : cmd.args) {
      // Positionals add only their listed values. -f keeps files out of those suggestions.
      if (a.is_positional()) {
        const auto words = a.shown_value_names();
        if (!words.empty()) {
          std::vector<std::string> escaped;
          for (const auto& w : words) escaped.push_back(backslash_word(w));
          s += c + cond + " -f -a " + fish_quote(join(escaped, " ")) + "\n";
        }
        continue;
      }
      std::string line = c + cond;
      if (a.short_name != 0) line += " -s " + fish_quote(std::string(1, a.short_name));
      if (!a.long_name.empty()) line += " -l " + fish_quote(a.long_name);
      const std::string help = a.action == ArgAction::Help && a.help.empty() ? "Print help" : a.help;
      if (!help.empty()) line += " -d " + fish_quote(help);
      // -r marks the option as needing a value. -F forces file completion for paths. A bare -f
      // stops files being offered for numbers.
      if (a.takes_value()) {
        line += " -r";
        const auto words = a.shown_value_names();
        if (!words.empty()) {
          std::vector<std::string> escaped;
          for (const auto& w : words) escaped.push_back(backslash_word(w));
          line += " -f -a " + fish_quote(join(escaped, " "));
        } else if (a.kind == ValueKind::Path) {
          line += " -F";
        } else if (numeric(a)) {
          line += " -f";
        }
      }
      s += line + "\n";
    }
    // The help level lists its parent's subcommands, found as the node one level up with a
    // matching path prefix.
    const Command* listing = &cmd;
    if (cmd.is_help_subcommand) {
      for (const auto& other : nodes) {
        if (other.path.size() + 1 == n.path.size() &&
            std::equal(other.path.begin(), other.path.end(), n.path.begin())) {
          listing = other.cmd;
        }
      }
    }
    for (const auto& sub : listing->subcommands) {
      s += c + cond + " -f -a " + fish_quote(backslash_word(sub.name)) + " -d " + fish_quote(sub.about) + "\n";
    }
  }
  return s;
}

// ---------------------------------------------------------------- elvish

std::string elvish_quote(std::string_view text) {
  // Elvish single quotes are escaped by doubling. For example "it's" becomes 'it''s'.
  return "'" + replace_all(one_line(text), "'", "''") + "'";
}

// Keys join the path with ';', for example "mv;zero". subs maps a level to its subcommand names.
// values maps "level;option" to an option's listed values. completions maps a level to a closure
// that emits its candidates. $words holds the command name first and the word being completed
// last.
std::string elvish_script(const Command& root, std::string_view bin) {
  std::vector<Node> nodes;
  collect(root, {}, nodes);
  std::string s;
  s += "set edit:completion:arg-completer[" + elvish_quote(bin) + "] = {|@words|\n";
  s += "    var subs = [\n";
  for (const auto& n : nodes) {
    // Leaves and help levels have nothing to descend into, so they get no subs entry.
    if (n.cmd->subcommands.empty() || n.cmd->is_help_subcommand) continue;
    std::vector<std::string> names;
    for (const auto& name : subcommand_names(*n.cmd)) names.push_back(elvish_quote(name));
    s += "        &" + elvish_quote(node_key(bin, n.path, ";")) + "= [" + join(names, " ") + "]\n";
  }
  s += "    ]\n";
  s += "    var values = [\n";
  for (const auto& n : nodes) {
    for (const auto& a : n.cmd->args) {
      if (a.is_positional() || a.is_flag) continue;
      const auto words = a.shown_value_names();
      if (words.empty()) continue;
      std::vector<std::string> quoted;
      for (const auto& w : words) quoted.push_back(elvish_quote(w));
      for (const auto& sp : option_spellings(a)) {
        s += "        &" + elvish_quote(node_key(bin, n.path, ";") + ";" + sp) + "= [" + join(quoted, " ") + "]\n";
      }
    }
  }
  s += "    ]\n";
  s += "    var node = " + elvish_quote(bin) + "\n";
  // [1..-1] skips the command name and the partial word. A word advances node only if it is a
  // subcommand name at the current level.
  s += "    for word $words[1..-1] {\n";
  s += "        if (has-key $subs $node) {\n";
  s += "            if (has-value $subs[$node] $word) {\n";
  s += "                set node = $node';'$word\n";
  s += "            }\n";
  s += "        }\n";
  s += "    }\n";
  // With more than two words there is a previous word after the command name. If that word is an
  // option with listed values, only those values are offered.
  s += "    if (> (count $words) 2) {\n";
  s += "        var key = $node';'$words[-2]\n";
  s += "        if (has-key $values $key) {\n";
  s += "            for v $values[$key] {\n";
  s += "                edit:complex-candidate $v\n";
  s += "            }\n";
  s += "            return\n";
  s += "        }\n";
  s += "    }\n";
  s += "    var completions = [\n";
  for (const auto& n : nodes) {
    s += "        &" + elvish_quote(node_key(bin, n.path, ";")) + "= {\n";
    for (const auto& a : n.cmd->args) {
      if (a.is_positional()) {
        for (const auto& w : a.shown_value_names()) s += "            edit:complex-candidate " + elvish_quote(w) + "\n";
        continue;
      }
      const std::string help = a.action == ArgAction::Help && a.help.empty() ? "Print help" : a.help;
      for (const auto& sp : option_spellings(a)) {
        s += "            edit:complex-candidate " + elvish_quote(sp) + " &display=" +
             elvish_quote(sp + "  (" + help + ")") + "\n";
      }
    }
    for (const auto& sub : n.cmd->subcommands) {
      s += "            edit:complex-candidate " + elvish_quote(sub.name) + " &display=" +
           elvish_quote(sub.name + "  (" + sub.about + ")") + "\n";
    }
    s += "        }\n";
  }
  s += "    ]\n";
  s += "    if (has-key $completions $node) {\n";
  s += "        $completions[$node]\n";
  s += "    }\n";
  s += "}\n";
  return s;
}

// ---------------------------------------------------------------- PowerShell

// PowerShell single quoting; the typographic single quotes count as quotes too.
std::string ps_quote(std::string_view text) {
  std::string t = one_line(text);
  t = replace_all(t, "'", "''");
  // Each quote character is doubled, the same rule as for the ASCII one.
  for (const char* q : {"\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A", "\xE2\x80\x9B"}) {
    t = replace_all(t, q, std::string(q) + q);
  }
  return "'" + t + "'";
}

// The same scheme as the elvish script: level keys joined with ';', a subs table for descending, a
// values table keyed by "level;option", then one switch branch per level. All results are filtered
// by the typed prefix.
std::string ps_script(const Command& root, std::string_view bin) {
  std::vector<Node> nodes;
  collect(root, {}, nodes);
  std::string s;
  s += "using namespace System.Management.Automation\n";
  s += "using namespace System.Management.Automation.Language\n\n";
  s += "Register-ArgumentCompleter -Native -CommandName " + ps_quote(bin) + " -ScriptBlock {\n";
  s += "    param($wordToComplete, $commandAst, $cursorPosition)\n\n";
  s += "    $subs = @{\n";
  for (const auto& n : nodes) {
    if (n.cmd->subcommands.empty() || n.cmd->is_help_subcommand) continue;
    std::vector<std::string> names;
    for (const auto& name : subcommand_names(*n.cmd)) names.push_back(ps_quote(name));
    s += "        " + ps_quote(node_key(bin, n.path, ";")) + " = @(" + join(names, ", ") + ")\n";
  }
  s += "    }\n";
  s += "    $values = @{\n";
  for (const auto& n : nodes) {
    for (const auto& a : n.cmd->args) {
      if (a.is_positional() || a.is_flag) continue;
      const auto words = a.shown_value_names();
      if (words.empty()) continue;
      std::vector<std::string> quoted;
      for (const auto& w : words) quoted.push_back(ps_quote(w));
      for (const auto& sp : option_spellings(a)) {
        s += "        " + ps_quote(node_key(bin, n.path, ";") + ";" + sp) + " = @(" + join(quoted, ", ") + ")\n";
      }
    }
  }
  s += "    }\n\n";
  s += "    $node = " + ps_quote(bin) + "\n";
  s += "    $previous = ''\n";
  s += "    $elements = $commandAst.CommandElements\n";
  s += "    for ($i = 1; $i -lt $elements.Count; $i++) {\n";
  s += "        $element = $elements[$i]\n";
  // The element that ends at or after the cursor is the word being completed, so the walk stops
  // before it.
  s += "        if ($element.Extent.EndOffset -ge $cursorPosition) { break }\n";
  s += "        $text = $element.ToString()\n";
  // -ccontains matches case-sensitively, like the bash and fish patterns.
  s += "        if ($subs.ContainsKey($node) -and ($subs[$node] -ccontains $text)) {\n";
  s += "            $node = $node + ';' + $text\n";
  s += "        }\n";
  // Tracks the last whole element before the cursor, used with node to look up the option's value
  // list.
  s += "        $previous = $text\n";
  s += "    }\n\n";
  s += "    $key = $node + ';' + $previous\n";
  s += "    if ($values.ContainsKey($key)) {\n";
  s += "        $values[$key] | Where-Object { $_ -like \"$wordToComplete*\" } | ForEach-Object {\n";
  s += "            [CompletionResult]::new($_, $_, [CompletionResultType]::ParameterValue, $_)\n";
  s += "        }\n";
  s += "        return\n";
  s += "    }\n\n";
  s += "    $completions = @(switch ($node) {\n";
  for (const auto& n : nodes) {
    s += "        " + ps_quote(node_key(bin, n.path, ";")) + " {\n";
    for (const auto& a : n.cmd->args) {
      if (a.is_positional()) {
        for (const auto& w : a.shown_value_names()) {
          s += "            [CompletionResult]::new(" + ps_quote(w) + ", " + ps_quote(w) +
               ", [CompletionResultType]::ParameterValue, " + ps_quote(w) + ")\n";
        }
        continue;
      }
      std::string help = a.action == ArgAction::Help && a.help.empty() ? "Print help" : a.help;
      for (const auto& sp : option_spellings(a)) {
        // Falls back to the spelling, so the tooltip is never empty.
        const std::string tip = help.empty() ? sp : help;
        s += "            [CompletionResult]::new(" + ps_quote(sp) + ", " + ps_quote(sp) +
             ", [CompletionResultType]::ParameterName, " + ps_quote(tip) + ")\n";
      }
    }
    for (const auto& sub : n.cmd->subcommands) {
      const std::string tip = sub.about.empty() ? sub.name : sub.about;
      s += "            [CompletionResult]::new(" + ps_quote(sub.name) + ", " + ps_quote(sub.name) +
           ", [CompletionResultType]::ParameterValue, " + ps_quote(tip) + ")\n";
    }
    // Stops the switch after the matching branch.
    s += "            break\n";
    s += "        }\n";
  }
  s += "    })\n\n";
  s += "    $completions.Where{ $_.CompletionText -like \"$wordToComplete*\" }\n";
  s += "}\n";
  return s;
}

}  // namespace

// The Nodes built by the writers point into root, which lives until the chosen writer returns.
std::string generate_completion(Shell shell, const Command& definition, std::string_view bin_name) {
  const Command root = prepare(definition, bin_name);
  switch (shell) {
    case Shell::Bash:
      return bash_script(root, bin_name);
    case Shell::Elvish:
      return elvish_script(root, bin_name);
    case Shell::Fish:
      return fish_script(root, bin_name);
    case Shell::PowerShell:
      return ps_script(root, bin_name);
    case Shell::Zsh:
      return zsh_script(root, bin_name);
  }
  // Reached only for a value outside the listed Shell enumerators, which yields an empty script.
  return {};
}

}  // namespace marvane::cli
