/*
 * Matches an argv against a Command definition level by level and turns help, version and usage
 * errors into ready-to-print Outcomes. parse names the program from argv[0], prepares the root and
 * lets LevelParser walk the words from index 1: long options, short clusters, subcommand names and
 * positionals are stored into Matches. Choosing a subcommand prepares that level and recurses into
 * a child Matches sharing the same word position. Each level is finished on the way out with
 * required checks and defaults, then share_globals spreads typed global arguments over the chosen
 * path. Typo tips come from Jaro similarity over long names, subcommand names and possible values.
 */
#include "cli/parser.hpp"

#include <algorithm>

#include "cli/help.hpp"
#include "common/text.hpp"

namespace marvane::cli {

bool Matches::contains(std::string_view id) const { return find(id) != nullptr; }

const ArgMatch* Matches::find(std::string_view id) const {
  auto it = args.find(std::string(id));
  return it == args.end() ? nullptr : &it->second;
}

// True only for a value typed on the command line; defaults filled by finish carry
// ValueSource::Default and do not count.
bool Matches::given(std::string_view id) const {
  const ArgMatch* m = find(id);
  return m != nullptr && m->source == ValueSource::CommandLine;
}

// The first stored value, or null when the argument is absent or holds no value.
const Value* Matches::value(std::string_view id) const {
  const ArgMatch* m = find(id);
  if (m == nullptr || m->values.empty()) return nullptr;
  return &m->values.front();
}

std::string render_outcome(const Outcome& outcome, bool colour) { return render(outcome.text, colour); }

std::string program_name(std::string_view path, std::string_view fallback) {
  // Only '/' separates parts: "bin/marvane" gives "marvane". An empty last part (empty path or
  // trailing slash) gives the fallback, and bytes that are not UTF-8 show as U+FFFD.
  const std::size_t slash = path.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (base.empty()) return std::string(fallback);
  return lossy_utf8(base);
}

namespace {

// Jaro similarity of two words, 0 (nothing alike) to 1 (equal).
double jaro(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  const std::size_t longer = std::max(a.size(), b.size());
  // Letters match only within this distance of each other; the guard keeps lengths 0 and 1 from
  // wrapping below zero. Longer length 5 gives a window of 1.
  const std::size_t window = longer / 2 > 0 ? longer / 2 - 1 : 0;
  std::vector<bool> a_matched(a.size(), false);
  std::vector<bool> b_matched(b.size(), false);
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t lo = i > window ? i - window : 0;
    const std::size_t hi = std::min(b.size(), i + window + 1);
    for (std::size_t j = lo; j < hi; ++j) {
      // Each letter of b is used at most once, taking the first free match in the window.
      if (!b_matched[j] && a[i] == b[j]) {
        a_matched[i] = b_matched[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  // Matched letters are walked in order on both sides; each pair that differs counts as half a
  // transposition in the formula. Example "unts" against "units": 4 matches, none transposed,
  // score (4/4 + 4/5 + 4/4) / 3 ≈ 0.933.
  std::size_t transpositions = 0;
  std::size_t j = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a_matched[i]) continue;
    while (!b_matched[j]) ++j;
    if (a[i] != b[j]) ++transpositions;
    ++j;
  }
  const double m = static_cast<double>(matches);
  return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
          (m - static_cast<double>(transpositions) / 2.0) / m) /
         3.0;
}

// The highest Jaro similarity two words of these lengths can have: every
// letter of the shorter one matched, none transposed.
double jaro_ceiling(std::size_t a, std::size_t b) {
  const auto [shorter, longer] = std::minmax(a, b);
  if (longer == 0) return 1.0;
  // Lengths 4 and 5 give (2 + 0.8) / 3 ≈ 0.933. The ceiling falls below 0.7 only when the shorter
  // length is under a tenth of the longer, so only those candidates are skipped.
  return (2.0 + static_cast<double>(shorter) / static_cast<double>(longer)) / 3.0;
}

// The most similar candidate, when one is similar enough (letter case ignored).
// A word whose length rules out a match is not compared at all, so a huge
// unknown word costs no more than reading it.
std::optional<std::string> closest(std::string_view word, const std::vector<std::string>& candidates) {
  // Scores must be above 0.7 to give a tip; a tie keeps the earlier candidate, and each find
  // raises the cutoff for later ones.
  double best = 0.7;
  std::optional<std::string> found;
  std::optional<std::string> w;
  for (const auto& c : candidates) {
    // (A hair of margin: the ceiling and the score round apart.)
    if (jaro_ceiling(word.size(), c.size()) < best - 1e-12) continue;
    // The word is lowered at most once, and only when some candidate survives the length check.
    if (!w) w = ascii_lower(word);
    const double score = jaro(*w, ascii_lower(c));
    if (score > best) {
      best = score;
      found = c;
    }
  }
  return found;
}

StyledText quoted(std::string_view text, Style style) {
  StyledText t;
  t.add("'");
  t.add(text, style);
  t.add("'");
  return t;
}

// Every usage error prints on standard error with status 2.
Outcome error_outcome(const ErrorReport& report) { return {format_error(report), OutStream::Stderr, 2}; }

// A lone "-" is not a flag, so it is read as a value or positional.
bool looks_like_flag(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

// Used to echo back the short option character that was decoded; 0xE9 becomes the bytes C3 A9.
std::string encode_utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Holds argv and the word position by reference; every handler advances pos_, so a nested run for
// a subcommand continues exactly where its parent stopped.
class LevelParser {
 public:
  LevelParser(const std::vector<std::string>& argv, std::size_t& pos) : argv_(argv), pos_(pos) {}

  // Parses the words from pos on for `cmd`, descending into a chosen
  // subcommand; the chain collects every level's command and matches.
  std::optional<Outcome> run(Command& cmd, Matches& m, std::vector<std::pair<const Command*, Matches*>>& chain) {
    // The level is added before its words are read, so parents precede children in the chain;
    // share_globals depends on that order.
    chain.emplace_back(&cmd, &m);
    // Counts words whose handling started at this level (values taken by options are not counted);
    // finish uses zero to detect an empty command line.
    std::size_t consumed = 0;
    std::size_t next_positional = 0;
    bool options_ended = false;
    while (pos_ < argv_.size()) {
      const std::string& word = argv_[pos_];
      ++consumed;
      // After "--", every word, even one starting with '-', is treated as a positional.
      if (!options_ended && word == "--") {
        options_ended = true;
        ++pos_;
        continue;
      }
      // Needs more than "--"; a bare "--" is handled above and a lone "-" is not a flag.
      if (!options_ended && word.size() > 2 && word.compare(0, 2, "--") == 0) {
        if (auto out = long_option(cmd, m, word)) return out;
        continue;
      }
      if (!options_ended && looks_like_flag(word)) {
        if (auto out = short_cluster(cmd, m, word)) return out;
        continue;
      }
      // In a command with subcommands, a free word is first tried as a subcommand name; it falls
      // through to positional handling only if a positional slot is still open.
      if (!options_ended && !cmd.subcommands.empty()) {
        if (!is_valid_utf8(word)) return invalid_utf8(cmd);
        if (Command* sub = cmd.find_subcommand(word)) {
          ++pos_;
          if (sub->is_help_subcommand) return help_subcommand(cmd);
          // Preparing right before descending leaves the levels a command line never reaches
          // unbuilt.
          prepare_level(*sub, &cmd);
          auto child = std::make_unique<SubcommandMatch>();
          child->name = sub->name;
          Matches& child_matches = child->matches;
          // The child's Matches are owned by m.subcommand through the unique_ptr, so the reference
          // passed to run stays valid.
          m.subcommand = std::move(child);
          if (auto out = run(*sub, child_matches, chain)) return out;
          // The child's run reads to the end of argv, so nothing is left for this level but
          // finishing; the child level has already been finished first.
          return finish(cmd, m, consumed);
        }
        if (!has_positional(cmd, next_positional)) return unrecognized_subcommand(cmd, word);
      }
      if (auto out = positional(cmd, m, word, next_positional)) return out;
      ++pos_;
    }
    return finish(cmd, m, consumed);
  }

 private:
  static bool has_positional(const Command& cmd, std::size_t index) {
    return positional_at(cmd, index) != nullptr;
  }

  // Counts positionals in definition order; beyond the last one, a repeatable last positional
  // takes every further word. With positionals A and repeatable B, index 0 is A, and 1 and 5 are
  // both B.
  static const Arg* positional_at(const Command& cmd, std::size_t index) {
    std::size_t k = 0;
    const Arg* last = nullptr;
    for (const auto& a : cmd.args) {
      if (!a.is_positional()) continue;
      last = &a;
      if (k == index) return &a;
      ++k;
    }
    if (last != nullptr && last->repeatable && index >= k) return last;
    return nullptr;
  }

  std::optional<Outcome> positional(const Command& cmd, Matches& m, const std::string& word,
                                    std::size_t& next) {
    const Arg* a = positional_at(cmd, next);
    if (a == nullptr) return unexpected_argument(cmd, word, std::nullopt);
    // A repeatable positional keeps the index, so the following words go to it as well.
    if (!a->repeatable) ++next;
    return store(cmd, m, *a, word);
  }

  std::optional<Outcome> long_option(const Command& cmd, Matches& m, const std::string& word) {
    // "--units=metric" splits into name "units" and attached value "metric"; "--units=" attaches
    // an empty value.
    const std::string_view body = std::string_view(word).substr(2);
    const std::size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    std::optional<std::string> attached;
    if (eq != std::string_view::npos) attached = std::string(body.substr(eq + 1));
    if (!is_valid_utf8(name)) return invalid_utf8(cmd);
    // The position moves past the option word first, so option() may take the next word as its
    // value.
    ++pos_;
    const Arg* a = cmd.find_long(name);
    if (a == nullptr) {
      std::vector<std::string> longs;
      for (const auto& x : cmd.args) {
        if (!x.long_name.empty()) longs.push_back(x.long_name);
      }
      std::optional<std::string> tip;
      // A near miss such as "--unts" (score 0.933 against "units") gets the tip "--units".
      if (auto best = closest(name, longs)) tip = "--" + *best;
      return unexpected_argument(cmd, "--" + std::string(name), tip);
    }
    return option(cmd, m, *a, attached, true);
  }

  // In "-abc", the flags a and b are set; the first short option that takes a value takes the rest
  // of the word, so "-uimperial" and "-u=imperial" both give "imperial".
  std::optional<Outcome> short_cluster(const Command& cmd, Matches& m, const std::string& word) {
    ++pos_;
    std::size_t i = 1;
    while (i < word.size()) {
      char32_t cp = 0;
      const std::size_t len = decode_utf8(word, i, cp);
      // A decoded length of 0 marks an invalid UTF-8 sequence.
      if (len == 0) return invalid_utf8(cmd);
      const Arg* a = cmd.find_short(cp);
      if (a == nullptr) {
        std::string shown = "-";
        shown += encode_utf8(cp);
        return unexpected_argument(cmd, shown, std::nullopt);
      }
      i += len;
      if (a->is_flag) {
        // A flag followed by '=' is refused, since flags take no value.
        if (i < word.size() && word[i] == '=') return flag_with_value(cmd, *a, word.substr(i + 1));
        if (auto out = option(cmd, m, *a, std::nullopt, false)) return out;
        continue;
      }
      std::optional<std::string> attached;
      if (i < word.size()) {
        std::string rest = word.substr(i);
        if (rest.front() == '=') rest.erase(0, 1);
        attached = std::move(rest);
      }
      return option(cmd, m, *a, attached, false);
    }
    return std::nullopt;
  }

  std::optional<Outcome> option(const Command& cmd, Matches& m, const Arg& a,
                                const std::optional<std::string>& attached, bool typed_long) {
    // Help and Version act at once; a typed long name gives the long page, so -h is short help and
    // --help long help.
    if (a.action == ArgAction::Help) return Outcome{help_page(cmd, typed_long), OutStream::Stdout, 0};
    if (a.action == ArgAction::Version) return Outcome{version_text(cmd), OutStream::Stdout, 0};
    if (a.is_flag) {
      if (attached) return flag_with_value(cmd, a, *attached);
      return store(cmd, m, a, "true");
    }
    if (attached) return store(cmd, m, a, *attached);
    // An optional value takes the next word only when it does not start with '-' (an empty word
    // counts as a value); otherwise default_missing_value is stored.
    if (a.optional_value()) {
      if (pos_ < argv_.size() && (argv_[pos_].empty() || argv_[pos_].front() != '-')) {
        return store(cmd, m, a, argv_[pos_++]);
      }
      return store(cmd, m, a, *a.default_missing_value);
    }
    // A required value takes the next word unless it looks like a flag; allow_hyphen_values lets
    // words such as "-5" through.
    if (pos_ < argv_.size() && (a.allow_hyphen_values || !looks_like_flag(argv_[pos_]))) {
      return store(cmd, m, a, argv_[pos_++]);
    }
    std::optional<std::string> next;
    if (pos_ < argv_.size()) next = argv_[pos_];
    // The next word is passed along so the error can suggest the --name=value form for it.
    return missing_value(a, next);
  }

  std::optional<Outcome> store(const Command& cmd, Matches& m, const Arg& a, const std::string& raw) {
    ArgMatch& am = m.args[a.id];
    // A second typed use of a non-repeatable argument is an error; defaults cannot collide here
    // because finish adds them only after parsing.
    if (am.source == ValueSource::CommandLine && !a.repeatable) return multiple_use(cmd, a);
    // A flag stores true without parsing the raw word.
    if (a.is_flag) {
      am.values.emplace_back(std::in_place_type<bool>, true);
      am.raw.push_back(raw);
      am.source = ValueSource::CommandLine;
      return std::nullopt;
    }
    auto parsed = parse_value(a, raw);
    // The parser's refusal is turned into a usage error by value_error according to its kind.
    if (!parsed.ok()) return value_error(cmd, a, raw, parsed.error());
    am.values.push_back(std::move(parsed.value()));
    am.raw.push_back(raw);
    am.source = ValueSource::CommandLine;
    return std::nullopt;
  }

  // End of one level: help for an empty command line where asked, the
  // required subcommand and arguments, then the defaults.
  std::optional<Outcome> finish(const Command& cmd, Matches& m, std::size_t consumed) {
    // Only when this level saw no words and chose no subcommand; the help goes to standard error
    // with status 2.
    if (cmd.help_when_empty && consumed == 0 && !m.subcommand) {
      return Outcome{help_page(cmd, false), OutStream::Stderr, 2};
    }
    if (cmd.subcommand_required && !m.subcommand) {
      ErrorReport r;
      r.message.append(quoted(cmd.bin_name, Style::Invalid)).add(" requires a subcommand but one was not provided");
      std::vector<std::string> names;
      for (const auto& s : cmd.subcommands) names.push_back(s.name);
      StyledText list;
      list.add("  [subcommands: ");
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) list.add(", ");
        list.add(names[i], Style::Valid);
      }
      list.add("]");
      r.context.push_back(list);
      r.usage_cmd = &cmd;
      return error_outcome(r);
    }
    std::vector<const Arg*> missing;
    for (const auto& a : cmd.args) {
      // A required argument must be typed; a default does not satisfy it.
      if (a.required && !m.given(a.id)) missing.push_back(&a);
    }
    if (!missing.empty()) {
      ErrorReport r;
      r.message.add("the following required arguments were not provided:");
      for (const Arg* a : missing) {
        StyledText line;
        line.add("  ");
        line.add(arg_usage(*a), Style::Valid);
        r.context.push_back(line);
      }
      r.usage_cmd = &cmd;
      return error_outcome(r);
    }
    // Defaults are added only after the required checks. Help and Version arguments and values
    // already present are skipped, an absent flag gets false, and an option without a default
    // stays absent, so contains() is false for it.
    for (const auto& a : cmd.args) {
      if (a.action != ArgAction::Store || m.contains(a.id)) continue;
      if (a.is_flag) {
        m.args[a.id] = ArgMatch{{Value{false}}, {"false"}, ValueSource::Default};
      } else if (a.default_value) {
        auto parsed = parse_value(a, *a.default_value);
        // A default that fails to parse is reported the same way as a bad typed value.
        if (!parsed.ok()) return value_error(cmd, a, *a.default_value, parsed.error());
        m.args[a.id] = ArgMatch{{std::move(parsed.value())}, {*a.default_value}, ValueSource::Default};
      }
    }
    return std::nullopt;
  }

  // `help [NAME]...`: the long help of the named command.
  std::optional<Outcome> help_subcommand(Command& parent) {
    // "help profile save" walks down the names from the level holding help, preparing each level
    // on the way, and prints the long help of the last one on standard output with status 0.
    Command* target = &parent;
    while (pos_ < argv_.size()) {
      const std::string& word = argv_[pos_++];
      if (looks_like_flag(word)) return unexpected_argument(*target, word, std::nullopt);
      if (!is_valid_utf8(word)) return invalid_utf8(*target);
      // The help subcommand itself has no subcommands, so any name after "help help" is
      // unrecognized.
      Command* sub = target->is_help_subcommand ? nullptr : target->find_subcommand(word);
      if (sub == nullptr) return unrecognized_subcommand(*target, word);
      if (!sub->is_help_subcommand) prepare_level(*sub, target);
      target = sub;
    }
    return Outcome{help_page(*target, true), OutStream::Stdout, 0};
  }

  // ---- usage errors ----

  static Outcome unexpected_argument(const Command& cmd, const std::string& word,
                                     const std::optional<std::string>& tip) {
    ErrorReport r;
    // The word may not be UTF-8, so it is shown lossily.
    r.message.add("unexpected argument ").append(quoted(lossy_utf8(word), Style::Invalid)).add(" found");
    if (tip) {
      StyledText t;
      t.add("a similar argument exists: ").append(quoted(*tip, Style::Valid));
      r.tips.push_back(t);
    }
    r.usage_cmd = &cmd;
    return error_outcome(r);
  }

  static Outcome unrecognized_subcommand(const Command& cmd, const std::string& word) {
    ErrorReport r;
    r.message.add("unrecognized subcommand ").append(quoted(lossy_utf8(word), Style::Invalid));
    std::vector<std::string> names;
    for (const auto& s : cmd.subcommands) names.push_back(s.name);
    if (auto best = closest(word, names)) {
      StyledText t;
      t.add("a similar subcommand exists: ").append(quoted(*best, Style::Valid));
      r.tips.push_back(t);
    }
    r.usage_cmd = &cmd;
    return error_outcome(r);
  }

  static Outcome invalid_utf8(const Command& cmd) {
    ErrorReport r;
    r.message.add("invalid UTF-8 was detected in one or more arguments");
    r.usage_cmd = &cmd;
    return error_outcome(r);
  }

  // Reports forms such as "--full=yes" or "-f=yes" given for a flag.
  static Outcome flag_with_value(const Command& cmd, const Arg& a, const std::string& value) {
    ErrorReport r;
    r.message.add("unexpected value ")
        .append(quoted(lossy_utf8(value), Style::Invalid))
        .add(" for ")
        .append(quoted(arg_usage(a), Style::Literal))
        .add(" found; no more were expected");
    r.usage_cmd = &cmd;
    return error_outcome(r);
  }

  static Outcome multiple_use(const Command& cmd, const Arg& a) {
    ErrorReport r;
    r.message.add("the argument ").append(quoted(arg_usage(a), Style::Literal)).add(" cannot be used multiple times");
    r.usage_cmd = &cmd;
    return error_outcome(r);
  }

  static StyledText possible_values_line(const Arg& a) {
    StyledText line;
    line.add("  [possible values: ");
    bool first = true;
    for (const auto& pv : a.shown_possible_values()) {
      if (pv.hidden) continue;
      if (!first) line.add(", ");
      line.add(pv.name, Style::Valid);
      first = false;
    }
    line.add("]");
    return line;
  }

  static Outcome missing_value(const Arg& a, const std::optional<std::string>& next) {
    ErrorReport r;
    r.message.add("a value is required for ")
        .append(quoted(arg_usage(a), Style::Literal))
        .add(" but none was supplied");
    // Possible values are listed when there are any, and the --name=value tip appears only when
    // the next word looks like a flag and the argument has a long name. The report carries no
    // usage line.
    if (!a.shown_possible_values().empty()) r.context.push_back(possible_values_line(a));
    if (next && looks_like_flag(*next) && !a.long_name.empty()) {
      StyledText t;
      t.add("to pass ")
          .append(quoted(lossy_utf8(*next), Style::Valid))
          .add(" as a value, use ")
          .append(quoted("--" + a.long_name + "=" + lossy_utf8(*next), Style::Valid));
      r.tips.push_back(t);
    }
    return error_outcome(r);
  }

  static Outcome value_error(const Command& cmd, const Arg& a, const std::string& raw, const ValueError& e) {
    ErrorReport r;
    switch (e.kind) {
      case ValueErrorKind::InvalidUtf8:
        return invalid_utf8(cmd);
      case ValueErrorKind::Missing:
        return missing_value(a, std::nullopt);
      // For this kind the message holds the rejected word as it should be shown, and the closest
      // visible value gives a tip.
      case ValueErrorKind::InvalidValue: {
        r.message.add("invalid value ")
            .append(quoted(e.message, Style::Invalid))
            .add(" for ")
            .append(quoted(arg_usage(a), Style::Literal));
        r.context.push_back(possible_values_line(a));
        std::vector<std::string> names;
        for (const auto& pv : a.shown_possible_values()) {
          if (!pv.hidden) names.push_back(pv.name);
        }
        if (auto best = closest(e.message, names)) {
          StyledText t;
          t.add("a similar value exists: ").append(quoted(*best, Style::Valid));
          r.tips.push_back(t);
        }
        return error_outcome(r);
      }
      case ValueErrorKind::Validation:
        r.message.add("invalid value ")
            .append(quoted(lossy_utf8(raw), Style::Invalid))
            .add(" for ")
            .append(quoted(arg_usage(a), Style::Literal))
            .add(": " + e.message);
        return error_outcome(r);
      case ValueErrorKind::Raw:
        // The parser's own message stands in for the value; the report is
        // that one line, with neither usage nor hint.
        r.message.add("invalid value ").append(quoted(e.message, Style::Invalid));
        if (!e.arg_id.empty()) r.message.add(" for ").append(quoted(e.arg_id, Style::Literal));
        r.help_hint = false;
        return error_outcome(r);
    }
    return error_outcome(r);
  }

  const std::vector<std::string>& argv_;
  std::size_t& pos_;
};

// A global argument typed on one level reaches every level of the chosen
// path that knows its id; of several typed values the deepest wins.
void share_globals(std::vector<std::pair<const Command*, Matches*>>& chain) {
  // Collects each global id once, in chain order.
  std::vector<std::string> ids;
  for (const auto& [cmd, m] : chain) {
    for (const auto& a : cmd->args) {
      if (a.global && std::find(ids.begin(), ids.end(), a.id) == ids.end()) ids.push_back(a.id);
    }
  }
  for (const auto& id : ids) {
    const ArgMatch* winner = nullptr;
    for (const auto& [cmd, m] : chain) {
      // Deeper levels come later in the chain, so the last typed value found is the deepest.
      if (m->given(id)) winner = m->find(id);
    }
    if (winner == nullptr) continue;
    // The winner is copied before assigning, since it may sit in one of the maps being written.
    const ArgMatch copy = *winner;
    for (auto& [cmd, m] : chain) {
      // Every level that defines the id gets the typed value, replacing a default that finish
      // filled in there.
      if (cmd->find_arg(id) != nullptr) m->args[id] = copy;
    }
  }
}

}  // namespace

Result<Matches, Outcome> parse(Command definition, const std::vector<std::string>& argv) {
  // Only the levels the command line reaches are prepared (and their
  // deferred bodies filled); the others keep their name and about.
  Command root = std::move(definition);
  // The bin name comes from argv[0], falling back to the root's own name.
  root.bin_name = program_name(argv.empty() ? std::string_view() : std::string_view(argv.front()), root.name);
  prepare_level(root, nullptr);
  // Index 0 is the program path, so words are read from 1.
  std::size_t pos = 1;
  Matches matches;
  std::vector<std::pair<const Command*, Matches*>> chain;
  LevelParser parser(argv, pos);
  if (auto out = parser.run(root, matches, chain)) return make_err(std::move(*out));
  // Globals are shared only after every level has finished, so typed values replace the defaults.
  share_globals(chain);
  return matches;
}

Outcome usage_error(Command definition, std::string_view bin_name, std::string_view message) {
  Command root = std::move(definition);
  root.bin_name = bin_name.empty() ? root.name : std::string(bin_name);
  // Only the root is prepared, so the error shows the root's usage line.
  prepare_level(root, nullptr);
  ErrorReport r;
  r.message.add(message);
  r.usage_cmd = &root;
  return error_outcome(r);
}

}  // namespace marvane::cli
