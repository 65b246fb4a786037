#include "online/http_client.hpp"

#include <exception>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/loadable_module.hpp"
#include "common/terminal_text.hpp"
#include "common/text.hpp"
#include "modules/curl/curl_module.h"

namespace marvane {

namespace {

constexpr long kMaxRedirects = 5;

// libcurl lives in a module opened by the first remote call: a run that
// never goes online does not load it and the libraries it needs.
LazyModule<marvane_curl_api>& curl_module() {
  static LazyModule<marvane_curl_api> module({MARVANE_CURL_MODULE_FILE, MARVANE_CURL_MODULE_ENTRY,
                                              MARVANE_CURL_INTERFACE_VERSION, sizeof(marvane_curl_api)});
  return module;
}

// Room for the module's text of a failed transfer (libcurl's own are at most
// 256 bytes).
constexpr std::size_t kErrorSize = 1024;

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

// What the callbacks learn while the module runs one transfer.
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
  // What a callback threw: it must not unwind through the module and
  // libcurl, so it stops the transfer and is thrown again afterwards.
  std::exception_ptr thrown;
};

bool is_followed_redirect(long status) { return status >= 300 && status < 400 && status != 304; }

// Returns false to stop the transfer.
bool take_header_line(Transfer& t, std::string_view line) {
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
        return false;  // stops the transfer before any of the body is read
      }
    }
  }
  return true;
}

// Returns false to stop the transfer.
bool take_body(Transfer& t, std::string_view chunk) {
  if (t.request->sink) {
    if (!t.request->sink(chunk)) {
      t.sink_stopped = true;
      return false;
    }
    return true;
  }
  if (chunk.size() > TEXT_BODY_LIMIT - t.body.size()) {
    t.body_too_large = true;
    return false;
  }
  t.body.append(chunk);
  return true;
}

// The module's callbacks: plain C calls that never let an exception out.
template <bool (*Take)(Transfer&, std::string_view)>
int module_callback(void* user, const char* data, size_t size) noexcept {
  auto& t = *static_cast<Transfer*>(user);
  try {
    return Take(t, std::string_view(data, size)) ? 1 : 0;
  } catch (...) {
    t.thrown = std::current_exception();
    return 0;
  }
}

// Percent-escapes every byte but the unreserved letters, digits and "-._~",
// as a query key or value needs.
std::string url_escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                            byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string full_url(const HttpRequest& request) {
  std::string url = request.url;
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : request.query) {
    url += separator;
    url += url_escaped(key) + "=" + url_escaped(value);
    separator = '&';
  }
  return url;
}

// The header lines as libcurl reads them.
Result<std::vector<std::string>, HttpFailure> header_lines(const HttpRequest& request) {
  std::vector<std::string> lines;
  lines.reserve(request.headers.size() + 1);
  for (const auto& [name, value] : request.headers) {
    if ((name + value).find_first_of("\r\n") != std::string::npos || name.find(':') != std::string::npos) {
      return make_err(failure(HttpFailure::Kind::Other, "invalid header " + debug_quote(name)));
    }
    // libcurl reads "Name:" as "remove Name"; "Name;" sends it with an empty value.
    lines.push_back(value.empty() ? name + ";" : name + ": " + value);
  }
  // Without it libcurl waits for "100 Continue" before sending a large body.
  lines.emplace_back("Expect:");
  return lines;
}

}  // namespace

void use_curl_module_file(std::filesystem::path file) { curl_module().use_file(std::move(file)); }

std::uint64_t saturating_millis(std::uint64_t seconds) {
  constexpr std::uint64_t kMax = UINT64_MAX;
  return seconds > kMax / 1000 ? kMax : seconds * 1000;
}

Result<HttpResponse, HttpFailure> http_send(const HttpRequest& request) {
  if (request.timeout_ms == 0) {
    return make_err(failure(HttpFailure::Kind::TimedOut, "Operation timed out after 0 milliseconds"));
  }
  auto api = curl_module().get();
  if (!api) return make_err(failure(HttpFailure::Kind::Other, "online support is not available: " + api.error()));

  const std::string url = full_url(request);
  auto lines = header_lines(request);
  if (!lines) return make_err(std::move(lines.error()));
  std::vector<const char*> line_pointers;
  line_pointers.reserve(lines->size());
  for (const std::string& line : *lines) line_pointers.push_back(line.c_str());

  Transfer transfer;
  transfer.request = &request;
  const bool plain_http = starts_with_ignoring_case(request.url, "http://");

  marvane_curl_request call{};
  call.method = request.method == HttpMethod::Post ? MARVANE_CURL_POST : MARVANE_CURL_GET;
  call.url = url.c_str();
  call.header_lines = line_pointers.data();
  call.header_count = line_pointers.size();
  call.body = request.body.data();
  call.body_size = request.body.size();
  call.timeout_ms = request.timeout_ms;
  call.protocols = "http,https";
  // Never let a redirect downgrade an https exchange to plain text.
  call.redirect_protocols = plain_http ? "http,https" : "https";
  call.max_redirects = kMaxRedirects;
  call.user = &transfer;
  call.on_header_line = module_callback<take_header_line>;
  call.on_body = module_callback<take_body>;

  long status = 0;
  int os_error = 0;
  char error[kErrorSize] = "";
  const int outcome = api.value()->perform(&call, &status, &os_error, error, sizeof error);
  if (transfer.thrown) std::rethrow_exception(transfer.thrown);
  if (transfer.status_refused) return make_err(status_failure(transfer.final_status));

  if (outcome == MARVANE_CURL_DONE) {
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

  // The text may quote a redirect target, which the server chose.
  HttpFailure why;
  if (outcome == MARVANE_CURL_TIMED_OUT) {
    why = failure(HttpFailure::Kind::TimedOut, terminal_safe(error));
  } else if (outcome == MARVANE_CURL_SOCKET_ERROR) {
    why = failure(HttpFailure::Kind::Io, std::system_category().message(os_error), os_error);
  } else {
    why = failure(HttpFailure::Kind::Other, terminal_safe(error));
  }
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
