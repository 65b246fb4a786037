#pragma once

#include <filesystem>
#include <string>

namespace marvane::test_support {

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the value goes away.
struct TempDir {
  std::filesystem::path path;

  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The full path of a name inside the folder, as text.
  std::string file(const std::string& relative) const;
  // Writes a file (relative to the folder, creating subfolders) and returns
  // its full path.
  std::string write_file(const std::string& relative, const std::string& content) const;
};

}  // namespace marvane::test_support
