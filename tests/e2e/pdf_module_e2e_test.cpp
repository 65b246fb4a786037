// The PDF module as the real executable finds it: beside itself or in
// lib/marvane of an installed tree, never in the current folder; without it
// every other run works and a card is a clear error.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace marvane::test_support;

const std::vector<std::string> kShot = {"trajectory", "-v", "2700", "-b", "0.475", "-m", "168", "-d", "0.308"};
const std::vector<std::string> kCard = {"--sample-trajectory", "-o", "pdf", "--output-file", "card.pdf"};

// A copy of the executable in <tree>/bin.
fs::path install_binary(const TempDir& tree) {
  fs::create_directories(tree.path / "bin");
  fs::copy_file(MARVANE_BINARY, tree.path / "bin" / "marvane");
  return tree.path / "bin" / "marvane";
}

RunResult run_from(const fs::path& binary, const fs::path& folder, const std::vector<std::string>& args) {
  RunOptions options;
  options.binary = binary.string();
  options.args = args;
  options.env = {{"HOME", folder.string()}, {"LD_LIBRARY_PATH", folder.string()}};
  options.working_dir = folder.string();
  return run(options);
}

TEST(PdfModuleE2e, WithoutTheModuleOnlyTheCardFails) {
  TempDir tree;
  TempDir work;
  const fs::path binary = install_binary(tree);
  // A module in the current folder (and on the library path) is not used.
  fs::copy_file(MARVANE_PDF_MODULE, work.path / "marvane-pdf.so");

  const RunResult plain = run_from(binary, work.path, kShot);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("TRAJECTORY RESULTS"), std::string::npos) << plain.out;

  const RunResult card = run_from(binary, work.path, with(kShot, kCard));
  EXPECT_EQ(card.status, 1);
  EXPECT_FALSE(card.signaled);
  EXPECT_EQ(card.out, "");
  EXPECT_EQ(card.err, "Error: \"PDF support is not available: marvane-pdf.so was not found in " +
                          (tree.path / "bin").string() + " or " + (tree.path / "lib" / "marvane").string() +
                          "\"\n");
  EXPECT_FALSE(fs::exists(work.path / "card.pdf"));

  // A file of that name that is no module: an error, not a crash.
  tree.write_file("bin/marvane-pdf.so", "not a shared object");
  const RunResult broken = run_from(binary, work.path, with(kShot, kCard));
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err.rfind("Error: \"PDF support is not available: " + (tree.path / "bin").string() +
                                 "/marvane-pdf.so: ",
                             0),
            0u)
      << broken.err;
  EXPECT_FALSE(fs::exists(work.path / "card.pdf"));
}

TEST(PdfModuleE2e, InstalledTreeIsFoundThroughALink) {
  TempDir tree;
  TempDir work;
  const fs::path binary = install_binary(tree);
  fs::create_directories(tree.path / "lib" / "marvane");
  fs::copy_file(MARVANE_PDF_MODULE, tree.path / "lib" / "marvane" / "marvane-pdf.so");
  fs::create_directories(tree.path / "elsewhere");
  fs::create_symlink(binary, tree.path / "elsewhere" / "marvane");

  const RunResult card = run_from(tree.path / "elsewhere" / "marvane", work.path, with(kShot, kCard));
  ASSERT_EQ(card.status, 0) << card.err;
  EXPECT_EQ(card.err.rfind("PDF dope card written to: card.pdf\n", 0), 0u) << card.err;
  EXPECT_TRUE(fs::file_size(work.path / "card.pdf") > 1000);
}

}  // namespace
}  // namespace marvane::e2e
