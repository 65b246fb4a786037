#pragma once

// Client of the remote calculation service: the base URL and time limit of
// one run, how every call is sent and its answer classified, and the error
// value of a failed call.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "online/http_client.hpp"
#include "online/trajectory_request.hpp"
#include "online/trajectory_response.hpp"
#include "online/true_velocity.hpp"

namespace marvane {

/// Sent as the User-Agent of every call to the service.
inline constexpr std::string_view USER_AGENT = "marvane-cli/0.22.17";

/// Most characters of a server's error body kept in a ServerError message.
inline constexpr std::size_t SERVER_MESSAGE_LIMIT = 2000;

/// Why a remote call failed. Callers show `message()`; the kind is for tests
/// and never changes what a caller does.
struct ApiError {
  enum class Kind { NetworkError, Timeout, InvalidResponse, ServerError, RequestError };

  Kind kind = Kind::NetworkError;
  std::string text;          // the variant's text (ServerError: the server's message)
  std::uint16_t status = 0;  // ServerError only

  static ApiError network_error(std::string text);
  static ApiError timeout();
  static ApiError invalid_response(std::string text);
  static ApiError server_error(std::uint16_t status, std::string message);
  static ApiError request_error(std::string text);

  /// "Network error: …", "Request timed out", "Invalid response: …",
  /// "Server error N: …" or "Request error: …".
  std::string message() const;
};

/// A transport failure of the HTTP client as the service's error: the time
/// limit and a timed-out connection (ETIMEDOUT) are Timeout, everything else
/// a NetworkError with the failure's text (for a socket error, the operating
/// system's description).
ApiError map_transport_error(const HttpFailure& failure);

/// A 2xx answer of the service: its body as text, or the HTTP client's text
/// of why the body could not be read.
struct ApiSuccess {
  std::optional<std::string> body;
  std::string read_failure;
};

class ApiClient {
 public:
  /// Keeps the base URL without its trailing "/" characters (possibly empty)
  /// and the per-call time limit in whole seconds. Validates nothing.
  ApiClient(std::string_view base_url, std::uint64_t timeout_seconds);

  const std::string& base_url() const { return base_url_; }
  std::uint64_t timeout_seconds() const { return timeout_seconds_; }

  /// GET <base>/v1/calculate with the request as query parameters; the
  /// answer read into metric values. A body that cannot be read, is not
  /// JSON or has no trajectory array is an InvalidResponse.
  Result<TrajectoryResponse, ApiError> calculate_trajectory(const TrajectoryRequest& request) const;

  /// POST <base>/v1/true-velocity with the request as a compact JSON body.
  Result<TrueVelocityResponse, ApiError> true_velocity(const TrueVelocityRequest& request) const;

  /// One call of the service, shared by the operations: `path` is appended
  /// to the base URL, the headers go out in order, and the whole call runs
  /// under the client's time limit. A transport failure, a time limit at any
  /// step and a final status outside 200..299 are errors; a server's error
  /// body becomes the message (control characters removed, at most
  /// SERVER_MESSAGE_LIMIT characters, empty when unreadable).
  Result<ApiSuccess, ApiError> send(HttpMethod method, std::string_view path,
                                    std::vector<std::pair<std::string, std::string>> headers,
                                    std::string body = {},
                                    std::vector<std::pair<std::string, std::string>> query = {}) const;

 private:
  std::string base_url_;
  std::uint64_t timeout_seconds_;
};

}  // namespace marvane
