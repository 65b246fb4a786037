/*
 * Makes a folder with a random name under the system's temporary folder, keeps it in `path` and
 * removes it recursively on destruction; file and write_file build paths inside it.
 */
#include "support/temp_dir.hpp"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace marvane::test_support {

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name already exists or on error; either way another
  // pair of random numbers is tried, up to 100 times.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("marvane-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path, ec);
}

std::string TempDir::file(const std::string& relative) const { return (path / relative).string(); }

std::string TempDir::write_file(const std::string& relative, const std::string& content) const {
  const std::filesystem::path full = path / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out << content;
  // The stream's state is checked after writing, so a failure to open and a failure to write both
  // throw.
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full.string();
}

}  // namespace marvane::test_support
