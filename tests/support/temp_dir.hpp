#pragma once

#include <filesystem>

namespace marvane::test_support {

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the value goes away.
struct TempDir {
  std::filesystem::path path;

  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

}  // namespace marvane::test_support
