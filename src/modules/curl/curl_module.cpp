// The HTTP module: one request over libcurl behind the C table of
// curl_module.h. Written against the C library only (no C++ runtime is
// needed, so opening the module loads libcurl and its libraries and nothing
// more); nothing here throws.

#include "modules/curl/curl_module.h"

#include <curl/curl.h>
#include <pthread.h>

#include <climits>
#include <cstdio>

namespace {

pthread_once_t global_once = PTHREAD_ONCE_INIT;
CURLcode global_code = CURLE_FAILED_INIT;

// Process-wide set-up, once, before the first handle exists.
void init_global() { global_code = curl_global_init(CURL_GLOBAL_DEFAULT); }

void put_text(char* error, size_t error_size, const char* prefix, const char* text) {
  if (error == nullptr || error_size == 0) return;
  std::snprintf(error, error_size, "%s%s", prefix, text);
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  const auto* request = static_cast<const marvane_curl_request*>(user);
  const size_t n = size * count;
  if (request->on_header_line == nullptr) return n;
  return request->on_header_line(request->user, data, n) != 0 ? n : 0;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  const auto* request = static_cast<const marvane_curl_request*>(user);
  const size_t n = size * count;
  if (request->on_body == nullptr) return n;
  return request->on_body(request->user, data, n) != 0 ? n : 0;
}

// Releases what one perform() holds, whichever way it ends.
struct Held {
  CURL* handle = nullptr;
  curl_slist* headers = nullptr;
  ~Held() {
    if (handle != nullptr) curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
  }
};

int perform(const marvane_curl_request* request, long* status, int* os_error, char* error, size_t error_size) {
  if (error != nullptr && error_size > 0) error[0] = '\0';
  *status = 0;
  *os_error = 0;
  if (request->timeout_ms == 0) {
    put_text(error, error_size, "", "Operation timed out after 0 milliseconds");
    return MARVANE_CURL_TIMED_OUT;
  }
  pthread_once(&global_once, init_global);
  if (global_code != CURLE_OK) {
    put_text(error, error_size, "", "libcurl could not be initialised");
    return MARVANE_CURL_FAILED;
  }

  Held held;
  held.handle = curl_easy_init();
  if (held.handle == nullptr) {
    put_text(error, error_size, "", "libcurl could not create a handle");
    return MARVANE_CURL_FAILED;
  }
  CURL* h = held.handle;
  for (size_t i = 0; i < request->header_count; ++i) {
    curl_slist* grown = curl_slist_append(held.headers, request->header_lines[i]);
    if (grown == nullptr) {
      put_text(error, error_size, "", "out of memory");
      return MARVANE_CURL_FAILED;
    }
    held.headers = grown;
  }

  char error_buffer[CURL_ERROR_SIZE] = {};
  const long timeout =
      request->timeout_ms > static_cast<uint64_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(request->timeout_ms);

  // Every setting must take: a libcurl without, say, the protocol limits
  // must not run the request without them.
  CURLcode setup = CURLE_OK;
  auto set = [h, &setup](CURLoption option, auto value) {
    if (setup == CURLE_OK) setup = curl_easy_setopt(h, option, value);
  };
  set(CURLOPT_ERRORBUFFER, error_buffer);
  set(CURLOPT_URL, request->url);
  set(CURLOPT_PROTOCOLS_STR, request->protocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, request->redirect_protocols);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, request->max_redirects);
  // The peer's certificate chain and its name are always checked against
  // the system's roots, whatever libcurl's build default is.
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // No signals: name resolution runs on libcurl's own thread under the limit.
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TIMEOUT_MS, timeout);
  set(CURLOPT_HTTPHEADER, held.headers);
  set(CURLOPT_HEADERFUNCTION, on_header);
  set(CURLOPT_HEADERDATA, request);
  set(CURLOPT_WRITEFUNCTION, on_body);
  set(CURLOPT_WRITEDATA, request);
  if (request->method == MARVANE_CURL_POST) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body_size));
    set(CURLOPT_POSTFIELDS, request->body);
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
  if (setup != CURLE_OK) {
    put_text(error, error_size, "libcurl refused a setting: ", curl_easy_strerror(setup));
    return MARVANE_CURL_FAILED;
  }

  const CURLcode code = curl_easy_perform(h);
  if (code == CURLE_OK) {
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, status);
    return MARVANE_CURL_DONE;
  }
  put_text(error, error_size, "", error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code));
  if (code == CURLE_OPERATION_TIMEDOUT) return MARVANE_CURL_TIMED_OUT;
  long os = 0;
  curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &os);
  const bool socket_error = code == CURLE_COULDNT_CONNECT || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR;
  if (socket_error && os != 0) {
    *os_error = static_cast<int>(os);
    return MARVANE_CURL_SOCKET_ERROR;
  }
  return MARVANE_CURL_FAILED;
}

const marvane_curl_api kTable = {{MARVANE_CURL_INTERFACE_VERSION, sizeof(marvane_curl_api)}, perform};

}  // namespace

extern "C" MARVANE_MODULE_EXPORT const marvane_module_header* marvane_curl_module(void) { return &kTable.header; }
