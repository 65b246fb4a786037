#pragma once

// A small HTTP/1.1 server for tests: it listens on 127.0.0.1 at a port the
// system picks, answers each path as the test scripted it and records every
// request it read. It runs on a thread of the test process, so it serves
// in-process clients as well as a child process started by the test. One
// connection is served at a time and each carries one exchange.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace marvane::test_support {

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

/// A port on 127.0.0.1 where nothing listens (bound, then released), for
/// refused connections.
std::uint16_t unused_local_port();

/// How the server answers a path.
struct ScriptedReply {
  int status = 200;
  HeaderLines headers;  // sent in order, after the status line
  std::string body;
  /// Waited after reading the request, before anything is sent; the wait ends
  /// early when the client goes away or the server stops.
  std::chrono::milliseconds delay{0};
  /// Waited between the head and the body.
  std::chrono::milliseconds body_delay{0};
  /// Close the connection after reading the request, sending nothing.
  bool close_without_answer = false;
  /// Content-Length sent instead of the body's real size (a larger value
  /// makes the body end early).
  std::optional<std::size_t> content_length;
};

/// The plain answer: a status and a body.
ScriptedReply reply(int status, std::string body = {});

/// One request as the server read it.
struct RecordedRequest {
  std::string method;
  std::string path;   // the target before "?"
  std::string query;  // the raw text after "?", still escaped
  HeaderLines headers;  // in the order received, names as sent
  std::string body;

  /// The value of the first header of that name (any letter case).
  std::optional<std::string> header(std::string_view name) const;
  /// The query decoded as a form: pairs split at "&" and "=", "+" read as
  /// a space, %XX escapes decoded.
  std::vector<std::pair<std::string, std::string>> query_pairs() const;
};

class HttpTestServer {
 public:
  /// Starts listening at once. Also makes every HTTP client of this process
  /// and its children bypass proxies, so that no request leaves the machine.
  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// "http://127.0.0.1:<port>".
  std::string base_url() const;

  /// Scripts the answer to every request for `path` (the target without its
  /// query). Unscripted paths get 404 with the body "no script for <path>".
  void on(const std::string& path, ScriptedReply reply);

  /// Every request read so far, in arrival order.
  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;

 private:
  void serve();
  void serve_connection(int fd);
  // Waits up to `span`; false when the server is stopping or the peer left.
  bool pause(int fd, std::chrono::milliseconds span);

  int listen_fd_ = -1;
  int wake_fds_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, ScriptedReply> script_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

}  // namespace marvane::test_support
