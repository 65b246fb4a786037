#pragma once

// Loadable modules: shared objects that carry a rarely used feature and the
// libraries behind it, opened with the dynamic loader the first time the
// feature is used instead of at every start. A module is looked for only in
// fixed places relative to the running executable, never in the current
// folder nor anywhere an environment variable names. Its entry point hands
// back a table of C function pointers (common/module_abi.h) whose interface
// version is checked before any of it is used. A module once opened stays
// loaded for the rest of the process: the libraries it brings may keep
// thread-local state and exit handlers that do not survive an unload.
//
// Using one (a module "marvane-foo.so" whose table type is marvane_foo_api):
//
//   LazyModule<marvane_foo_api> foo_module({"marvane-foo.so", "marvane_foo_module",
//                                           MARVANE_FOO_INTERFACE_VERSION, sizeof(marvane_foo_api)});
//   auto api = foo_module.get();   // Result<const marvane_foo_api*, std::string>
//   if (!api) return error("foo support is not available: " + api.error());

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/module_abi.h"
#include "common/result.hpp"

namespace marvane {

/// What names one loadable module and the table this build expects of it.
struct ModuleIdentity {
  std::string_view file_name;       ///< e.g. "marvane-pdf.so"
  const char* entry_symbol;         ///< its extern "C" entry point
  std::uint32_t interface_version;  ///< the table layout this build uses
  std::size_t table_size;           ///< sizeof that table
};

/// The folders a module is looked for in, in order: the executable's own
/// folder (a build tree), then lib/marvane beside the folder above it (an
/// installed tree: <prefix>/bin/marvane, <prefix>/lib/marvane/).
std::vector<std::filesystem::path> module_folders(const std::filesystem::path& executable);

/// Opens one module file and returns its checked table, or a text saying
/// what failed: the loader's own message for a file it cannot load (the
/// module or a library it needs), a missing entry point, an entry point
/// without a table, another interface version, a table shorter than
/// expected.
Result<const marvane_module_header*, std::string> open_module_file(const std::filesystem::path& file,
                                                                     const ModuleIdentity& identity);

/// Opens the module from the first of module_folders(executable) that has
/// its file (a file that is there but fails to load ends the search with
/// its error). Without a known executable, or with the file in none of the
/// folders, fails with a text that says so.
Result<const marvane_module_header*, std::string> open_module(
    const ModuleIdentity& identity, const std::optional<std::filesystem::path>& executable);

/// The untyped part of LazyModule.
class LazyModuleBase {
 public:
  explicit LazyModuleBase(ModuleIdentity identity) : identity_(identity) {}

  /// Opens the module the first time, beside the running executable or from
  /// the file given to use_file; later calls give the same table or the same
  /// error. Safe to call from several threads.
  Result<const marvane_module_header*, std::string> header();

  /// Opens the module from this file from now on instead of looking for it
  /// beside the executable: for in-process tests and benchmarks, whose
  /// program lies elsewhere. Forgets an earlier outcome (a table handed out
  /// before stays valid: modules are never unloaded).
  void use_file(std::filesystem::path file);

 private:
  ModuleIdentity identity_;
  std::mutex mutex_;
  std::optional<std::filesystem::path> file_;
  std::optional<Result<const marvane_module_header*, std::string>> outcome_;
};

/// A module opened on first use whose table type is Table, a C struct that
/// starts with `marvane_module_header header;`.
template <typename Table>
class LazyModule : public LazyModuleBase {
  static_assert(std::is_standard_layout_v<Table>, "a module table is a C struct");
  static_assert(offsetof(Table, header) == 0, "a module table starts with its header");

 public:
  using LazyModuleBase::LazyModuleBase;

  /// The module's table, or the text of why it cannot be had.
  Result<const Table*, std::string> get() {
    auto opened = header();
    if (!opened) return make_err(std::move(opened).error());
    return reinterpret_cast<const Table*>(opened.value());
  }
};

}  // namespace marvane
