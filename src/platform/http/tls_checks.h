#pragma once

// The client's part of every TLS handshake: extra trust anchors, verification at the runtime
// clock's time, every chain error collected, pins and the certificate hook. Installed into each
// new connection's OpenSSL context from curl's context callback, on the I/O thread.

#include <openssl/ssl.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/certificate_check.h"

namespace qm::http {

// One client's trust settings; shared and never changed once made.
struct TlsSettings {
  std::vector<std::string> pins;  // SHA-1 or SHA-256 thumbprints; empty: trust store only
  CertificateCheck check;         // may be empty
  std::vector<std::shared_ptr<X509>> extraAnchors;

  // The certificates of a PEM file; throws `ArgumentError` naming the file when it has none.
  static std::vector<std::shared_ptr<X509>> LoadAnchors(const std::filesystem::path& file);
};

// The checks of one connection's handshake. Owned by the transfer that opens the connection,
// which outlives the handshake.
class ConnectionCheck {
 public:
  ConnectionCheck(std::shared_ptr<const TlsSettings> settings, const Clock& clock, std::string host,
                  std::uint16_t port);

  // Sets up `context` so that its handshake runs the checks here.
  void Install(SSL_CTX* context);

  bool Refused() const { return refused_.load(); }
  const std::string& RefusalReason() const { return reason_; }

 private:
  static int Verify(X509_STORE_CTX* store, void* self);
  int Decide(X509_STORE_CTX* store);

  std::shared_ptr<const TlsSettings> settings_;
  const Clock& clock_;
  std::string host_;
  std::uint16_t port_;
  std::atomic<bool> refused_{false};
  std::string reason_;
};

}  // namespace qm::http
