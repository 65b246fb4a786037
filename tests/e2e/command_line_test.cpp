// The command line as a user meets it: help, version, usage errors, colour
// and the completion scripts, through the built binary.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

// Runs a shell command line and returns its exit status and output.
RunResult sh(const std::string& script) {
  // sh hands the whole script to /bin/sh -c as one argument, so pipes, redirections and quoting
  // inside it are read by the shell and not split by run.
  RunOptions o;
  o.binary = "/bin/sh";
  o.args = {"-c", script};
  return run(o);
}

// command -v exits with 0 only when the shell can find the tool, so a zero status means it is
// installed; the tool name goes into the script unquoted.
bool have(const std::string& tool) { return sh("command -v " + tool + " >/dev/null").status == 0; }

TEST(CommandLine, HelpVersionAndEmptyRun) {
  // With no arguments the binary ends with usage status 2 and writes nothing to standard output;
  // its help goes to standard error. rfind(prefix, 0) == 0 checks that err starts with the prefix,
  // not merely that it contains it.
  RunResult empty = run(std::vector<std::string>{});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err.rfind("High-performance marvane trajectory calculator\n\nUsage: marvane [OPTIONS] <COMMAND>\n", 0),
            0u);

  RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_NE(help.out.find("Commands:\n  trajectory"), std::string::npos);

  RunResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "marvane 0.22.17\n");

  // --version is accepted only before a subcommand; after trajectory it is an unknown argument and
  // a usage error.
  RunResult late_version = run({"trajectory", "--version"});
  EXPECT_EQ(late_version.status, 2);
  EXPECT_NE(late_version.err.find("unexpected argument '--version' found"), std::string::npos);

  // A command group named without one of its own subcommands behaves like the empty run: status 2,
  // and the group's help on standard error.
  RunResult profile = run({"profile"});
  EXPECT_EQ(profile.status, 2);
  EXPECT_EQ(profile.out, "");
  EXPECT_EQ(profile.err.rfind("Manage saved ballistic profiles\n", 0), 0u);

  // A velocity of 7000 is outside the accepted range, so argument parsing rejects it with status
  // 2; the whole message must match, including the bounds as printed.
  RunResult range = run({"zero", "-v", "7000", "-b", "0.5", "-m", "168", "-d", "0.308", "--target-distance", "100"});
  EXPECT_EQ(range.status, 2);
  EXPECT_EQ(range.err, "error: invalid value '7000 is not in range 0.000000..=6000.000000' for 'velocity'\n");
}

TEST(CommandLine, ColourFollowsTheVariables) {
  RunOptions forced;
  forced.args = {"--bogus"};
  // CLICOLOR_FORCE=1 must force colour even though standard error is a pipe here, and NO_COLOR is
  // removed so it cannot interfere; an ESC [ escape sequence anywhere in err marks colour.
  forced.env = {{"CLICOLOR_FORCE", "1"}};
  forced.unset_env = {"NO_COLOR"};
  RunResult r = run(forced);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("\x1b["), std::string::npos);

  // NO_COLOR added alongside CLICOLOR_FORCE must turn colour off, so NO_COLOR wins when both are
  // set.
  forced.env.push_back({"NO_COLOR", "1"});
  r = run(forced);
  EXPECT_EQ(r.err.find("\x1b["), std::string::npos);

  // With neither variable set and standard error going to a pipe, the message must begin with
  // plain text and no escape sequence.
  RunOptions piped;
  piped.args = {"--bogus"};
  piped.unset_env = {"CLICOLOR_FORCE", "NO_COLOR"};
  r = run(piped);
  EXPECT_EQ(r.err.rfind("error: unexpected argument '--bogus' found\n", 0), 0u);
}

TEST(CommandLine, CompletionScriptsForEveryShell) {
  // Each script must be over 1000 bytes and mention subcommands, option names and value choices
  // from several levels of the grammar, so a script covering only the top level fails.
  for (const char* shell : {"bash", "elvish", "fish", "powershell", "zsh"}) {
    RunResult r = run({"completions", shell});
    EXPECT_EQ(r.status, 0) << shell;
    EXPECT_EQ(r.err, "") << shell;
    EXPECT_GT(r.out.size(), 1000u) << shell;
    for (const char* word : {"trajectory", "monte-carlo", "range-table", "save", "delete", "imperial",
                             "wind-segment", "power_law", "statistics"}) {
      EXPECT_NE(r.out.find(word), std::string::npos) << shell << " lacks " << word;
    }
  }
}

// The elvish script only runs inside the interactive editor, so it is
// loaded into a plain map with a stand-in for the candidate builder.
TEST(CommandLine, ElvishCompletionCompilesAndOffersTheGrammar) {
  // A missing elvish skips this test, whereas the bash, zsh and fish test below records a failure
  // for a missing shell.
  if (!have("elvish")) GTEST_SKIP() << "elvish is not installed";
  TempDir dir;
  const std::string script = dir.file("marvane.elv");
  const std::string harness = dir.file("harness.elv");
  // MARVANE_BINARY must be a string literal, since it is joined at compile time to the literals on
  // either side of it.
  ASSERT_EQ(sh("'" MARVANE_BINARY "' completions elvish > '" + script + "'").status, 0);
  // The harness begins with an empty map named completer and a function cand that echoes its first
  // argument; sed turns the script's assignment to edit:completion:arg-completer into an entry of
  // that map and every edit:complex-candidate into cand, so the script can run outside the editor.
  // The escaped dollar keeps /bin/sh from expanding $w.
  const std::string build =
      "{ echo 'var completer = [&]'; echo \"fn cand {|w &display=''| echo \\$w }\"; "
      "sed 's/^set edit:completion:arg-completer\\[/set completer[/; s/edit:complex-candidate/cand/g' '" +
      script + "'; } > '" + harness + "'";
  ASSERT_EQ(sh(build).status, 0);
  // -compileonly parses and compiles the rewritten script without running it; on failure its
  // output is shown.
  RunResult compiled = sh("elvish -norc -compileonly '" + harness + "'");
  EXPECT_EQ(compiled.status, 0) << compiled.out << compiled.err;

  struct Case {
    std::string words;
    std::string offers;
  };
  // Each case calls the completer stored under marvane with the typed words, the last one being
  // the empty word to complete, and expects these candidates, one per line in this order, as a
  // single run of the output.
  const Case cases[] = {
      {"marvane profile ''", "save\nlist\nshow\ndelete\nhelp\n"},
      {"marvane trajectory --drag-model ''", "g1\ng7\n"},
  };
  for (const auto& c : cases) {
    // run.elv is rebuilt for every case from the harness plus one call line, so each case runs in
    // a fresh elvish.
    RunResult r = sh("{ cat '" + harness + "'; echo \"\\$completer[marvane] " + c.words + "\"; } > '" +
                     dir.file("run.elv") + "' && elvish -norc '" + dir.file("run.elv") + "'");
    EXPECT_NE(r.out.find(c.offers), std::string::npos) << c.words << ": " << r.out << r.err;
  }
}

TEST(CommandLine, CompletionScriptsPassTheShellsAndOfferTheGrammar) {
  TempDir dir;
  // Started under another name, the scripts still complete "marvane".
  const std::string renamed = dir.file("other-name");
  // Running through a symlink with another name gives the binary a different program path; the
  // greps below prove the scripts still register the name marvane.
  ASSERT_EQ(symlink(MARVANE_BINARY, renamed.c_str()), 0);
  for (const std::string shell : {"bash", "zsh", "fish"}) {
    // A missing shell is recorded as a failure, but the loop continues so the other shells are
    // still checked.
    if (!have(shell)) {
      ADD_FAILURE() << shell << " is not installed";
      continue;
    }
    const std::string file = dir.file("script." + shell);
    // The shells keep their own files under HOME: give them the test's folder.
    RunResult check = sh("'" + renamed + "' completions " + shell + " > '" + file + "' && HOME='" + dir.path.string() +
                         "' " + shell + " -n '" + file + "'");
    EXPECT_EQ(check.status, 0) << shell << ": " << check.out << check.err;
  }
  // These greps read the files written in the loop, so a shell missing above also makes its grep
  // fail.
  EXPECT_EQ(sh("grep -q \"complete -F _marvane .* 'marvane'\" '" + dir.file("script.bash") + "'").status, 0);
  EXPECT_EQ(sh("grep -q '^#compdef marvane$' '" + dir.file("script.zsh") + "'").status, 0);
  EXPECT_EQ(sh("grep -q \"^complete -c 'marvane'\" '" + dir.file("script.fish") + "'").status, 0);
  struct Case {
    std::string words;
    int cword;
    std::string offers;
  };
  // cword is the index in COMP_WORDS of the word being completed. With the global option -u metric
  // before profile it becomes 4, showing that global options are skipped when the subcommand is
  // found. The partial word e narrows the choices to a single value.
  const Case cases[] = {
      {"marvane \"\"", 1,
       "trajectory monte-carlo zero estimate-bc generate-bc-segments true-velocity mpbr come-ups wind-card "
       "stability range-table profile completions help "},
      {"marvane profile \"\"", 2, "save list show delete help "},
      {"marvane -u metric profile \"\"", 4, "save list show delete help "},
      {"marvane --units \"\"", 2, "metric imperial "},
      {"marvane trajectory --wind-shear-model e", 3, "ekman_spiral "},
      {"marvane completions \"\"", 2, "bash elvish fish powershell zsh "},
  };
  const std::string file = dir.file("script.bash");
  for (const auto& c : cases) {
    // _marvane is called directly with COMP_WORDS and COMP_CWORD set by hand. The bash script sits
    // inside single quotes in the outer sh script, so the cases write empty words with double
    // quotes. Each COMPREPLY entry is printed followed by a space.
    RunResult r = sh("bash -c 'source " + file + "; COMP_WORDS=(" + c.words + "); COMP_CWORD=" +
                     std::to_string(c.cword) + "; _marvane; printf \"%s \" \"${COMPREPLY[@]}\"'");
    EXPECT_EQ(r.out, c.offers) << c.words << "\n" << r.err;
  }
}

// A write to a pipe whose reading end is closed must come back as an error, giving a nonzero
// status and this message, instead of the process being killed by SIGPIPE.
TEST(CommandLine, CompletionsIntoAClosedPipeFail) {
  RunOptions o;
  o.args = {"completions", "zsh"};
  o.stdout_mode = StreamMode::BrokenPipe;
  RunResult r = run(o);
  EXPECT_FALSE(r.signaled);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err.rfind("failed to write completion file: ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace marvane::e2e
