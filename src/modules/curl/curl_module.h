/*
 * The HTTP module (marvane-curl.so): one HTTP(S) exchange over libcurl,
 * loaded only when a remote call is made (see common/loadable_module.hpp),
 * so that libcurl and the TLS, HTTP/2 and authentication libraries behind it
 * stay out of every run that does not go online.
 *
 * The module is the mechanism only: the caller decides the URL (query
 * already escaped), the header lines, the protocols and the redirect limit,
 * reads the response heads and the body through its callbacks and decides
 * what a status means. TLS peer and host name verification are always on
 * and cannot be turned off through this table. Every libcurl setting must
 * take: when one is refused, nothing is sent.
 *
 * Any change to this table's layout or meaning changes
 * MARVANE_CURL_INTERFACE_VERSION.
 */
#ifndef MARVANE_MODULES_CURL_CURL_MODULE_H
#define MARVANE_MODULES_CURL_CURL_MODULE_H

#include <stddef.h>
#include <stdint.h>

#include "common/module_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MARVANE_CURL_MODULE_FILE "marvane-curl.so"
#define MARVANE_CURL_MODULE_ENTRY "marvane_curl_module"
#define MARVANE_CURL_INTERFACE_VERSION 1u

/* marvane_curl_request.method */
#define MARVANE_CURL_GET 0
#define MARVANE_CURL_POST 1

/* What perform() returns. */
#define MARVANE_CURL_DONE 0         /* the transfer ended well; *status is the final response code */
#define MARVANE_CURL_TIMED_OUT 1    /* the overall time limit passed */
#define MARVANE_CURL_SOCKET_ERROR 2 /* connecting, sending or receiving failed; *os_error is errno */
#define MARVANE_CURL_FAILED 3       /* anything else, a callback's stop included */

/* A callback returns nonzero to go on and 0 to stop the transfer, which then
   ends as MARVANE_CURL_FAILED. It must not throw or unwind. */
typedef int (*marvane_curl_callback)(void* user, const char* data, size_t size);

typedef struct marvane_curl_request {
  int method;      /* MARVANE_CURL_GET or MARVANE_CURL_POST */
  const char* url; /* the whole URL, query included and escaped */
  /* Header lines sent in this order after the client's own Host line, as
     libcurl reads them: "Name: value", "Name;" for an empty value, "Name:"
     to leave out a header libcurl would add. No line holds CR or LF. */
  const char* const* header_lines;
  size_t header_count;
  const char* body; /* POST only: body_size bytes, sent as they are */
  size_t body_size;
  /* Overall limit from name resolution to the end of the body. 0 is not
     "no limit": perform() ends at once with MARVANE_CURL_TIMED_OUT. */
  uint64_t timeout_ms;
  const char* protocols;          /* the schemes fetched, e.g. "http,https" */
  const char* redirect_protocols; /* the schemes a redirect may lead to */
  long max_redirects;             /* redirects followed at most */
  void* user;                     /* handed to both callbacks */
  /* Each line of every response head (redirects and interim answers
     included), its CR LF kept; the empty line ends a head. */
  marvane_curl_callback on_header_line;
  /* The body of the final answer, piece by piece in arrival order. */
  marvane_curl_callback on_body;
} marvane_curl_request;

typedef struct marvane_curl_api {
  marvane_module_header header;

  /* Runs one request on a fresh handle and returns one of MARVANE_CURL_*.
     On MARVANE_CURL_DONE *status holds the final response code; on
     MARVANE_CURL_SOCKET_ERROR *os_error holds errno; on every outcome but
     MARVANE_CURL_DONE `error` holds the NUL-terminated text of the failure
     (at most
     `error_size` bytes, cut short when longer). The text may quote what a
     server sent (a redirect target): the caller makes it safe to show. */
  int (*perform)(const marvane_curl_request* request, long* status, int* os_error, char* error,
                 size_t error_size);
} marvane_curl_api;

/* The module's one exported symbol: its table, as a header pointer. */
MARVANE_MODULE_EXPORT const marvane_module_header* marvane_curl_module(void);

#ifdef __cplusplus
}
#endif

#endif
