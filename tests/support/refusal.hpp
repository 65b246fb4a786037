#pragma once

// The shape every refused run shares: status 1, nothing on standard output,
// and the refusal as the last line of standard error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/text_lines.hpp"

namespace marvane::test_support {

/// Use as EXPECT_TRUE(refused_with(run(...), "Error: ...")).
inline ::testing::AssertionResult refused_with(const RunResult& r, const std::string& last_line) {
  const std::vector<std::string> err_lines = lines(r.err);
  if (r.status != 1 || !r.out.empty() || err_lines.empty() || err_lines.back() != last_line) {
    return ::testing::AssertionFailure() << "expected status 1, no output and the last line\n  " << last_line
                                         << "\ngot status " << r.status << ", output \"" << r.out
                                         << "\", standard error \"" << r.err << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace marvane::test_support
