/*
 * run_as forks, and the child switches to the test user's supplementary groups, group id and user
 * id before running the body and exiting with its result. The parent waits and returns that exit
 * status. It returns nullopt if the fork or the switch fails, and 125 if waiting fails or the
 * child ends without a normal exit.
 */
#include "support/as_user.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace marvane::test_support {

namespace {
constexpr int kCannotSwitch = 126;
}

std::optional<int> run_as(const TestUser& user, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // Groups first: they can no longer be changed once the user has.
    if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.gid) != 0 ||
        ::setuid(user.uid) != 0) {
      ::_exit(kCannotSwitch);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 125;
  if (WEXITSTATUS(status) == kCannotSwitch) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace marvane::test_support
