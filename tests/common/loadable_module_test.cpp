// Loadable modules: where they are looked for, and every way opening one
// can fail, with a small fixture module built for these tests.

#include "common/loadable_module.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/executable_path.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

extern "C" {
// C layout of the fixture's table: the common header first, then one function. Its sizeof is the
// table size the identity expects.
typedef struct module_fixture_api {
  marvane_module_header header;
  int (*answer)(void);
} module_fixture_api;
}

// Fields are file name, entry symbol, interface version 7 and table size. The other entry symbols
// used below each make opening fail in a different way.
ModuleIdentity fixture_identity(const char* entry = "fixture_good", const char* file_name = "fixture.so") {
  return {file_name, entry, 7, sizeof(module_fixture_api)};
}

// Places a copy of the fixture module in a folder under the given name.
fs::path place_fixture(const fs::path& folder, const std::string& name = "fixture.so") {
  fs::create_directories(folder);
  fs::copy_file(MARVANE_MODULE_FIXTURE, folder / name, fs::copy_options::overwrite_existing);
  return folder / name;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The folders are the executable's own folder, then lib/marvane under that folder's parent. For
// example, /opt/m/bin/marvane gives /opt/m/bin and then /opt/m/lib/marvane.
TEST(LoadableModule, FoldersAreTheExecutablesOwnThenLibMarvaneBesideIt) {
  EXPECT_EQ(module_folders("/opt/m/bin/marvane"), (std::vector<fs::path>{"/opt/m/bin", "/opt/m/lib/marvane"}));
  EXPECT_EQ(module_folders("/work/build/marvane"),
            (std::vector<fs::path>{"/work/build", "/work/lib/marvane"}));
  const auto self = running_executable_path();
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->is_absolute()) << *self;
  // The running executable is this test binary, named test_common.
  EXPECT_EQ(self->filename(), "test_common");
}

TEST(LoadableModule, OpensTheFirstFolderThatHasTheFile) {
  TempDir dir;
  const fs::path executable = dir.path / "bin" / "marvane";
  const fs::path installed = place_fixture(dir.path / "lib" / "marvane");

  // Only lib/marvane holds the module here. The fixture's answer function returns 42.
  auto opened = open_module(fixture_identity(), executable);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(reinterpret_cast<const module_fixture_api*>(opened.value())->answer(), 42);

  // One beside the executable comes first; a broken one there is not
  // passed over for the good one further on.
  const fs::path beside = dir.path / "bin" / "fixture.so";
  fs::create_directories(beside.parent_path());
  TempDir other;
  // A text file named like the module sits in the first folder. The error names that file and
  // never the good copy, so the search stops at the first folder where the file exists.
  fs::copy_file(other.write_file("broken.so", "not a shared object"), beside);
  auto broken = open_module(fixture_identity(), executable);
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(has(broken.error(), beside.string())) << broken.error();
  EXPECT_FALSE(has(broken.error(), installed.string())) << broken.error();
}

// The fixture is placed in the current folder and on LD_LIBRARY_PATH, yet it is not found. Both
// are restored before the asserts, so a failing ASSERT cannot leave them changed for later tests.
TEST(LoadableModule, MissingModuleNamesWhereItWasLookedFor) {
  TempDir dir;
  // Neither the current folder nor a library path of the environment is
  // searched.
  place_fixture(dir.path);
  const fs::path before = fs::current_path();
  fs::current_path(dir.path);
  ::setenv("LD_LIBRARY_PATH", dir.path.c_str(), 1);
  auto missing = open_module(fixture_identity(), fs::path("/nowhere/bin/marvane"));
  ::unsetenv("LD_LIBRARY_PATH");
  fs::current_path(before);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "fixture.so was not found in /nowhere/bin or /nowhere/lib/marvane");

  // Without the executable's path there are no folders to search, and a distinct message says so.
  auto unknown = open_module(fixture_identity(), std::nullopt);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "fixture.so cannot be found: the running program's own path is not known");
}

TEST(LoadableModule, RefusesWhatItCannotUse) {
  TempDir dir;
  const fs::path file = place_fixture(dir.path);
  const fs::path text = dir.write_file("text.so", "not a shared object");
  struct Case {
    fs::path file;
    ModuleIdentity identity;
    std::string expected;
  };
  // Each case checks only part of the error. For the text file only the "text.so: " prefix is
  // checked.
  const Case cases[] = {
      {dir.path / "absent.so", fixture_identity(), "absent.so: cannot open shared object file"},
      {text, fixture_identity(), "text.so: "},
      {file, fixture_identity("fixture_missing"), "fixture.so: no entry point fixture_missing"},
      {file, fixture_identity("fixture_none"), "fixture.so: entry point fixture_none gave no table"},
      {file, fixture_identity("fixture_newer"), "fixture.so: interface version 8, expected version 7"},
      {file, fixture_identity("fixture_short"),
       "fixture.so: table of " + std::to_string(sizeof(marvane_module_header)) + " bytes, expected " +
           std::to_string(sizeof(module_fixture_api))},
  };
  for (const Case& c : cases) {
    auto opened = open_module_file(c.file, c.identity);
    ASSERT_FALSE(opened.ok()) << c.identity.entry_symbol;
    EXPECT_TRUE(has(opened.error(), c.expected)) << opened.error();
  }
}

// LazyModule keeps the outcome of its first get. A failure stays after the file appears, until
// use_file names a file again; then the next get opens it. A success returns the same table
// pointer even after the file is deleted.
TEST(LoadableModule, LazyModuleOpensOnceAndKeepsTheOutcome) {
  TempDir dir;
  const fs::path file = place_fixture(dir.path);
  LazyModule<module_fixture_api> module(fixture_identity());
  module.use_file(dir.path / "absent.so");
  auto absent = module.get();
  ASSERT_FALSE(absent.ok());
  place_fixture(dir.path, "absent.so");
  EXPECT_FALSE(module.get().ok());  // the failure is kept, not retried

  module.use_file(file);
  auto opened = module.get();
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened.value()->answer(), 42);
  fs::remove(file);  // an open module does not need its file any more
  EXPECT_EQ(module.get().value(), opened.value());
}

}  // namespace
}  // namespace marvane
