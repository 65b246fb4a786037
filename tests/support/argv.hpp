#pragma once

// Argument lists for runs of marvane, in process or as a child.

#include <string>
#include <vector>

namespace marvane::test_support {

// The base arguments followed by more: with(kShot, {"--output", "json"}).
inline std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// Three parts in a row.
inline std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more,
                                     const std::vector<std::string>& last) {
  return with(with(std::move(base), more), last);
}

// The process arguments of an in-process run: the program path, then the
// arguments.
inline std::vector<std::string> program_argv(const std::vector<std::string>& args) {
  return with({"marvane"}, args);
}

}  // namespace marvane::test_support
