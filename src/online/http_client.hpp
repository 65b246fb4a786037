#pragma once

// The one HTTP(S) transport of the online services: every remote call goes
// through `http_send`, which runs one request on a fresh libcurl handle under
// one overall time limit and hands back the final status with the body.
// libcurl is reached through the module marvane-curl.so, opened by the first
// call (modules/curl/curl_module.h): without it every call fails with
// "online support is not available: …".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace marvane {

/// Largest text body read whole: 10 MiB. A body of exactly this size is read,
/// one byte more is refused.
inline constexpr std::size_t TEXT_BODY_LIMIT = 10'485'760;

enum class HttpMethod { Get, Post };

/// Receives an unlimited body piece by piece in arrival order. Returning false
/// stops the transfer (the caller keeps its own reason).
using HttpBodySink = std::function<bool(std::string_view chunk)>;

/// One request. Only http and https URLs are fetched; redirects are followed
/// (at most 5) only to https, or also to http when the URL itself is http.
/// TLS peer and host name are always verified against the system's roots.
struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  /// Appended as "?k=v&k=v" with every key and value percent-escaped.
  std::vector<std::pair<std::string, std::string>> query;
  /// Sent in this order, after the client's own Host line. An empty
  /// "Expect:" is always added so that a POST body goes out at once.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // POST only
  /// Overall limit from name resolution to the end of the body. 0 is not
  /// "no limit": the call fails at once with a time-limit failure.
  std::uint64_t timeout_ms = 0;
  /// When true, a final status of 400 or above fails the call with the text
  /// "http status: N" and its body is not read.
  bool fail_on_error_status = false;
  /// When set, the body streams here without a size limit and the response's
  /// `body` stays empty; otherwise the body is read as UTF-8 text of at most
  /// TEXT_BODY_LIMIT bytes.
  HttpBodySink sink;
};

/// Why a call (or the reading of its body) failed.
struct HttpFailure {
  enum class Kind {
    TimedOut,  // the overall time limit passed
    Io,        // a socket error of the operating system; os_error holds errno
    Status,    // a refused final status (fail_on_error_status); text "http status: N"
    Other,     // anything else: no HTTP module, URL, protocol, TLS, redirects, body limit or encoding, sink
  };

  Kind kind = Kind::Other;
  int os_error = 0;
  std::string text;  // the client's text form of the failure
};

/// A final answer whose head arrived. When its body could not be read whole
/// (limit, encoding, broken connection, time limit, sink), `body_failure`
/// says why and `body` holds nothing useful.
struct HttpResponse {
  std::uint16_t status = 0;
  std::string body;
  std::optional<HttpFailure> body_failure;
};

/// Runs the request. Fails when no final response head arrived (name
/// resolution, connection, TLS, protocol, redirects, time limit, no HTTP
/// module) or, with `fail_on_error_status`, on a status of 400 or above;
/// every other final status is handed back. An exception thrown by the sink
/// ends the transfer and leaves this call.
Result<HttpResponse, HttpFailure> http_send(const HttpRequest& request);

/// Opens the HTTP module from this file instead of beside the running
/// executable: for in-process tests and benchmarks, whose program does not
/// lie beside the built module.
void use_curl_module_file(std::filesystem::path file);

/// Seconds to milliseconds for `HttpRequest::timeout_ms`, saturating at the
/// largest count instead of wrapping.
std::uint64_t saturating_millis(std::uint64_t seconds);

}  // namespace marvane
