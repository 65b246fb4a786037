#pragma once

// An HTTPS server on 127.0.0.1 whose certificate no trusted root signed:
// `openssl s_server` with a key and certificate generated at start in a
// temporary folder. A client that verifies its peer must refuse it.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/temp_dir.hpp"

namespace marvane::test_support {

class SelfSignedTlsServer {
 public:
  /// Starts the server; when the openssl program is missing or fails,
  /// `available()` is false and `why_not()` says what happened.
  SelfSignedTlsServer();
  ~SelfSignedTlsServer();
  SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
  SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

  bool available() const { return port_ != 0; }
  const std::string& why_not() const { return why_not_; }
  /// True when the server is unavailable only because openssl is not installed.
  bool openssl_missing() const { return openssl_missing_; }
  /// "https://127.0.0.1:<port>"; the certificate names 127.0.0.1 correctly.
  std::string base_url() const;

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string why_not_;
  bool openssl_missing_ = false;
};

}  // namespace marvane::test_support
