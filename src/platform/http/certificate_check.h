#pragma once

// What a client learns of a server's certificate when it opens a TLS connection, and the hook
// that may refuse it. The check runs once per new connection, on the client's I/O thread, inside
// the handshake; a refusal ends the handshake, so no request reaches the server.
//
// The platform's own verdict (`standardAccepts`) is the usual one: a certificate was sent, it
// names the host, and the chain built from it ends in a trusted root with no error. Every error
// of the chain is listed, not only the last one, and the chain is the one OpenSSL BUILT, never
// the list the peer sent, so pins can be checked on it. A name mismatch or a missing certificate
// is refused whatever a hook answers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/time/clock.h"

namespace qm::http {

// One error that chain verification reported.
struct ChainStatus {
  int code = 0;      // OpenSSL's X509_V_ERR_* value
  int depth = 0;     // index in the built chain: 0 is the leaf
  std::string text;  // OpenSSL's description
};

// One certificate of the built chain.
struct ChainElement {
  std::string subject;  // one line, "CN=gw.example.test,O=Example"
  std::string issuer;
  std::string thumbprintSha1;    // upper-case hex, no separators
  std::string thumbprintSha256;  // upper-case hex, no separators
  Clock::UtcTime notBefore;
  Clock::UtcTime notAfter;
  bool isCa = false;
  std::vector<ChainStatus> status;  // the errors at this element
};

struct CertificateCheckInfo {
  std::string host;  // the URL's host: the real name even when the address map redirects
  std::uint16_t port = 0;
  bool nameMismatch = false;
  bool noCertificate = false;
  bool chainErrors = false;
  std::vector<ChainStatus> chainStatus;  // every error, in the order reported
  std::vector<ChainElement> chain;       // leaf first
  Clock::UtcTime verifiedAt;             // the runtime clock's time used for validity
  bool standardAccepts = false;          // the usual verdict: trust store, name, dates
  bool platformAccepts = false;          // the client's verdict before the hook: pins if set
};

// Answers whether to accept the connection; its answer replaces `platformAccepts`, except that a
// name mismatch or a missing certificate is refused all the same. It may be called on the I/O
// thread of any client that holds it, so it must be thread-safe and quick. What it throws refuses
// the certificate and is logged.
using CertificateCheck = std::function<bool(const CertificateCheckInfo&)>;

// True when an element of the built chain has one of `pins` as its SHA-1 or SHA-256 thumbprint
// (hex, any case) and every link from the leaf up to that element verifies: errors are allowed
// only above it, or at it when they only say that its issuer is unknown (a pinned root need not
// be in the trust store). Names and presence are checked as well.
bool ChainIsPinned(const CertificateCheckInfo& info, const std::vector<std::string>& pins);

// Why a certificate with these facts is refused, in the words a log line gives: "no
// certificate", "name mismatch", "expired", "not yet valid", "unknown authority", another chain
// error's own text, or "not pinned" when the chain passes the trust store and only the pins or
// the hook refused it.
std::string RefusalReasonOf(const CertificateCheckInfo& info);

// Index of the first element whose thumbprint is among `pins`, or -1.
int FindPinnedElement(const CertificateCheckInfo& info, const std::vector<std::string>& pins);

}  // namespace qm::http
