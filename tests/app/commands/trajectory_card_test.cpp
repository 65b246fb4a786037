// The trajectory command's dope card run in process, where the test owns the
// clock and the home folder: the date line follows the injected clock, and
// the fonts in the home folder are the ones the environment names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry.hpp"
#include "support/argv.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

using test_support::program_argv;
using test_support::TempDir;

// Runs the trajectory command in process with a temporary home folder, a fixed environment, a real
// file system, captured diagnostics and an injected wall clock.
class TrajectoryCard : public ::testing::Test {
 protected:
  // Diagnostics are cleared first, so each run's text stands alone. The command writes a PDF dope
  // card to card_.
  int run_at(long long unix_seconds) {
    diagnostics_.clear();
    const std::vector<std::string> args = {"trajectory", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308",
                                           "--sample-trajectory", "-o", "pdf", "--output-file", card_};
    return run_marvane(program_argv(args),
                       AppSystem{diagnostics_, environment_, files_, fixed_wall_clock(unix_seconds)});
  }

  // Extracts the card's text with the system pdftotext, writing to stdout; a non-zero exit fails
  // the test.
  std::string card_text() const {
    test_support::RunOptions options;
    options.binary = "/usr/bin/pdftotext";
    options.args = {card_, "-"};
    const test_support::RunResult r = test_support::run(options);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  // Declared first on purpose: members initialise in declaration order, and card_ and environment_
  // are built from home_.
  TempDir home_;
  std::string card_ = home_.file("card.pdf");
  // HOME points at the temporary folder, so any fonts the card looks for under the home folder
  // come from this test.
  FixedEnvironment environment_{FixedEnvironment::Variables{{"HOME", home_.path.string()}}};
  FileSystem files_;
  CapturedDiagnostics diagnostics_;
};

TEST_F(TrajectoryCard, DateLineReadsTheInjectedClockOnATwelveHourDial) {
  struct Case {
    long long seconds;
    const char* date;
  };
  const Case cases[] = {
      {1772325000, "Sun Mar 01 12:30:00 AM UTC 2026"},  // 00:30
      {1772368200, "Sun Mar 01 12:30:00 PM UTC 2026"},  // 12:30
      {1772370300, "Sun Mar 01 01:05:00 PM UTC 2026"},  // 13:05
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run_at(c.seconds), 0) << diagnostics_.text();
    // rfind with position 0 checks that the diagnostics begin with this confirmation line.
    EXPECT_EQ(diagnostics_.text().rfind("PDF dope card written to: " + card_ + "\n  ", 0), 0u)
        << diagnostics_.text();
    const std::string text = card_text();
    // The expected dates show the clock printed in UTC on a 12-hour dial; midnight past 30 minutes
    // reads 12:30 AM.
    EXPECT_NE(text.find(c.date), std::string::npos) << c.date << "\n" << text;
  }
}

TEST_F(TrajectoryCard, FontsInTheHomeFolderComeBeforeTheBuiltInCopies) {
  // A file at the home font path that is not a font makes the run fail with PdfError, which shows
  // it is used before the built-in copy.
  home_.write_file(".marvane/fonts/LiberationSans-Bold.ttf", "not a font");
  EXPECT_EQ(run_at(0), 1);
  EXPECT_NE(diagnostics_.text().find("PdfError"), std::string::npos) << diagnostics_.text();
}

}  // namespace
}  // namespace marvane
