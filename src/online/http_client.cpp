#include "online/http_client.hpp"

#include <curl/curl.h>

#include <climits>
#include <memory>
#include <system_error>

#include "common/text.hpp"
#include "online/terminal_text.hpp"

namespace marvane {

namespace {

constexpr long kMaxRedirects = 5;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool curl_ready() {
  // Process-wide set-up, once, before the first handle exists.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

HttpFailure failure(HttpFailure::Kind kind, std::string text, int os_error = 0) {
  HttpFailure f;
  f.kind = kind;
  f.os_error = os_error;
  f.text = std::move(text);
  return f;
}

HttpFailure status_failure(long status) {
  return failure(HttpFailure::Kind::Status, "http status: " + std::to_string(status));
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_lower(text.substr(0, prefix.size())) == prefix;
}

// What the callbacks learn while libcurl runs one transfer.
struct Transfer {
  const HttpRequest* request = nullptr;
  // The response whose head is being read (redirects and 1xx included).
  long status = 0;
  bool has_location = false;
  // Set once the head of the answer that ends the exchange has arrived.
  bool final_head = false;
  long final_status = 0;
  bool status_refused = false;
  bool body_too_large = false;
  bool sink_stopped = false;
  std::string body;
};

bool is_followed_redirect(long status) { return status >= 300 && status < 400 && status != 304; }

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    // "HTTP/1.1 200 OK": a new response begins.
    t.status = 0;
    t.has_location = false;
    const size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      for (size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        t.status = t.status * 10 + (line[i] - '0');
        if (t.status > 999) break;
      }
    }
  } else if (starts_with_ignoring_case(line, "location:")) {
    t.has_location = true;
  } else if (line == "\r\n" || line == "\n") {
    // End of a head: interim (1xx) and followed redirects are not the answer.
    const bool followed = is_followed_redirect(t.status) && t.has_location;
    if (t.status >= 200 && !followed) {
      t.final_head = true;
      t.final_status = t.status;
      if (t.request->fail_on_error_status && t.status >= 400) {
        t.status_refused = true;
        return 0;  // stops the transfer before any of the body is read
      }
    }
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t.request->sink) {
    if (!t.request->sink(std::string_view(data, n))) {
      t.sink_stopped = true;
      return 0;
    }
    return n;
  }
  if (n > TEXT_BODY_LIMIT - t.body.size()) {
    t.body_too_large = true;
    return 0;
  }
  t.body.append(data, n);
  return n;
}

// The failure libcurl reported for a transfer that did not end well.
HttpFailure classify(CURL* handle, CURLcode code, const char* error_buffer) {
  // The text may quote a redirect target, which the server chose.
  std::string text = terminal_safe(error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code));
  if (code == CURLE_OPERATION_TIMEDOUT) return failure(HttpFailure::Kind::TimedOut, std::move(text));
  long os_error = 0;
  curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &os_error);
  const bool socket_error =
      code == CURLE_COULDNT_CONNECT || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR;
  if (socket_error && os_error != 0) {
    const int err = static_cast<int>(os_error);
    return failure(HttpFailure::Kind::Io, std::system_category().message(err), err);
  }
  return failure(HttpFailure::Kind::Other, std::move(text));
}

std::optional<std::string> escaped(CURL* handle, const std::string& text) {
  char* out = curl_easy_escape(handle, text.data(), static_cast<int>(text.size()));
  if (out == nullptr) return std::nullopt;
  std::string result(out);
  curl_free(out);
  return result;
}

Result<std::string, HttpFailure> full_url(CURL* handle, const HttpRequest& request) {
  std::string url = request.url;
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : request.query) {
    const auto k = escaped(handle, key);
    const auto v = escaped(handle, value);
    if (!k || !v) return make_err(failure(HttpFailure::Kind::Other, "cannot escape a query parameter"));
    url += separator;
    url += *k + "=" + *v;
    separator = '&';
  }
  return url;
}

Result<HeaderList, HttpFailure> header_list(const HttpRequest& request) {
  HeaderList list;
  auto append = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    list.release();
    list.reset(grown);
    return true;
  };
  for (const auto& [name, value] : request.headers) {
    if ((name + value).find_first_of("\r\n") != std::string::npos || name.find(':') != std::string::npos) {
      return make_err(failure(HttpFailure::Kind::Other, "invalid header " + debug_quote(name)));
    }
    // libcurl reads "Name:" as "remove Name"; "Name;" sends it with an empty value.
    if (!append(value.empty() ? name + ";" : name + ": " + value)) {
      return make_err(failure(HttpFailure::Kind::Other, "out of memory"));
    }
  }
  if (!append("Expect:")) return make_err(failure(HttpFailure::Kind::Other, "out of memory"));
  return list;
}

}  // namespace

std::uint64_t saturating_millis(std::uint64_t seconds) {
  constexpr std::uint64_t kMax = UINT64_MAX;
  return seconds > kMax / 1000 ? kMax : seconds * 1000;
}

Result<HttpResponse, HttpFailure> http_send(const HttpRequest& request) {
  if (request.timeout_ms == 0) {
    return make_err(failure(HttpFailure::Kind::TimedOut, "Operation timed out after 0 milliseconds"));
  }
  if (!curl_ready()) return make_err(failure(HttpFailure::Kind::Other, "libcurl could not be initialised"));
  EasyHandle handle(curl_easy_init());
  if (!handle) return make_err(failure(HttpFailure::Kind::Other, "libcurl could not create a handle"));
  CURL* h = handle.get();

  auto url = full_url(h, request);
  if (!url) return make_err(std::move(url.error()));
  auto headers = header_list(request);
  if (!headers) return make_err(std::move(headers.error()));

  Transfer transfer;
  transfer.request = &request;
  char error_buffer[CURL_ERROR_SIZE] = {};
  const bool plain_http = starts_with_ignoring_case(request.url, "http://");
  const long timeout = request.timeout_ms > static_cast<std::uint64_t>(LONG_MAX)
                           ? LONG_MAX
                           : static_cast<long>(request.timeout_ms);

  // Every setting must take: a libcurl without, say, the protocol limits
  // must not run the request without them.
  CURLcode setup = CURLE_OK;
  auto set = [h, &setup](CURLoption option, auto value) {
    if (setup == CURLE_OK) setup = curl_easy_setopt(h, option, value);
  };
  set(CURLOPT_ERRORBUFFER, error_buffer);
  set(CURLOPT_URL, url->c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  // Never let a redirect downgrade an https exchange to plain text.
  set(CURLOPT_REDIR_PROTOCOLS_STR, plain_http ? "http,https" : "https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // No signals: name resolution runs on libcurl's own thread under the limit.
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TIMEOUT_MS, timeout);
  set(CURLOPT_HTTPHEADER, headers->get());
  set(CURLOPT_HEADERFUNCTION, on_header);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, on_body);
  set(CURLOPT_WRITEDATA, &transfer);
  if (request.method == HttpMethod::Post) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    set(CURLOPT_POSTFIELDS, request.body.data());
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }

  if (setup != CURLE_OK) {
    return make_err(failure(HttpFailure::Kind::Other, std::string("libcurl refused a setting: ") + curl_easy_strerror(setup)));
  }

  const CURLcode code = curl_easy_perform(h);
  if (transfer.status_refused) return make_err(status_failure(transfer.final_status));

  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (request.fail_on_error_status && status >= 400) return make_err(status_failure(status));
    HttpResponse response;
    response.status = static_cast<std::uint16_t>(status);
    if (!request.sink && !is_valid_utf8(transfer.body)) {
      response.body_failure = failure(HttpFailure::Kind::Other, "response body is not valid UTF-8");
    } else {
      response.body = std::move(transfer.body);
    }
    return response;
  }

  HttpFailure why = classify(h, code, error_buffer);
  if (transfer.body_too_large) {
    why = failure(HttpFailure::Kind::Other,
                  "response body is longer than " + std::to_string(TEXT_BODY_LIMIT) + " bytes");
  } else if (transfer.sink_stopped) {
    why = failure(HttpFailure::Kind::Other, "the receiver of the body stopped the transfer");
  }
  if (!transfer.final_head) return make_err(std::move(why));
  HttpResponse response;
  response.status = static_cast<std::uint16_t>(transfer.final_status);
  response.body_failure = std::move(why);
  return response;
}

}  // namespace marvane
