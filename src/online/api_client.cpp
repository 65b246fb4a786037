/*
 * Builds the service's error values and sends one call through the HTTP client. ApiClient::send
 * joins the trimmed base URL with the path and passes headers, body and query to http_send under
 * the client's time limit. It then sorts the outcome into a transport error, a timeout, a server
 * error carrying the filtered body, or an ApiSuccess holding either the body or the text of why it
 * could not be read. map_transport_error serves both the failed send and the failed body read, so
 * a timeout is recognised the same way at either step.
 */
#include "online/api_client.hpp"

#include <cerrno>

#include "common/terminal_text.hpp"

namespace marvane {

namespace {

// Shared by the factories; status stays 0 unless server_error passes one.
ApiError make(ApiError::Kind kind, std::string text, std::uint16_t status = 0) {
  ApiError e;
  e.kind = kind;
  e.text = std::move(text);
  e.status = status;
  return e;
}

}  // namespace

ApiError ApiError::network_error(std::string text) { return make(Kind::NetworkError, std::move(text)); }
ApiError ApiError::timeout() { return make(Kind::Timeout, {}); }
ApiError ApiError::invalid_response(std::string text) { return make(Kind::InvalidResponse, std::move(text)); }
ApiError ApiError::server_error(std::uint16_t status, std::string message) {
  return make(Kind::ServerError, std::move(message), status);
}
ApiError ApiError::request_error(std::string text) { return make(Kind::RequestError, std::move(text)); }

std::string ApiError::message() const {
  switch (kind) {
    case Kind::NetworkError:
      return "Network error: " + text;
    case Kind::Timeout:
      return "Request timed out";
    case Kind::InvalidResponse:
      return "Invalid response: " + text;
    case Kind::ServerError:
      return "Server error " + std::to_string(status) + ": " + text;
    case Kind::RequestError:
      return "Request error: " + text;
  }
  // Reached only when kind holds a value outside the enumerators, for example through a cast; the
  // bare text is returned.
  return text;
}

ApiError map_transport_error(const HttpFailure& failure) {
  if (failure.kind == HttpFailure::Kind::TimedOut) return ApiError::timeout();
  // A socket-level ETIMEDOUT reported as an I/O failure also counts as the time limit, not as a
  // network error.
  if (failure.kind == HttpFailure::Kind::Io && failure.os_error == ETIMEDOUT) return ApiError::timeout();
  return ApiError::network_error(failure.text);
}

ApiClient::ApiClient(std::string_view base_url, std::uint64_t timeout_seconds)
    : timeout_seconds_(timeout_seconds) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  base_url_ = std::string(base_url);
}

Result<ApiSuccess, ApiError> ApiClient::send(HttpMethod method, std::string_view path,
                                             std::vector<std::pair<std::string, std::string>> headers,
                                             std::string body,
                                             std::vector<std::pair<std::string, std::string>> query) const {
  HttpRequest request;
  request.method = method;
  request.url = base_url_ + std::string(path);
  request.query = std::move(query);
  request.headers = std::move(headers);
  request.body = std::move(body);
  request.timeout_ms = saturating_millis(timeout_seconds_);

  auto sent = http_send(request);
  if (!sent) return make_err(map_transport_error(sent.error()));
  HttpResponse& response = *sent;
  const auto& unread = response.body_failure;
  // The time limit ends the call whichever step it strikes.
  if (unread && map_transport_error(*unread).kind == ApiError::Kind::Timeout) return make_err(ApiError::timeout());

  if (response.status < 200 || response.status > 299) {
    // When the body could not be read, the message stays empty rather than quoting a partial body.
    std::string message = unread ? std::string() : terminal_safe(response.body, SERVER_MESSAGE_LIMIT);
    return make_err(ApiError::server_error(response.status, std::move(message)));
  }
  ApiSuccess success;
  // A 2xx answer whose body failed for a reason other than the time limit still succeeds; body
  // then stays empty and read_failure says why.
  if (unread) {
    success.read_failure = unread->text;
  } else {
    success.body = std::move(response.body);
  }
  return success;
}

}  // namespace marvane
