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
// which outlives the handshake but not a kept connection.
class ConnectionCheck {
 public:
  ConnectionCheck(std::shared_ptr<const TlsSettings> settings, const Clock& clock, std::string host,
                  std::uint16_t port);

  // Sets up `context` so that its handshake runs the checks here.
  void Install(SSL_CTX* context);

  bool Refused() const { return refused_.load(); }
  const std::string& RefusalReason() const { return reason_; }
  const std::string& Host() const { return host_; }

  // What the handshake showed besides the verdict, for the cause of a failure: whether the
  // server's certificate came, whether anything came from the server and whether it looked like
  // TLS, and the last alert that each side sent (its description; -1 for none).
  bool CertificateSeen() const { return certificateSeen_.load(); }
  bool AnythingReceived() const { return records_->anythingReceived.load(); }
  bool NotTls() const { return records_->notTls.load(); }
  int AlertReceived() const { return records_->alertReceived.load(); }
  int AlertSent() const { return records_->alertSent.load(); }

  // What the connection's records showed. Held by the connection's context as well, since the
  // connection outlives this check when it is kept.
  struct Records {
    std::atomic<bool> anythingReceived{false};
    std::atomic<bool> notTls{false};
    std::atomic<int> alertReceived{-1};
    std::atomic<int> alertSent{-1};
  };

 private:
  static int Verify(X509_STORE_CTX* store, void* self);
  static void OnMessage(int sent, int version, int contentType, const void* data, std::size_t size,
                        SSL* ssl, void* self);
  int Decide(X509_STORE_CTX* store);

  std::shared_ptr<const TlsSettings> settings_;
  const Clock& clock_;
  std::string host_;
  std::uint16_t port_;
  std::atomic<bool> refused_{false};
  std::string reason_;
  std::atomic<bool> certificateSeen_{false};
  std::shared_ptr<Records> records_ = std::make_shared<Records>();
};

// True for the TLS alerts that say that a peer failed authentication: a certificate refused,
// unknown, expired, revoked or missing, a signature that does not verify, access denied.
bool IsAuthenticationAlert(int description);
// The alert's name, "handshake failure".
std::string AlertName(int description);

}  // namespace qm::http
