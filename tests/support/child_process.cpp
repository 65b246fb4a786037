/*
 * Starts a program as a child with posix_spawn, hands it standard input through a pipe, a path or
 * a closed descriptor, and collects its standard output and error through pipes. A single poll
 * loop feeds input and drains both outputs at once, so a child that fills one pipe while the test
 * is still writing the other cannot stall either side. An optional deadline kills the child with
 * SIGKILL. After the pipes close, the child is reaped and its wait status is turned into a
 * shell-style exit code. SIGPIPE is ignored in the test process for the length of each run and the
 * previous handler is restored on every return path.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace marvane::test_support {
namespace {

// Reads errno when it is called, so it must come straight after the failed call.
[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Both ends are close-on-exec; the child receives only the ends that the spawn actions dup2 onto
// 0, 1 and 2.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  void open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe2");
    read_end = fds[0];
    write_end = fds[1];
  }
  // Resetting to -1 makes a second close harmless and lets the poll loop treat fd >= 0 as still
  // open.
  static void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  void close_both() {
    close_fd(read_end);
    close_fd(write_end);
  }
};

// A map keeps each name once and emits them sorted. With ASAN_OPTIONS=halt_on_error=1 inherited,
// the child gets halt_on_error=1:detect_leaks=0; an ASAN_OPTIONS entry in options.env is applied
// afterwards and replaces the whole value.
std::vector<std::string> build_environment(const RunOptions& options) {
  std::map<std::string, std::string> vars;
  if (!options.clear_env) {
    // Entries without '=' are dropped.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      std::string text = *entry;
      auto eq = text.find('=');
      if (eq == std::string::npos) continue;
      vars[text.substr(0, eq)] = text.substr(eq + 1);
    }
  }
  // Removal happens before options.env is applied, so a name that is both unset and given ends up
  // set.
  for (const auto& name : options.unset_env) vars.erase(name);
  // Later options win, so this turns leak detection off whatever came before.
  if (const auto asan = vars.find("ASAN_OPTIONS"); asan != vars.end() && !asan->second.empty()) {
    asan->second += ":detect_leaks=0";
  } else {
    vars["ASAN_OPTIONS"] = "detect_leaks=0";
  }
  for (const auto& [name, value] : options.env) vars[name] = value;
  std::vector<std::string> out;
  out.reserve(vars.size());
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

// Puts the pipe end (or nothing) on the child's standard descriptor.
void place(posix_spawn_file_actions_t& actions, int target, StreamMode mode, int pipe_end) {
  if (mode == StreamMode::Closed) {
    ::posix_spawn_file_actions_addclose(&actions, target);
  } else {
    ::posix_spawn_file_actions_adddup2(&actions, pipe_end, target);
  }
}

}  // namespace

RunResult run(const RunOptions& options) {
  std::string binary = options.binary.empty() ? std::string(MARVANE_BINARY) : options.binary;

  std::vector<std::string> argv_text;
  argv_text.push_back(binary);
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // The pointers point into argv_text's strings, which must stay alive and unchanged until
  // posix_spawn returns.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_text = build_environment(options);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  Pipe in, out, err;
  in.open();
  out.open();
  err.open();
  // A broken pipe has no reader from the start, so the child's very first
  // write already fails.
  if (options.stdout_mode == StreamMode::BrokenPipe) Pipe::close_fd(out.read_end);
  if (options.stderr_mode == StreamMode::BrokenPipe) Pipe::close_fd(err.read_end);

  // A broken pipe in the test itself must not kill the test program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ::sigaction(SIGPIPE, &ignore, &previous);

  // posix_spawn rather than fork: it does not copy the test program's
  // (sanitizer-sized) page tables for every child.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // Order of precedence: closed beats a path, and a path beats the pipe.
  if (options.stdin_closed) {
    ::posix_spawn_file_actions_addclose(&actions, 0);
  } else if (!options.stdin_path.empty()) {
    ::posix_spawn_file_actions_addopen(&actions, 0, options.stdin_path.c_str(), O_RDONLY, 0);
  } else {
    ::posix_spawn_file_actions_adddup2(&actions, in.read_end, 0);
  }
  // BrokenPipe still gets the write end; only its read end was closed above.
  place(actions, 1, options.stdout_mode, out.write_end);
  place(actions, 2, options.stderr_mode, err.write_end);
  if (!options.working_dir.empty()) {
    ::posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str());
  }
  // Default signal handling in the child: the program sets its own.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn reports failure through its return value, not errno.
  const int spawned = ::posix_spawn(&pid, binary.c_str(), &actions, &attributes, argv.data(), envp.data());
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // As a shell reports a program it cannot start.
    ::sigaction(SIGPIPE, &previous, nullptr);
    in.close_both();
    out.close_both();
    err.close_both();
    RunResult result;
    result.status = 127;
    return result;
  }

  // The parent drops the child's ends; otherwise its own copies of the write ends would keep the
  // output pipes open and reads would never see end-of-file.
  Pipe::close_fd(in.read_end);
  Pipe::close_fd(out.write_end);
  Pipe::close_fd(err.write_end);
  // Ends that are not captured are closed so the loop neither polls them nor waits on them.
  if (options.stdout_mode != StreamMode::Capture) Pipe::close_fd(out.read_end);
  if (options.stderr_mode != StreamMode::Capture) Pipe::close_fd(err.read_end);

  RunResult result;
  std::size_t written = 0;
  // With no text the child sees end-of-file at once; otherwise the write end is non-blocking so a
  // large input can be fed in pieces between reads.
  if (options.stdin_text.empty() || options.stdin_closed) Pipe::close_fd(in.write_end);
  else ::fcntl(in.write_end, F_SETFL, ::fcntl(in.write_end, F_GETFL) | O_NONBLOCK);

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(options.timeout_seconds);
  while (in.write_end >= 0 || out.read_end >= 0 || err.read_end >= 0) {
    std::vector<pollfd> fds;
    if (in.write_end >= 0) fds.push_back({in.write_end, POLLOUT, 0});
    if (out.read_end >= 0) fds.push_back({out.read_end, POLLIN, 0});
    if (err.read_end >= 0) fds.push_back({err.read_end, POLLIN, 0});
    // -1 blocks in poll indefinitely, used when there is no limit and after the kill.
    int wait_ms = -1;
    // Once the child is killed the deadline is no longer checked; the loop only waits for the
    // pipes to close.
    if (options.timeout_seconds > 0 && !result.timed_out) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        // Its pipes close as it dies, which ends this loop.
        ::kill(pid, SIGKILL);
        result.timed_out = true;
        Pipe::close_fd(in.write_end);
        continue;
      }
      wait_ms = static_cast<int>(left);
    }
    const int ready = ::poll(fds.data(), fds.size(), wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == in.write_end) {
        // Short writes move `written` forward. A hard error such as EPIPE, which arrives as an
        // errno because SIGPIPE is ignored, marks the input as finished so the loop does not keep
        // polling it.
        ssize_t n = ::write(in.write_end, options.stdin_text.data() + written,
                            options.stdin_text.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) written = options.stdin_text.size();
        if (written >= options.stdin_text.size()) Pipe::close_fd(in.write_end);
        continue;
      }
      char buffer[65536];
      ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // Only the output and error read ends reach this point, so any descriptor that is not
      // out.read_end is err.read_end.
      std::string& sink = (p.fd == out.read_end) ? result.out : result.err;
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
      } else if (p.fd == out.read_end) {
        Pipe::close_fd(out.read_end);
      } else {
        Pipe::close_fd(err.read_end);
      }
    }
  }

  int status = 0;
  // Reaps the child after both pipes have closed, retrying when a signal interrupts the wait.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
  in.close_both();
  out.close_both();
  err.close_both();

  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signaled = true;
    // A child killed by SIGKILL (9), as on a timeout, reports 137 with signaled set.
    result.status = 128 + WTERMSIG(status);
  }
  return result;
}

RunResult run(std::vector<std::string> args) {
  RunOptions options;
  options.args = std::move(args);
  return run(options);
}

// The HOME entry goes through options.env, so it replaces any HOME the test process has.
RunResult run_with_home(const TempDir& home, std::vector<std::string> args) {
  RunOptions options;
  options.args = std::move(args);
  options.env = {{"HOME", home.path.string()}};
  return run(options);
}

}  // namespace marvane::test_support
