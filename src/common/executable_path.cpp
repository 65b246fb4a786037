/*
 * Asks the system for the running program's path: on NetBSD through sysctl for the current
 * process, elsewhere by reading the /proc/self/exe link.
 */
#include "common/executable_path.hpp"

#if defined(__NetBSD__)
#include <sys/sysctl.h>

#include <cstring>
#include <string>
#endif

#include <system_error>

namespace marvane {

namespace fs = std::filesystem;

std::optional<fs::path> running_executable_path() {
#if defined(__NetBSD__)
  int mib[4] = {CTL_KERN, KERN_PROC_ARGS, -1, KERN_PROC_PATHNAME};
  char path[4096];
  std::size_t length = sizeof path;
  // A failed call or an empty answer gives nothing.
  if (::sysctl(mib, 4, path, &length, nullptr, 0) != 0 || length == 0) return std::nullopt;
  // strnlen stops at the terminating NUL inside the returned length.
  return fs::path(std::string(path, ::strnlen(path, length)));
#else
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  // An empty or relative link target is refused, so callers only ever get an absolute path.
  if (ec || path.empty() || !path.is_absolute()) return std::nullopt;
  return path;
#endif
}

}  // namespace marvane
