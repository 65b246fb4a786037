/*
 * Checks the command-line parser, its help pages and its error reports against the toy command
 * definition. Most tests are tables of argument vectors: each goes through `run` or `parse`, and
 * the test inspects either the Matches tree or the refusing Outcome. In the tree, a chosen
 * subcommand carries its own nested Matches. The Outcome is checked for its stream, exit status
 * and plain text. A deferred variant of the toy fills the bodies of `run` and `group` lazily, and
 * its results must match the eager toy word for word.
 */
#include "cli/parser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cli/help.hpp"
#include "cli/toy_command.hpp"

namespace marvane::cli {
namespace {

using testing::toy_command;

Result<Matches, Outcome> run(std::vector<std::string> words) {
  // argv[0] is a full path, but only its file name becomes the program name (see the last test),
  // so every report reads "toy".
  words.insert(words.begin(), "/usr/bin/toy");
  return parse(toy_command(), words);
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; callers have already asserted that a subcommand was chosen.
const Matches& sub(const Matches& m) {
  EXPECT_NE(m.chosen(), nullptr);
  return m.chosen()->matches;
}

std::vector<std::string> base_run(std::vector<std::string> extra) {
  // The usage line marks --name and --id as required for `run`, so this prefix makes the line
  // parse; extra words go after it and carry only what a case tests.
  std::vector<std::string> w = {"run", "--name", "n", "--id", "1"};
  w.insert(w.end(), extra.begin(), extra.end());
  return w;
}

TEST(Parser, AcceptsTheOptionForms) {
  struct Case {
    std::vector<std::string> argv;
    std::function<void(const Matches&)> check;
  };
  // Each check receives the `run` subcommand's matches when argv starts with "run", otherwise the
  // root matches (see the dispatch below the table).
  const Case cases[] = {
      {base_run({}),
       [](const Matches& m) {
         // With nothing extra given, every option that has a default still yields a value: count
         // 3, angle 0.0, level "low", twist true, ratio 1.0.
         EXPECT_EQ(std::get<std::uint64_t>(*m.value("count")), 3u);
         EXPECT_EQ(std::get<double>(*m.value("angle")), 0.0);
         // A value can come from a default while `given` still reports false; compare the second
         // case, where passing --angle makes it true.
         EXPECT_FALSE(m.given("angle"));
         EXPECT_EQ(std::get<bool>(*m.value("verbose")), false);
         EXPECT_EQ(std::get<EnumValue>(*m.value("level")).name, "low");
         EXPECT_EQ(std::get<bool>(*m.value("twist")), true);
         EXPECT_EQ(std::get<float>(*m.value("ratio")), 1.0f);
         // Options without a default have no entry at all, so `contains` is false rather than
         // holding an empty value.
         EXPECT_FALSE(m.contains("speed"));
         EXPECT_FALSE(m.contains("tag"));
       }},
      {base_run({"--angle", "5", "-c", "7", "--speed=100", "--note="}),
       [](const Matches& m) {
         EXPECT_EQ(std::get<double>(*m.value("angle")), 5.0);
         EXPECT_TRUE(m.given("angle"));
         EXPECT_EQ(std::get<std::uint64_t>(*m.value("count")), 7u);
         EXPECT_EQ(std::get<double>(*m.value("speed")), 100.0);
         // An empty attached value is accepted for a string option, whereas `--file=`, `--count=`
         // and `--angle=` are refused later in this file.
         EXPECT_EQ(std::get<std::string>(*m.value("note")), "");
       }},
      // -svalue, -s=value, clustered flags ending in a valued short.
      {base_run({"-s50", "-vqc9"}),
       [](const Matches& m) {
         // "-s50" attaches the value straight after the short letter; in "-vqc9", v and q are
         // flags and c takes the rest of the word, 9.
         EXPECT_EQ(std::get<double>(*m.value("speed")), 50.0);
         EXPECT_TRUE(std::get<bool>(*m.value("verbose")));
         EXPECT_TRUE(std::get<bool>(*m.value("quiet")));
         EXPECT_EQ(std::get<std::uint64_t>(*m.value("count")), 9u);
       }},
      {base_run({"-s=0"}), [](const Matches& m) { EXPECT_EQ(std::get<double>(*m.value("speed")), 0.0); }},
      // Hyphen values: attached always, separate only where allowed.
      {base_run({"--angle=-2", "--offset", "-3.5"}),
       [](const Matches& m) {
         // An attached hyphen value is always read as a value; a separate "-3.5" is only accepted
         // by --offset, while `--angle -2` is refused in the usage-error table.
         EXPECT_EQ(std::get<double>(*m.value("angle")), -2.0);
         EXPECT_EQ(std::get<double>(*m.value("offset")), -3.5);
       }},
      {base_run({"--angle", "nan", "--offset", "inf"}),
       [](const Matches& m) {
         // The float parser accepts the words nan and inf.
         EXPECT_TRUE(std::isnan(std::get<double>(*m.value("angle"))));
         EXPECT_TRUE(std::isinf(std::get<double>(*m.value("offset"))));
       }},
      // Lists keep order, one value per occurrence, commas never split.
      {base_run({"--tag", "a,b", "--tag=c", "--tag", "d"}),
       [](const Matches& m) {
         // Three occurrences give three values in order; "a,b" stays one value because commas are
         // never split.
         const ArgMatch* tags = m.find("tag");
         ASSERT_NE(tags, nullptr);
         ASSERT_EQ(tags->values.size(), 3u);
         EXPECT_EQ(std::get<std::string>(tags->values[0]), "a,b");
         EXPECT_EQ(std::get<std::string>(tags->values[1]), "c");
         EXPECT_EQ(std::get<std::string>(tags->values[2]), "d");
       }},
      {base_run({"--level", "hi"}), [](const Matches& m) {
         // "hi" is an alias resolving to the second possible value, so index is 1 and name is
         // "high"; the help tests check the alias is never shown.
         EXPECT_EQ(std::get<EnumValue>(*m.value("level")).index, 1u);
         EXPECT_EQ(std::get<EnumValue>(*m.value("level")).name, "high");
       }},
      // The optional-value flag: bare, with a following word, attached, and
      // not swallowing a following option.
      {base_run({"--twist"}), [](const Matches& m) { EXPECT_TRUE(std::get<bool>(*m.value("twist"))); }},
      {base_run({"--twist", "false"}), [](const Matches& m) { EXPECT_FALSE(std::get<bool>(*m.value("twist"))); }},
      {base_run({"--twist=false"}), [](const Matches& m) { EXPECT_FALSE(std::get<bool>(*m.value("twist"))); }},
      {base_run({"--twist", "--verbose"}),
       [](const Matches& m) {
         // A following word that starts with "--" is not taken as twist's optional value, so twist
         // keeps its bare-flag value true and --verbose is parsed as its own flag.
         EXPECT_TRUE(std::get<bool>(*m.value("twist")));
         EXPECT_TRUE(std::get<bool>(*m.value("verbose")));
       }},
      // A path may be any bytes; count accepts a leading plus.
      {base_run({"--file", "dir/\xff.txt", "--count", "+50"}),
       [](const Matches& m) {
         // The path keeps the raw byte and is compared through `.bytes`; the same byte given to
         // --note is refused as invalid UTF-8 in the usage-error table.
         EXPECT_EQ(std::get<PathValue>(*m.value("file")).bytes, "dir/\xff.txt");
         // A leading plus is accepted for the unsigned count, while the next case shows the
         // largest std::uint64_t value also fits; one more is refused below.
         EXPECT_EQ(std::get<std::uint64_t>(*m.value("count")), 50u);
       }},
      {base_run({"--count", "18446744073709551615"}),
       [](const Matches& m) { EXPECT_EQ(std::get<std::uint64_t>(*m.value("count")), 18446744073709551615ull); }},
      // A single-precision value is the float nearest the text.
      {base_run({"--ratio", "1.25"}), [](const Matches& m) { EXPECT_EQ(std::get<float>(*m.value("ratio")), 1.25f); }},
      // '--' ends the options: a hyphen word becomes a positional.
      {{"group", "add", "--", "-odd name"},
       [](const Matches& m) {
         // This argv starts with "group", so the check gets the root matches and must step down
         // twice: into group, then into add.
         const Matches& g = sub(m);
         EXPECT_EQ(g.chosen()->name, "add");
         // After "--", "-odd name" is not read as an option and fills add's positional `name`.
         EXPECT_EQ(std::get<std::string>(*g.chosen()->matches.value("name")), "-odd name");
       }},
      {{"shell", "zsh"}, [](const Matches& m) { EXPECT_EQ(std::get<EnumValue>(*sub(m).value("shell")).name, "zsh"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto r = run(c.argv);
    // On failure, the plain report is printed to show which refusal happened.
    ASSERT_TRUE(r.ok()) << r.error().text.plain();
    ASSERT_NE(r.value().chosen(), nullptr);
    // Only `run` cases are built with base_run, so only they need one step down to the
    // subcommand's matches.
    if (c.argv.front() == "run") {
      c.check(sub(r.value()));
    } else {
      c.check(r.value());
    }
  }
}

TEST(Parser, GlobalArgumentReachesEveryLevelAndTheDeepestWins) {
  struct Case {
    std::vector<std::string> argv;
    std::string root_mode;
    std::string leaf_mode;
  };
  // The mode defaults to "slow"; whichever occurrence is deepest or latest wins, and the root
  // reads the same value as the leaf.
  const Case cases[] = {
      {{"shell", "bash"}, "slow", "slow"},
      {{"-m", "fast", "shell", "bash"}, "fast", "fast"},
      {{"shell", "bash", "--mode", "fast"}, "fast", "fast"},
      {{"--mode=fast", "shell", "bash", "-m", "slow"}, "slow", "slow"},
      // A subcommand with its own, non-global `mode` still shares the value.
      {{"-m", "fast", "own"}, "fast", "fast"},
      {{"-m", "fast", "own", "--mode", "slow"}, "slow", "slow"},
      {{"own", "--mode", "fast"}, "fast", "fast"},
      // Nested levels: given at the deepest.
      {{"group", "list", "-m", "fast"}, "fast", "fast"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto r = run(c.argv);
    ASSERT_TRUE(r.ok()) << r.error().text.plain();
    // Follows chosen() links down to the deepest level that was reached, e.g. root → group → list.
    const Matches* leaf = &r.value();
    while (leaf->chosen() != nullptr) leaf = &leaf->chosen()->matches;
    // The root's value is checked too, so a value given below must also flow back up to the root.
    EXPECT_EQ(std::get<EnumValue>(*r.value().value("mode")).name, c.root_mode);
    EXPECT_EQ(std::get<EnumValue>(*leaf->value("mode")).name, c.leaf_mode);
  }
}

TEST(Parser, RefusesWithUsageErrors) {
  struct Case {
    std::vector<std::string> argv;
    std::string expected;  // the whole plain report
  };
  // Whole reports are compared. Value errors such as an invalid value or a hyphen tip carry no
  // Usage block, and the range parser's own message has neither Usage nor the help hint.
  const Case cases[] = {
      {base_run({"--angel", "1"}),
       "error: unexpected argument '--angel' found\n\n  tip: a similar argument exists: '--angle'\n\n"
       "Usage: toy run [OPTIONS] --name <NAME> --id <ID>\n\nFor more information, try '--help'.\n"},
      {base_run({"--angle", "1", "--angle", "2"}),
       "error: the argument '--angle <ANGLE>' cannot be used multiple times\n\n"
       "Usage: toy run [OPTIONS] --name <NAME> --id <ID>\n\nFor more information, try '--help'.\n"},
      {base_run({"--angle", "-2"}),
       "error: a value is required for '--angle <ANGLE>' but none was supplied\n\n"
       "  tip: to pass '-2' as a value, use '--angle=-2'\n\nFor more information, try '--help'.\n"},
      {base_run({"--verbose=true"}),
       "error: unexpected value 'true' for '--verbose' found; no more were expected\n\n"
       "Usage: toy run [OPTIONS] --name <NAME> --id <ID>\n\nFor more information, try '--help'.\n"},
      {base_run({"--level", "HIGH"}),
       "error: invalid value 'HIGH' for '--level <LEVEL>'\n  [possible values: low, high]\n\n"
       "  tip: a similar value exists: 'high'\n\nFor more information, try '--help'.\n"},
      {base_run({"--angle", "1,5"}),
       "error: invalid value '1,5' for '--angle <ANGLE>': invalid float literal\n\nFor more information, try '--help'.\n"},
      // The range parser's refusal stands alone.
      {base_run({"--speed", "7000"}), "error: invalid value '7000 is not in range 0.000000..=100.000000' for 'speed'\n"},
      {{"run"},
       "error: the following required arguments were not provided:\n  --name <NAME>\n  --id <ID>\n\n"
       "Usage: toy run [OPTIONS] --name <NAME> --id <ID>\n\nFor more information, try '--help'.\n"},
      {{"-m", "fast"},
       "error: 'toy' requires a subcommand but one was not provided\n  [subcommands: run, own, group, shell, help]\n\n"
       "Usage: toy [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.\n"},
      {{"runn"},
       "error: unrecognized subcommand 'runn'\n\n  tip: a similar subcommand exists: 'run'\n\n"
       "Usage: toy [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.\n"},
      {{"shell", "bash", "zsh"},
       "error: unexpected argument 'zsh' found\n\nUsage: toy shell [OPTIONS] <SHELL>\n\nFor more information, try '--help'.\n"},
      {{"run", "--note", "\xff"},
       "error: invalid UTF-8 was detected in one or more arguments\n\n"
       "Usage: toy run [OPTIONS] --name <NAME> --id <ID>\n\nFor more information, try '--help'.\n"},
      {{"group", "-m", "fast"},
       "error: 'toy group' requires a subcommand but one was not provided\n  [subcommands: add, list, help]\n\n"
       "Usage: toy group [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.\n"},
      {{"--version", "x"}, ""},  // version wins as soon as it is read (checked below)
  };
  for (const auto& c : cases) {
    // An empty expectation marks the --version case, which is skipped here; a version request
    // after other words is checked in the help/version test as stdout with status 0.
    if (c.expected.empty()) continue;
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto r = run(c.argv);
    ASSERT_FALSE(r.ok());
    // Every usage error goes to stderr with exit status 2.
    EXPECT_EQ(r.error().stream, OutStream::Stderr);
    EXPECT_EQ(r.error().exit_status, 2);
    EXPECT_EQ(r.error().text.plain(), c.expected);
  }
}

// A word far longer than any name cannot be similar to one: it is refused
// without a tip, and without comparing it letter by letter (a 200 KB word
// once took seconds).
TEST(Parser, HugeUnknownWordsGetNoTip) {
  // A 200000-character word, far longer than any option, subcommand or value name.
  const std::string huge(200000, 'a');
  // Covers an unknown long option, an unknown root subcommand, an invalid enum value, and a huge
  // word ending in a real option name.
  const std::vector<std::vector<std::string>> cases = {
      base_run({"--" + huge}), {huge}, base_run({"--level", huge}), base_run({"--" + huge + "angle"})};
  for (const auto& argv : cases) {
    auto r = run(argv);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().exit_status, 2);
    const std::string report = r.error().text.plain();
    // Only the report's tail is printed on failure, since the report may embed the huge word.
    EXPECT_EQ(report.find("tip:"), std::string::npos) << report.substr(report.size() - 200);
  }
  // Still a tip for a word of plausible length.
  auto near = run(base_run({"--angleangle"}));
  ASSERT_FALSE(near.ok());
  // "--angleangle" is still close enough to "--angle" for the similarity tip, so the length cut
  // must not remove tips for ordinary typos.
  EXPECT_NE(near.error().text.plain().find("tip: a similar argument exists: '--angle'"), std::string::npos);
}

TEST(Parser, RefusesValuesAndPlacementsShortly) {
  // Each refused with status 2; the report names the reason.
  struct Case {
    std::vector<std::string> argv;
    std::string fragment;
  };
  // `--count -5` fails before the number is parsed, because count does not take a separate hyphen
  // value; `--count=-5` reaches the integer parser and is refused as a bad digit.
  const Case cases[] = {
      {base_run({"--count", "-5"}), "a value is required for '--count <COUNT>'"},
      {base_run({"--count=-5"}), "invalid digit found in string"},
      {base_run({"--count", "2.5"}), "invalid digit found in string"},
      {base_run({"--count", "1e3"}), "invalid digit found in string"},
      {base_run({"--count="}), "cannot parse integer from empty string"},
      {base_run({"--count", "18446744073709551616"}), "number too large to fit in target type"},
      {base_run({"--angle="}), "cannot parse float from empty string"},
      {base_run({"--file="}), "a value is required for '--file <FILE>' but none was supplied"},
      {base_run({"--twist", "yes"}), "[possible values: true, false]"},
      {base_run({"--level", "\xff"}), "invalid value '\xEF\xBF\xBD' for '--level <LEVEL>'"},
      {base_run({"--quiet", "--quiet"}), "the argument '--quiet' cannot be used multiple times"},
      {base_run({"-vv"}), "the argument '--verbose' cannot be used multiple times"},
      {base_run({"--speed"}), "a value is required for '--speed <SPEED>' but none was supplied"},
      {base_run({"-x"}), "unexpected argument '-x' found"},
      {base_run({"stray"}), "unexpected argument 'stray' found"},
      {{"run", "--version"}, "unexpected argument '--version' found"},
      {{"-\xff"}, "invalid UTF-8 was detected"},
      {{"shell"}, "the following required arguments were not provided:\n  <SHELL>"},
      {{"shell", "Bash"}, "invalid value 'Bash' for '<SHELL>'\n  [possible values: bash, zsh]"},
      {{"group", "rename"}, "unrecognized subcommand 'rename'"},
      {{"help", "nope"}, "unrecognized subcommand 'nope'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto r = run(c.argv);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().exit_status, 2);
    EXPECT_EQ(r.error().stream, OutStream::Stderr);
    // The report only has to contain the fragment, not match it exactly.
    EXPECT_NE(r.error().text.plain().find(c.fragment), std::string::npos) << r.error().text.plain();
  }
}

// Help and version requests also come back as non-ok Outcomes, but on stdout with status 0. An
// empty line, or a bare `group`, prints help to stderr with status 2.
TEST(Parser, HelpVersionAndEmptyCommandLines) {
  struct Case {
    std::vector<std::string> argv;
    OutStream stream;
    int status;
    std::string starts_with;
  };
  const std::string root_help_start = "A toy command\n\nUsage: toy [OPTIONS] <COMMAND>\n\nCommands:\n  run    Run the toy\n";
  // The `help` subcommand, -h and --help all produce the same root page; `help group add` and
  // `group help add` both reach add.
  const Case cases[] = {
      {{}, OutStream::Stderr, 2, root_help_start},
      {{"-h"}, OutStream::Stdout, 0, root_help_start},
      {{"--help"}, OutStream::Stdout, 0, root_help_start},
      {{"help"}, OutStream::Stdout, 0, root_help_start},
      {{"-V"}, OutStream::Stdout, 0, "toy 1.2.3\n"},
      {{"--version", "run"}, OutStream::Stdout, 0, "toy 1.2.3\n"},
      {{"run", "-h"}, OutStream::Stdout, 0, "Run the toy\n\nUsage: toy run [OPTIONS] --name <NAME> --id <ID>\n"},
      {{"help", "run"}, OutStream::Stdout, 0, "Run the toy\n\nUsage: toy run [OPTIONS] --name <NAME> --id <ID>\n"},
      {{"group"}, OutStream::Stderr, 2, "Manage items\n\nUsage: toy group [OPTIONS] <COMMAND>\n"},
      {{"-m", "fast", "group"}, OutStream::Stderr, 2, "Manage items\n\nUsage: toy group [OPTIONS] <COMMAND>\n"},
      {{"group", "help", "add"}, OutStream::Stdout, 0, "Add an item\n\nUsage: toy group add [OPTIONS] <NAME>\n"},
      {{"help", "group", "add"}, OutStream::Stdout, 0, "Add an item\n\nUsage: toy group add [OPTIONS] <NAME>\n"},
      {{"help", "help"}, OutStream::Stdout, 0,
       "Print this message or the help of the given subcommand(s)\n\nUsage: toy help [COMMAND]...\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto r = run(c.argv);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().stream, c.stream);
    EXPECT_EQ(r.error().exit_status, c.status);
    // rfind with position 0 can only match at the start, so this checks that the report begins
    // with the expected text.
    EXPECT_EQ(r.error().text.plain().rfind(c.starts_with, 0), 0u) << r.error().text.plain();
  }
}

// The toy with the bodies of `run` and `group` deferred: each fill counts
// itself and adds what the eager definition holds.
int deferred_fills = 0;

// Copies the args of the eager `run` (index 0, the slot deferred_toy replaces with this fill) and
// counts the call.
void fill_run(Command& cmd) {
  ++deferred_fills;
  // toy_command() builds a fresh definition on each call, so the copy shares nothing with the
  // command being filled.
  cmd.args = toy_command().subcommands[0].args;
}

void fill_group(Command& cmd) {
  ++deferred_fills;
  // Only the subcommand list and two behaviour flags are copied; name and about were already set
  // by declared_only.
  const Command eager = toy_command().subcommands[2];
  cmd.subcommands = eager.subcommands;
  cmd.subcommand_required = eager.subcommand_required;
  cmd.help_when_empty = eager.help_when_empty;
}

// Keeps name and about so the parent's command list can be shown without filling; everything else
// waits for `fill`.
Command declared_only(const Command& eager, void (*fill)(Command&)) {
  Command c;
  c.name = eager.name;
  c.about = eager.about;
  c.fill = fill;
  return c;
}

Command deferred_toy() {
  Command root = toy_command();
  // Slot 0 is `run` and slot 2 is `group`; `own` and `shell` stay eager.
  root.subcommands[0] = declared_only(root.subcommands[0], &fill_run);
  root.subcommands[2] = declared_only(root.subcommands[2], &fill_group);
  return root;
}

// A match result as text: each level's ids with their raw values.
std::string describe(const Matches& m) {
  std::string out;
  // Each id lists its raw words with trailing commas and is marked "(given)" when its source is
  // the command line, so defaults and given values print differently.
  for (const auto& [id, match] : m.args) {
    out += id + "=";
    for (const auto& raw : match.raw) out += raw + ",";
    out += match.source == ValueSource::CommandLine ? "(given) " : " ";
  }
  // Recurses into the chosen subcommand, so the whole path of levels appears in one string.
  if (m.chosen() != nullptr) out += "[" + m.chosen()->name + ": " + describe(m.chosen()->matches) + "]";
  return out;
}

TEST(Parser, DeferredBodiesAreFilledOnlyWhenReachedAndReadAsEagerOnes) {
  // Covers help pages, successes, typos and missing values, so deferred filling must not change
  // any output or status.
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"-h"},
      {"help"},
      {"help", "run"},
      {"help", "group", "add"},
      {"run", "-h"},
      {"run", "--help"},
      {"run"},
      {"run", "--nme", "x"},
      base_run({"-v", "--tag", "a:b", "--tag", "c:d", "-m", "fast"}),
      {"group"},
      {"group", "-h"},
      {"group", "add", "item"},
      {"group", "help", "add"},
      {"-m", "fast", "group", "list"},
      {"gruop"},
      {"own", "--mode", "fast"},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(::testing::PrintToString(line));
    std::vector<std::string> argv = line;
    argv.insert(argv.begin(), "toy");
    auto eager = parse(toy_command(), argv);
    auto deferred = parse(deferred_toy(), argv);
    // Both variants must agree on success or failure before their results are compared.
    ASSERT_EQ(eager.ok(), deferred.ok());
    if (eager.ok()) {
      EXPECT_EQ(describe(eager.value()), describe(deferred.value()));
    } else {
      EXPECT_EQ(eager.error().text.plain(), deferred.error().text.plain());
      EXPECT_EQ(eager.error().exit_status, deferred.error().exit_status);
    }
  }
  // The loop above already triggered fills, so the counter is reset before counting precisely.
  deferred_fills = 0;
  // `own` is eager, so reaching it fills nothing.
  ASSERT_TRUE(parse(deferred_toy(), {"toy", "own"}).ok());
  EXPECT_EQ(deferred_fills, 0);
  // Reaching `run` fills it once; `group` is never reached, so it stays unfilled.
  ASSERT_TRUE(parse(deferred_toy(), {"toy", "run", "--name", "n", "--id", "1"}).ok());
  EXPECT_EQ(deferred_fills, 1);
  // prepare fills every deferred body on a fresh deferred toy: `run` and `group`, taking the count
  // from 1 to 3.
  const Command whole = prepare(deferred_toy(), "toy");
  EXPECT_EQ(deferred_fills, 3);
  // After filling, the fill pointer is cleared, and the help page equals that of the prepared
  // eager toy.
  EXPECT_EQ(whole.subcommands[0].fill, nullptr);
  EXPECT_EQ(help_page(whole.subcommands[0], true).plain(),
            help_page(prepare(toy_command(), "toy").subcommands[0], true).plain());
}

TEST(Help, ListsOptionsInOrderWithDefaultsAndValues) {
  auto r = run({"run", "-h"});
  ASSERT_FALSE(r.ok());
  const std::string text = r.error().text.plain();
  // Pieces must appear in this order, some split across an option's line and its help text, e.g.
  // "How many [default: 3]" after the count option.
  const std::vector<std::string> in_order = {
      "  -s, --speed <SPEED>  ",     "  -c, --count <COUNT>  ",   "How many [default: 3]",
      "      --tag <A:B>  ",          "  -v, --verbose  ",         "[default: low] [possible values: low, high]",
      "      --twist [<TWIST>]  ",    "[default: true] [possible values: true, false]",
      "  -m, --mode <MODE>  ",        "[possible values: fast, slow]",
      "  -h, --help  ",               "Print help (see more with '--help')",
  };
  // Each search starts where the previous piece was found, so any piece missing or out of order
  // fails the assertion.
  std::size_t at = 0;
  for (const auto& piece : in_order) {
    const std::size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece << "\n" << text;
    at = found;
  }
  // Neither "hi]" nor "hi," may appear, so the alias is absent from the possible-values list.
  EXPECT_EQ(text.find("hi]"), std::string::npos) << "aliases stay hidden";
  EXPECT_EQ(text.find("hi,"), std::string::npos) << "aliases stay hidden";
}

TEST(Help, LongHelpListsPerValueHelp) {
  auto r = run({"run", "--help"});
  ASSERT_FALSE(r.ok());
  const std::string text = r.error().text.plain();
  // In long help, each description sits on its own indented line, followed by per-value help and
  // then the default.
  EXPECT_NE(text.find("  -m, --mode <MODE>\n          Mode of work\n\n          Possible values:\n"
                      "          - fast: Quick and rough\n          - slow: Careful\n\n          [default: slow]\n"),
            std::string::npos)
      << text;
  // The help entry's text changes with the form used, pointing to '-h' in long help and to
  // '--help' in short help.
  EXPECT_NE(text.find("Print help (see a summary with '-h')"), std::string::npos);
}

TEST(Help, WrapsLongHelpTextsWithinTheWidth) {
  Command c;
  c.name = "w";
  // Help text: a 30-character word, a single 200-character word that cannot fit any line, then
  // many short words that must wrap.
  c.args.push_back(Arg::option("long_text").help_text(std::string(30, 'x') + " " + std::string(200, 'y') + " " +
                                                    "word word word word word word word word word word word word"));
  auto r = parse(c, {"w", "-h"});
  ASSERT_FALSE(r.ok());
  // Walks the report one newline-terminated line at a time.
  for (std::size_t start = 0, end; start < r.error().text.plain().size(); start = end + 1) {
    const std::string& t = r.error().text.plain();
    end = t.find('\n', start);
    const std::string line = t.substr(start, end - start);
    // Only a single word longer than the width may overflow.
    if (line.find('y') == std::string::npos) {
      // display_width is used rather than byte length.
      EXPECT_LE(display_width(line), kHelpWidth) << line;
    }
  }
}

TEST(Outcome, RendersColourOnlyWhenAsked) {
  auto r = run({"--bogus"});
  ASSERT_FALSE(r.ok());
  // The same Outcome is rendered twice; only the flag differs.
  const std::string plain = render_outcome(r.error(), false);
  const std::string coloured = render_outcome(r.error(), true);
  // The plain rendering must hold no escape byte at all.
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  // The coloured form wraps both the error label and the offending word in their own escape
  // sequences.
  EXPECT_NE(coloured.find("\x1b[1m\x1b[31merror:\x1b[0m"), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[33m--bogus\x1b[0m"), std::string::npos);
}

TEST(Outcome, ColourDecisionFollowsTerminalAndVariables) {
  struct Case {
    bool terminal;
    std::vector<std::pair<std::string, std::string>> env;
    bool colour;
  };
  // A terminal means colour unless TERM is dumb, NO_COLOR is non-empty or CLICOLOR is 0.
  // CLICOLOR_FORCE other than 0 enables colour without a terminal, but a non-empty NO_COLOR still
  // overrides it. CLICOLOR=1 alone does not enable colour without a terminal.
  const Case cases[] = {
      {true, {}, true},
      {false, {}, false},
      {true, {{"TERM", "dumb"}}, false},
      {true, {{"NO_COLOR", "1"}}, false},
      {true, {{"NO_COLOR", ""}}, true},
      {false, {{"CLICOLOR_FORCE", "1"}}, true},
      {false, {{"CLICOLOR_FORCE", "0"}}, false},
      {false, {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false},
      {true, {{"CLICOLOR", "0"}}, false},
      {true, {{"CLICOLOR", "1"}}, true},
      {false, {{"CLICOLOR", "1"}}, false},
  };
  for (const auto& c : cases) {
    // The environment comes from the case's pairs and yields nullopt for absent names, so the test
    // never reads the process environment.
    auto env = [&](const char* name) -> std::optional<std::string> {
      for (const auto& [k, v] : c.env) {
        if (k == name) return v;
      }
      return std::nullopt;
    };
    EXPECT_EQ(decide_colour(c.terminal, env), c.colour) << c.terminal << " " << ::testing::PrintToString(c.env);
  }
}

TEST(Outcome, UsageErrorForAMessageShowsTheRootUsage) {
  // usage_error wraps a free-form message in the standard report, adding the root usage line and
  // the help hint.
  const Outcome o = usage_error(toy_command(), "toy", "a subcommand is required but one was not provided");
  EXPECT_EQ(o.exit_status, 2);
  EXPECT_EQ(o.stream, OutStream::Stderr);
  EXPECT_EQ(o.text.plain(),
            "error: a subcommand is required but one was not provided\n\nUsage: toy [OPTIONS] <COMMAND>\n\n"
            "For more information, try '--help'.\n");
}

TEST(Parser, ProgramNameComesFromTheFileNameOfArgvZero) {
  // Only the file name of argv[0] is used; an empty argv[0] falls back to the given default.
  EXPECT_EQ(program_name("/opt/x/other-name", "toy"), "other-name");
  EXPECT_EQ(program_name("", "toy"), "toy");
  // "-m fast" without a subcommand fails, so the report shows a usage line built from the renamed
  // program.
  auto r = parse(toy_command(), {"./bin/renamed", "-m", "fast"});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text.plain().find("Usage: renamed [OPTIONS] <COMMAND>"), std::string::npos);
}

}  // namespace
}  // namespace marvane::cli
