#include "support/tls_test_server.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace marvane::test_support {

namespace {

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  // With PATH unset, the search falls back to "/usr/bin:/bin".
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // Empty PATH entries are skipped.
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Starts the program with its output sent to `log`; the child's id or -1.
pid_t spawn(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  // posix_spawnp takes non-const char pointers; `args` must outlive the call.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null, and standard error duplicates standard output, so both
  // streams go to the log.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawnp searches PATH as on_path did, and the child inherits this process's environment.
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

SelfSignedTlsServer::SelfSignedTlsServer() {
  if (!on_path("openssl")) {
    why_not_ = "the openssl program is not installed";
    openssl_missing_ = true;
    return;
  }
  const std::string key = (dir_.path / "key.pem").string();
  const std::string cert = (dir_.path / "cert.pem").string();
  const std::string log = (dir_.path / "server.log").string();
  const pid_t maker = spawn({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                             "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                             "-addext", "subjectAltName=IP:127.0.0.1"},
                            log);
  int status = 0;
  // Any failure to spawn, a signal or a nonzero exit counts as failure, reported with the log
  // text.
  if (maker < 0 || ::waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why_not_ = "openssl could not make a key and certificate: " + slurp(log);
    return;
  }
  // Port 0 lets the system choose; opening the log again with O_TRUNC drops the output of `openssl
  // req`.
  pid_ = spawn({"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key, "-www"}, log);
  if (pid_ < 0) {
    why_not_ = "openssl s_server could not be started";
    return;
  }
  // It prints "ACCEPT 127.0.0.1:<port>" once it listens.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = slurp(log);
    const std::size_t at = text.find("ACCEPT 127.0.0.1:");
    // Waiting for the newline keeps a half-written port, such as "44" of "44330", from being read.
    if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
      port_ = static_cast<std::uint16_t>(std::atoi(text.c_str() + at + 17));
      return;
    }
    // The log is polled every 20 ms, for up to 20 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // After a timeout the process is still running with pid_ set, so the destructor still stops it.
  why_not_ = "openssl s_server did not start listening: " + slurp(log);
}

SelfSignedTlsServer::~SelfSignedTlsServer() {
  // pid_ is positive only once s_server was spawned; waitpid reaps it after SIGTERM.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

// While the server is unavailable, port_ is 0 and the URL ends in ":0".
std::string SelfSignedTlsServer::base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }

}  // namespace marvane::test_support
