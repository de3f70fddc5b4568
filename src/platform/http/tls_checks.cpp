/*
 * Decides whether a TLS connection may go on. Install hooks a ConnectionCheck into an SSL context;
 * during the handshake OpenSSL calls Verify, which passes to Decide, while OnMessage notes alerts
 * and whether the peer speaks TLS at all. Decide gathers the chain's errors, compares the name,
 * applies pins and then the client's check, and leaves the reason of a refusal in the object. The
 * check must therefore outlive the handshake, whereas the records are shared with the context and
 * may be written later.
 */
#include "platform/http/tls_checks.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>

#include "platform/base/console.h"
#include "platform/base/errors.h"

namespace qm::http {
namespace {

struct Collected {
  std::vector<ChainStatus> errors;
};

int CollectError(int ok, X509_STORE_CTX* store) {
  if (!ok) {
    // Decide stores this pointer just before it starts the verification.
    auto* collected = static_cast<Collected*>(X509_STORE_CTX_get_app_data(store));
    const int code = X509_STORE_CTX_get_error(store);
    collected->errors.push_back(
        {code, X509_STORE_CTX_get_error_depth(store), X509_verify_cert_error_string(code)});
  }
  // Go on: every error is wanted, and the verdict is given once the chain is complete.
  return 1;
}

std::string Hex(const unsigned char* data, unsigned size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned i = 0; i < size; ++i) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
  }
  return text;
}

// Upper-case hex without separators; empty when the digest fails.
std::string Thumbprint(X509* cert, const EVP_MD* digest) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  if (X509_digest(cert, digest, out, &size) != 1) return {};
  return Hex(out, size);
}

std::string NameText(const X509_NAME* name) {
  BIO* bio = BIO_new(BIO_s_mem());
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The bytes belong to the BIO and have no closing NUL, so they are copied by length before it is
  // freed.
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

// A missing or unreadable time gives the default value. `timegm` reads the fields as UTC; `mktime`
// would shift them by the local zone.
Clock::UtcTime TimeOf(const ASN1_TIME* time) {
  std::tm tm{};
  if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return {};
  return Clock::UtcTime(std::chrono::seconds(timegm(&tm)));
}

bool IsIpLiteral(const std::string& host) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool NameMatches(X509* leaf, const std::string& host) {
  // An address is compared with the certificate's IP entries, not with its DNS names. For names, a
  // wildcard has to be a whole label: "*.example.com" can match, "w*.example.com" cannot.
  if (IsIpLiteral(host)) return X509_check_ip_asc(leaf, host.c_str(), 0) == 1;
  return X509_check_host(leaf, host.data(), host.size(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS,
                         nullptr) == 1;
}

// Frees the heap-held shared pointer that Install gave the context; the records themselves go with
// their last owner.
void FreeRecords(void*, void* held, CRYPTO_EX_DATA*, int, long, void*) {
  delete static_cast<std::shared_ptr<ConnectionCheck::Records>*>(held);
}

// The slot of a context's records; the same for every context of the process.
int RecordsIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, &FreeRecords);
  return index;
}

}  // namespace

std::vector<std::shared_ptr<X509>> TlsSettings::LoadAnchors(const std::filesystem::path& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) throw ArgumentError("caFile: cannot open \"" + file.string() + "\"");
  std::vector<std::shared_ptr<X509>> anchors;
  while (X509* cert = PEM_read_X509(in, nullptr, nullptr, nullptr)) {
    // Ownership passes to the shared pointer, which frees with `X509_free`.
    anchors.emplace_back(cert, X509_free);
  }
  std::fclose(in);
  // The read that ends the loop leaves an error in the thread's OpenSSL queue, where a later TLS
  // call could take it for its own.
  ERR_clear_error();
  if (anchors.empty()) {
    throw ArgumentError("caFile: \"" + file.string() + "\" holds no PEM certificate");
  }
  return anchors;
}

ConnectionCheck::ConnectionCheck(std::shared_ptr<const TlsSettings> settings, const Clock& clock,
                                 std::string host, std::uint16_t port)
    : settings_(std::move(settings)), clock_(clock), host_(std::move(host)), port_(port) {}

// Call before the handshake starts. The context keeps a bare pointer to this object for Verify;
// the store takes its own reference to each anchor.
void ConnectionCheck::Install(SSL_CTX* context) {
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  for (const auto& anchor : settings_->extraAnchors)
    X509_STORE_add_cert(store, anchor.get());
  ERR_clear_error();  // a duplicate anchor is not an error
  // With peer verification on, a 0 from Verify ends the handshake; without it a client would carry
  // on regardless.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(context, &ConnectionCheck::Verify, this);
  // The records' callback runs for the connection's life, which a kept connection spends past
  // this check's: the context, which lives as long as the connection, holds what it writes.
  SSL_CTX_set_ex_data(context, RecordsIndex(), new std::shared_ptr<Records>(records_));
  SSL_CTX_set_msg_callback(context, &ConnectionCheck::OnMessage);
  SSL_CTX_set_msg_callback_arg(context, records_.get());
  // The checks run in the first handshake only; a renegotiation would find them gone.
  SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
}

int ConnectionCheck::Verify(X509_STORE_CTX* store, void* self) {
  return static_cast<ConnectionCheck*>(self)->Decide(store);
}

// Runs for both directions, told apart by `sent`. A record header starts with the content type and
// the major version; an alert holds its level and then its description, so byte 1 is the one kept,
// and a later alert replaces an earlier one of the same direction.
void ConnectionCheck::OnMessage(int sent, int, int contentType, const void* data, std::size_t size,
                                SSL*, void* records) {
  auto& seen = *static_cast<Records*>(records);
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (contentType == SSL3_RT_HEADER && !sent && size >= 3) {
    // The first record decides: a server that answers in plain text gives no alert.
    if (!seen.anythingReceived.exchange(true)) {
      // TLS content types here run from 20 to 23. A plain "HTTP/1.1 400" starts with 'H', which is
      // 72, so it is marked as not TLS.
      seen.notTls = bytes[0] < SSL3_RT_CHANGE_CIPHER_SPEC || bytes[0] > SSL3_RT_APPLICATION_DATA ||
                    bytes[1] != SSL3_VERSION_MAJOR;
    }
  } else if (contentType == SSL3_RT_ALERT && size >= 2) {
    (sent ? seen.alertSent : seen.alertReceived) = bytes[1];
  }
}

// Separates alerts about certificates, identity or access from other handshake failures, such as
// no shared cipher or protocol version, which give false.
bool IsAuthenticationAlert(int description) {
  switch (description) {
    case SSL3_AD_BAD_CERTIFICATE:
    case SSL3_AD_UNSUPPORTED_CERTIFICATE:
    case SSL3_AD_CERTIFICATE_REVOKED:
    case SSL3_AD_CERTIFICATE_EXPIRED:
    case SSL3_AD_CERTIFICATE_UNKNOWN:
    case TLS1_AD_UNKNOWN_CA:
    case TLS1_AD_ACCESS_DENIED:
    case TLS1_AD_DECRYPT_ERROR:
    case TLS1_AD_BAD_CERTIFICATE_STATUS_RESPONSE:
    case TLS1_AD_UNKNOWN_PSK_IDENTITY:
    case TLS13_AD_CERTIFICATE_REQUIRED:
      return true;
    default:
      return false;
  }
}

std::string AlertName(int description) {
  return SSL_alert_desc_string_long(description);
}

// Returns 1 to let the handshake go on and 0 to end it. The order matters: the chain is verified
// first, then `standardAccepts` and `platformAccepts` are derived, because the client's check
// reads them from `info`.
int ConnectionCheck::Decide(X509_STORE_CTX* store) {
  certificateSeen_ = true;
  CertificateCheckInfo info;
  info.host = host_;
  info.port = port_;
  info.verifiedAt = clock_.UtcNow();
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  Collected collected;
  if (!leaf) {
    info.noCertificate = true;
  } else {
    // `collected` is a local, which is enough because the verification that writes to it runs to
    // its end inside this call.
    X509_STORE_CTX_set_app_data(store, &collected);
    X509_STORE_CTX_set_verify_cb(store, CollectError);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(info.verifiedAt.time_since_epoch());
    // Validity dates are judged by the injected clock, so the verdict and `info.verifiedAt` refer
    // to the same moment.
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(store),
                               static_cast<time_t>(seconds.count()));
    // Since CollectError lets verification continue, a failure normally shows in the list. One
    // that ends it without reaching the callback is added here at depth 0; otherwise the chain
    // would count as free of errors.
    if (X509_verify_cert(store) <= 0 && collected.errors.empty()) {
      const int code = X509_STORE_CTX_get_error(store);
      collected.errors.push_back({code, 0, X509_verify_cert_error_string(code)});
    }
    ERR_clear_error();
    info.nameMismatch = !NameMatches(leaf, host_);
    info.chainStatus = collected.errors;
    info.chainErrors = !collected.errors.empty();
    // Borrowed from the store context, so neither the stack nor its certificates are freed here.
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(store);
    const int count = chain ? sk_X509_num(chain) : 0;
    for (int i = 0; i < count; ++i) {
      X509* cert = sk_X509_value(chain, i);
      ChainElement element;
      element.subject = NameText(X509_get_subject_name(cert));
      element.issuer = NameText(X509_get_issuer_name(cert));
      element.thumbprintSha1 = Thumbprint(cert, EVP_sha1());
      element.thumbprintSha256 = Thumbprint(cert, EVP_sha256());
      element.notBefore = TimeOf(X509_get0_notBefore(cert));
      element.notAfter = TimeOf(X509_get0_notAfter(cert));
      element.isCa = X509_check_ca(cert) > 0;
      for (const auto& status : collected.errors) {
        // Depth and index count alike, with the leaf at 0: an expired intermediate reported at
        // depth 1 is listed under the second element.
        if (status.depth == i) element.status.push_back(status);
      }
      info.chain.push_back(std::move(element));
    }
  }
  info.standardAccepts = !info.noCertificate && !info.nameMismatch && !info.chainErrors;

  // Pins replace the standard verdict rather than add to it: a chain with errors can pass when it
  // is pinned, and one without errors fails when it is not.
  info.platformAccepts =
      settings_->pins.empty() ? info.standardAccepts : ChainIsPinned(info, settings_->pins);
  bool accept = info.platformAccepts;
  bool checkFailed = false;
  if (settings_->check) {
    try {
      // The client's check has the last word on chain and pins, in both directions; its answer
      // replaces `platformAccepts`.
      accept = settings_->check(info);
    } catch (...) {
      // Caught here because an exception must not unwind through OpenSSL's C frames. A check that
      // throws counts as a refusal.
      Log::Exception(std::current_exception(), "Certificate check of " + host_);
      accept = false;
      checkFailed = true;
    }
  }
  // Never accepted, whatever a hook says: the connection would not be to the host asked for.
  if (info.noCertificate || info.nameMismatch) accept = false;
  if (accept) {
    // Verification may have left an error code although the certificate is now accepted; OpenSSL
    // would report it as the connection's verify result.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  const bool nameOrNone = info.noCertificate || info.nameMismatch;
  // A missing certificate or wrong name is named first, even when the check threw too, since
  // either would have refused the connection anyway.
  reason_ = checkFailed && !nameOrNone ? "the certificate check failed" : RefusalReasonOf(info);
  // The one line that says why: the failure that reaches the caller may be mapped to a code.
  Log::Error("The certificate of " + host_ + " was refused: " + reason_);
  refused_ = true;
  // The refusal may come from the name, the pins or the check while the chain itself verified, so
  // a code is set that does not depend on the chain's result.
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

}  // namespace qm::http
