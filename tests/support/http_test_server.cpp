/*
 * A loopback HTTP/1.1 server for tests that answers each path with a reply scripted by the test
 * and records every request it parses. The constructor binds an ephemeral port and starts one
 * thread in serve(), which accepts and handles connections one at a time. The mutex guards the
 * script and the recorded requests, which the test thread and the server thread share. A byte
 * written to the wake pipe by the destructor makes every blocking wait on the server thread
 * return, so the join finishes even in the middle of a delayed reply.
 */
#include "support/http_test_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "common/text.hpp"

namespace marvane::test_support {

namespace {

using Clock = std::chrono::steady_clock;

// A peer that stays silent this long while its request is read is dropped.
constexpr std::chrono::seconds kReadPatience{30};

// Strips only spaces and tabs.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// '+' becomes a space and %XX becomes the byte with that hex value, so "a%20b+c" decodes to "a b
// c"; a '%' without two characters after it is kept as is.
std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Unlisted codes get the phrase "Status".
const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

ScriptedReply reply(int status, std::string body) {
  ScriptedReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Binding to port 0 makes the kernel choose a free loopback port; the socket is closed before
// returning, so the port was only known to be free at that moment.
std::uint16_t unused_local_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (fd >= 0) ::close(fd);
  if (!bound) throw std::runtime_error("test server: cannot find a free port");
  return ntohs(addr.sin_port);
}

// Compares names case-insensitively and returns the first match when a header appears more than
// once.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  const std::string wanted = ascii_lower(name);
  for (const auto& [key, value] : headers) {
    if (ascii_lower(key) == wanted) return value;
  }
  return std::nullopt;
}

// "a=1&b&c=x%2By" gives (a, 1), (b, "") and (c, x+y); an empty query gives no pairs, and a
// trailing '&' adds none.
std::vector<std::pair<std::string, std::string>> RecordedRequest::query_pairs() const {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string_view rest = query;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view item = rest.substr(0, amp);
    const std::size_t eq = item.find('=');
    pairs.emplace_back(form_decode(item.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : form_decode(item.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return pairs;
}

// Port 0 lets the kernel choose; the real port is read back with getsockname. The thread is
// started last, after every descriptor serve() uses is open.
HttpTestServer::HttpTestServer() {
  // Clients must talk to this server directly, never through a proxy.
  ::setenv("no_proxy", "*", 1);
  ::setenv("NO_PROXY", "*", 1);

  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("test server: socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 16) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::pipe2(wake_fds_, O_CLOEXEC) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

// The byte is never read, so the wake pipe stays readable and every later poll in serve, fill,
// pause and send_all sees it and returns.
HttpTestServer::~HttpTestServer() {
  const char stop = 'x';
  [[maybe_unused]] const auto written = ::write(wake_fds_[1], &stop, 1);
  thread_.join();
  ::close(listen_fd_);
  ::close(wake_fds_[0]);
  ::close(wake_fds_[1]);
}

std::string HttpTestServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// A later call for the same path replaces the earlier reply and applies to requests that arrive
// afterwards.
void HttpTestServer::on(const std::string& path, ScriptedReply reply) {
  const std::lock_guard lock(mutex_);
  script_[path] = std::move(reply);
}

// Returns a copy taken under the lock, so the test can read it while the server keeps recording.
std::vector<RecordedRequest> HttpTestServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t HttpTestServer::request_count() const {
  const std::lock_guard lock(mutex_);
  return requests_.size();
}

// Handles one connection to completion before accepting the next; other clients wait in the listen
// backlog of 16. A poll error other than EINTR ends the thread.
void HttpTestServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    set_nonblocking(fd);
    serve_connection(fd);
    ::close(fd);
  }
}

// Waits for `span` while draining anything the peer sends. It returns true when the time has
// passed (at once for a zero span) and false if the server is stopping or the peer has closed. The
// wait is polled in slices of at most one second.
bool HttpTestServer::pause(int fd, std::chrono::milliseconds span) {
  const auto deadline = Clock::now() + span;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return true;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) return false;
    if (fds[1].revents != 0) return false;
    if (fds[0].revents != 0) {
      char scratch[512];
      const ssize_t n = ::recv(fd, scratch, sizeof scratch, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;  // the peer left
    }
  }
}

void HttpTestServer::serve_connection(int fd) {
  // Read until the end of the head, then the body by its Content-Length.
  std::string data;
  // With head_end unknown it reads until a blank line appears; otherwise until `data` holds
  // wanted_size bytes. The 200 ms poll lets the patience check run even while the peer is silent.
  auto fill = [&](std::size_t wanted_size, std::size_t head_end) {
    auto last_progress = Clock::now();
    while ((head_end == std::string::npos ? data.find("\r\n\r\n") == std::string::npos
                                          : data.size() < wanted_size)) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
      if (::poll(fds, 2, 200) < 0 && errno != EINTR) return false;
      if (fds[1].revents != 0) return false;
      char buffer[16384];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        data.append(buffer, static_cast<std::size_t>(n));
        last_progress = Clock::now();
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        return false;
      } else if (Clock::now() - last_progress > kReadPatience) {
        return false;
      }
    }
    return true;
  };
  if (!fill(0, std::string::npos)) return;
  const std::size_t head_end = data.find("\r\n\r\n");

  RecordedRequest request;
  // The head excludes the blank line that ends it, so offsets into `data` after it start at
  // head_end + 4.
  std::string_view head(data.data(), head_end);
  const std::size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const std::size_t sp1 = request_line.find(' ');
  const std::size_t sp2 = request_line.find(' ', sp1 + 1);
  // A request line without two spaces drops the connection without recording anything or replying.
  if (sp1 == std::string_view::npos || sp2 == std::string_view::npos) return;
  request.method = std::string(request_line.substr(0, sp1));
  // A target of "/x?a=1" gives the path "/x" and the query "a=1"; the query stays encoded until
  // query_pairs() decodes it.
  const std::string_view target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::size_t q = target.find('?');
  request.path = std::string(target.substr(0, q));
  if (q != std::string_view::npos) request.query = std::string(target.substr(q + 1));

  std::size_t content_length = 0;
  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string name(line.substr(0, colon));
      std::string value(trim(line.substr(colon + 1)));
      // An unparsable value reads as 0, and if the header repeats, the last one wins.
      if (ascii_lower(name) == "content-length") content_length = std::strtoull(value.c_str(), nullptr, 10);
      request.headers.emplace_back(std::move(name), std::move(value));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  // With the head ending at 100 and a length of 5, reading continues until 109 bytes are held; any
  // bytes beyond the body are ignored.
  if (!fill(head_end + 4 + content_length, head_end)) return;
  request.body = data.substr(head_end + 4, content_length);

  // The request is recorded before any reply is chosen, so it counts even when the reply is
  // delayed or never sent. The reply is copied under the lock, so a later on() call does not
  // change a reply already in progress.
  ScriptedReply reply;
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const auto found = script_.find(request.path);
    if (found != script_.end()) {
      reply = found->second;
    } else {
      reply.status = 404;
      reply.body = "no script for " + request.path;
    }
  }
  if (reply.close_without_answer) return;
  if (!pause(fd, reply.delay)) return;

  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) + "\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  // An explicit content_length lets the header disagree with the body actually sent.
  out += "Content-Length: " + std::to_string(reply.content_length.value_or(reply.body.size())) + "\r\n";
  out += "Connection: close\r\n\r\n";

  // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE. When the socket is
  // full it waits up to a second for room, then tries again.
  auto send_all = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_fds_[0], POLLIN, 0}};
      if (::poll(fds, 2, 1000) < 0 && errno != EINTR) return false;
      if (fds[1].revents != 0) return false;
      if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return false;
    }
    return true;
  };
  if (!send_all(out)) return;
  // body_delay separates the head from the body, so a client can be tested waiting on a partly
  // sent reply.
  if (!pause(fd, reply.body_delay)) return;
  if (!send_all(reply.body)) return;
  ::shutdown(fd, SHUT_WR);
}

}  // namespace marvane::test_support
