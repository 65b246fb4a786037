// The entry point as a user meets it: help, version, usage errors, the
// error forms of a failed branch, closed descriptors and broken pipes.

#include <gtest/gtest.h>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

TEST(EntryPoint, HelpVersionAndUsageStatuses) {
  RunResult none = run(std::vector<std::string>{});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(none.out.empty());
  EXPECT_NE(none.err.find("Usage:"), std::string::npos) << none.err;

  // --version writes only the name and version line, to standard output.
  RunResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "marvane 0.22.17\n");
  EXPECT_TRUE(version.err.empty());

  RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("trajectory"), std::string::npos);

  struct Usage {
    std::vector<std::string> args;
  };
  // Each case fails at argument parsing: --version after a subcommand, an unknown option or
  // command, the unit name si, and profile without a subcommand. All must give status 2, nothing
  // on standard output and some text on standard error.
  const Usage usage_errors[] = {
      {{"trajectory", "--version"}},
      {{"trajectory", "--no-such-option"}},
      {{"no-such-command"}},
      {{"-u", "si", "trajectory", "-m", "168", "-d", "0.308"}},
      {{"profile"}},
  };
  for (const Usage& u : usage_errors) {
    RunResult r = run(u.args);
    EXPECT_EQ(r.status, 2) << u.args.front() << " " << r.err;
    EXPECT_TRUE(r.out.empty()) << u.args.front();
    EXPECT_FALSE(r.err.empty()) << u.args.front();
  }
}

TEST(EntryPoint, ErrorValuesPrintTheirDebuggingForm) {
  // A value that parses but is out of range gives status 1 and an error in quoted form, with
  // bounds stated in the chosen units: Fahrenheit for imperial, hPa for metric.
  RunResult hot = run({"trajectory", "-m", "168", "-d", "0.308", "--temperature", "500"});
  EXPECT_EQ(hot.status, 1);
  EXPECT_TRUE(hot.out.empty());
  EXPECT_EQ(hot.err, "Error: \"--temperature 500 F is out of range (expected ~-148..392 F for imperial units)\"\n");

  RunResult thin = run({"-u", "metric", "trajectory", "-m", "10", "-d", "7.62", "--pressure", "5"});
  EXPECT_EQ(thin.status, 1);
  EXPECT_EQ(thin.err, "Error: \"--pressure 5 hPa is out of range (expected ~250..1100 hPa for metric units)\"\n");

  // An engine error keeps its record form.
  RunResult engine = run({"trajectory", "-m", "168", "-d", "0.308", "--auto-zero", "100000"});
  // --auto-zero 100000 asks for a zero the trajectory cannot reach, so the error comes from the
  // engine and is printed as the whole record, not only its message.
  EXPECT_EQ(engine.status, 1);
  EXPECT_EQ(engine.err,
            "Error: MarvaneError { message: \"Cannot find zero angle: trajectory cannot reach target distance at any "
            "angle\" }\n");
}

TEST(EntryPoint, ClosedStandardDescriptorsAreReopened) {
  // A run must still succeed when its standard descriptors are closed before it starts; with only
  // standard output closed, nothing may appear on standard error.
  RunOptions closed_out;
  closed_out.args = {"--version"};
  closed_out.stdout_mode = StreamMode::Closed;
  RunResult r = run(closed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.empty());

  RunOptions all_closed;
  all_closed.args = {"trajectory", "-m", "168", "-d", "0.308"};
  all_closed.stdin_closed = true;
  all_closed.stdout_mode = StreamMode::Closed;
  all_closed.stderr_mode = StreamMode::Closed;
  EXPECT_EQ(run(all_closed).status, 0);
}

TEST(EntryPoint, FailedWritesEndWithStatus101) {
  // Each failed write into a pipe with no reader must end with status 101 and not with a SIGPIPE
  // death. This holds whether the write was the version line, a report, an error message or the
  // help.
  RunOptions version;
  version.args = {"--version"};
  version.stdout_mode = StreamMode::BrokenPipe;
  RunResult r = run(version);
  EXPECT_FALSE(r.signaled);
  EXPECT_EQ(r.status, 101);
  EXPECT_NE(r.err.find("standard output"), std::string::npos);

  RunOptions report;
  report.args = {"trajectory", "-m", "168", "-d", "0.308"};
  report.stdout_mode = StreamMode::BrokenPipe;
  EXPECT_EQ(run(report).status, 101);

  // The error message itself cannot be written.
  RunOptions error;
  error.args = {"trajectory", "-m", "168", "-d", "0.308", "--temperature", "500"};
  error.stderr_mode = StreamMode::BrokenPipe;
  EXPECT_EQ(run(error).status, 101);

  // Help for a run without arguments goes to a broken standard error.
  RunOptions help;
  // With no arguments the usage text goes to the broken standard error, so the run ends with 101
  // instead of the usage status 2.
  help.stderr_mode = StreamMode::BrokenPipe;
  EXPECT_EQ(run(help).status, 101);
}

TEST(EntryPoint, ReaderThatStopsEarlyGives101) {
  // A long report piped into a reader that quits after one line.
  RunOptions pipeline;
  // bash is needed for PIPESTATUS, which holds marvane's own status inside the pipeline; the
  // argument after the script becomes $0, so the script runs MARVANE_BINARY. The tiny fixed time
  // step with --full produces enough CSV rows that writes are still going on after head exits.
  pipeline.binary = "/bin/bash";
  pipeline.args = {"-c",
                   "\"$0\" trajectory -m 168 -d 0.308 --use-rk4-fixed --time-step 0.0001 --full -o csv | head -1; "
                   "echo \"status ${PIPESTATUS[0]}\"",
                   MARVANE_BINARY};
  RunResult r = run(pipeline);
  // Only the CSV header line passes through head, and the status line then shows that marvane
  // itself ended with 101.
  EXPECT_EQ(r.out, "time_s,x_yd,y_yd,z_yd,velocity_fps,energy_ft-lb\nstatus 101\n");
}

}  // namespace
}  // namespace marvane::e2e
