// Checks of the child-process helper itself, run against the system shell
// so they do not depend on what the program under test does.

#include <gtest/gtest.h>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

RunOptions shell(const std::string& script) {
  RunOptions options;
  options.binary = "/bin/sh";
  options.args = {"-c", script};
  return options;
}

TEST(E2eSupport, PassesStdinEnvironmentAndStatus) {
  RunOptions options = shell("cat; printf '%s' \"$E2E_VALUE\" >&2; exit 3");
  options.stdin_text = "line one\nline two\n";
  options.env = {{"E2E_VALUE", "hello world"}};
  RunResult r = run(options);
  EXPECT_EQ(r.out, "line one\nline two\n");
  EXPECT_EQ(r.err, "hello world");
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(r.signaled);
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{"line one", "line two"}));
}

TEST(E2eSupport, ClosedAndBrokenStreams) {
  RunOptions closed = shell("if printf x 2>/dev/null; then exit 0; else exit 9; fi");
  closed.stdout_mode = StreamMode::Closed;
  EXPECT_EQ(run(closed).status, 9);

  // The shell is killed by SIGPIPE (default action restored in the child).
  RunOptions broken = shell("printf x; exit 0");
  broken.stdout_mode = StreamMode::BrokenPipe;
  RunResult r = run(broken);
  EXPECT_TRUE(r.signaled);
  EXPECT_EQ(r.status, 128 + 13);
}

TEST(E2eSupport, TempDirWritesAndRemoves) {
  std::string kept;
  {
    TempDir dir;
    kept = dir.path;
    std::string file = dir.write_file("a/b.txt", "data");
    RunResult r = run(shell("cat '" + file + "'"));
    EXPECT_EQ(r.out, "data");
  }
  EXPECT_NE(run(shell("test -e '" + kept + "'")).status, 0);
}

}  // namespace
}  // namespace marvane::e2e
