/*
 * Tests generate_completion by running its scripts through real shells. Each script is written to
 * a temporary file and checked with the shell's own syntax mode. The bash and fish scripts are
 * also sourced and asked for candidates. run_command wraps popen so a test gets the exit status
 * and combined output of a command line. toy_command supplies the subcommands, options and values
 * the offers are expected to contain.
 */
#include "cli/completion.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cli/toy_command.hpp"

namespace marvane::cli {
namespace {

using testing::toy_command;

struct ShellRun {
  int status = -1;
  std::string out;
};

// Runs a shell command line; its standard error joins standard output.
ShellRun run_command(const std::string& command) {
  ShellRun r;
  // Adding 2>&1 sends the shell's error text into out, so a failed syntax check shows its
  // diagnostics in the failure message.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(pipe);
  // A command ended by a signal, like a failed popen, leaves status at -1, which never matches the
  // 0 a check expects.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// command -v exits with 0 only when the tool can be found.
bool have(const std::string& tool) { return run_command("command -v " + tool + " >/dev/null").status == 0; }

std::string write_temp(const std::string& text, const std::string& suffix) {
  // The pid in the name keeps parallel test processes apart; within one process, the same suffix
  // writes over the same file.
  std::string path = ::testing::TempDir() + "marvane_completion_" + std::to_string(getpid()) + suffix;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A definition whose texts carry every character a shell treats specially.
Command awkward_command() {
  Command c = toy_command();
  // These texts land inside the generated quoting. A script passes the syntax check only if each
  // shell's quotes, dollar signs, backticks, brackets and backslashes are escaped.
  c.about = "It's \"quoted\" $HOME `cmd` [x]: y\\z";
  c.subcommands[0].about = "Runs: it's $(echo no) `x` [a] \\ ; & |";
  c.subcommands[0].args[0].help = "Speed: 'a' \"b\" $PATH `c` [d] {e} \\f ; g & h | i # j";
  return c;
}

TEST(Completion, ScriptsPassTheShellsSyntaxCheck) {
  struct Case {
    Shell shell;
    std::string checker;  // how to check the syntax of the file
    std::string suffix;
  };
  const Case cases[] = {
      {Shell::Bash, "bash -n", ".bash"},
      {Shell::Zsh, "zsh -n", ".zsh"},
      {Shell::Fish, "fish -n", ".fish"},
  };
  for (const auto& c : cases) {
    const std::string tool = c.checker.substr(0, c.checker.find(' '));
    // A missing bash, zsh or fish fails this test instead of skipping it, unlike the fish offers
    // test below.
    if (!have(tool)) {
      ADD_FAILURE() << tool << " is not installed";
      continue;
    }
    for (const Command& def : {toy_command(), awkward_command()}) {
      const std::string path = write_temp(generate_completion(c.shell, def, "toy"), c.suffix);
      const ShellRun r = run_command(c.checker + " " + path);
      EXPECT_EQ(r.status, 0) << tool << ":\n" << r.out;
      std::remove(path.c_str());
    }
  }
}

// Sources the bash script and asks it to complete the words; prints the offers.
std::string bash_offers(const std::string& script_path, const std::string& words, int cword) {
  // The script is sourced in a non-interactive bash, COMP_WORDS and COMP_CWORD are set by hand,
  // and _toy is called directly; each COMPREPLY entry prints on its own line. words goes into an
  // array literal, so an empty word must be written as "".
  const std::string cmd = "bash -c 'source " + script_path + "; COMP_WORDS=(" + words + "); COMP_CWORD=" +
                          std::to_string(cword) + "; _toy; printf \"%s\\n\" \"${COMPREPLY[@]}\"'";
  return run_command(cmd).out;
}

TEST(Completion, BashOffersSubcommandsOptionsAndValues) {
  const std::string path = write_temp(generate_completion(Shell::Bash, toy_command(), "toy"), ".bash");
  struct Case {
    std::string words;
    int cword;
    std::string offers;
  };
  // cword is the index of the word being completed. A global -m fast placed before it leaves the
  // offers unchanged. After --mode or --level, only that option's values are offered, filtered by
  // the typed prefix.
  const Case cases[] = {
      {"toy \"\"", 1, "run\nown\ngroup\nshell\nhelp\n"},
      {"toy r", 1, "run\n"},
      {"toy -m fast \"\"", 3, "run\nown\ngroup\nshell\nhelp\n"},
      {"toy group \"\"", 2, "add\nlist\nhelp\n"},
      {"toy --mode \"\"", 2, "fast\nslow\n"},
      {"toy run --level h", 3, "high\n"},
      {"toy run --mo", 2, "--mode\n"},
      {"toy shell \"\"", 2, "bash\nzsh\n"},
      {"toy help \"\"", 2, "run\nown\ngroup\nshell\nhelp\n"},
      {"toy group add --m", 3, "--mode\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bash_offers(path, c.words, c.cword), c.offers) << c.words;
  }
  std::remove(path.c_str());
}

TEST(Completion, FishOffersSubcommandsAndValues) {
  if (!have("fish")) GTEST_SKIP() << "fish is not installed";
  const std::string path = write_temp(generate_completion(Shell::Fish, toy_command(), "toy"), ".fish");
  struct Case {
    std::string line;
    std::string offers;  // the candidates, without descriptions, sorted by fish
  };
  const Case cases[] = {
      {"toy ", "group help own run shell "},
      {"toy -m fast group ", "add help list "},
      {"toy run --level ", "high low "},
      {"toy shell ", "bash zsh "},
  };
  for (const auto& c : cases) {
    // complete -C prints each candidate with a tab and a description. Splitting on the tab keeps
    // the candidate, and each one is echoed with a trailing space.
    const ShellRun r = run_command("fish -c 'source " + path + "; for l in (complete -C \"" + c.line +
                                   "\"); echo -n (string split \\t -- $l)[1]\" \"; end'");
    EXPECT_EQ(r.out, c.offers) << c.line;
  }
  std::remove(path.c_str());
}

TEST(Completion, EveryShellCoversEverySubcommandAndOption) {
  // All five shells get a weaker check: each script must contain every name somewhere, without
  // being run.
  for (Shell shell : {Shell::Bash, Shell::Elvish, Shell::Fish, Shell::PowerShell, Shell::Zsh}) {
    const std::string script = generate_completion(shell, toy_command(), "toy");
    for (const char* word : {"run", "own", "group", "add", "list", "shell", "speed", "twist", "tag",
                             "mode", "fast", "slow", "high", "bash", "zsh"}) {
      EXPECT_NE(script.find(word), std::string::npos) << static_cast<int>(shell) << " lacks " << word;
    }
  }
}

}  // namespace
}  // namespace marvane::cli
