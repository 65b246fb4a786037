#pragma once

// Runs a piece of a test as another, unprivileged user, for behaviour that
// depends on who owns a file. The tests run as root; elsewhere the change
// of user is refused and the caller skips.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <vector>

namespace marvane::test_support {

// A user the tests switch to: ids no real account is expected to hold.
struct TestUser {
  uid_t uid;
  gid_t gid;                  // primary group
  std::vector<gid_t> groups;  // supplementary groups
};

// Runs `body` in a forked child that has become `user`, and returns its
// result (0 to 125); nothing when the child could not become that user.
// The body runs in the child: it reports through its result and stderr.
std::optional<int> run_as(const TestUser& user, const std::function<int()>& body);

}  // namespace marvane::test_support
