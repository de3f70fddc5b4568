/*
 * Decides whether a TLS connection may go on, from the facts gathered about the built chain. The
 * call operator first refuses a wrong name, then splits: a host outside the pinned domains is
 * judged by its chain errors, a pinned one by `PinCheck`. `PinCheck` looks for a listed thumbprint
 * and has `LinksVerify` confirm everything from there down to the leaf, so a match alone is not
 * enough.
 */
#include "service_core/transport/strict_certificate_check.h"

#include <arpa/inet.h>
#include <openssl/x509_vfy.h>

#include <algorithm>

#include "platform/base/console.h"
#include "platform/settings/settings.h"

namespace Quillmarsh::RPC {
namespace {

using qm::http::CertificateCheckInfo;
using qm::http::ChainElement;
using qm::http::ChainStatus;

bool Contains(const std::vector<std::string>& set, const std::string& thumbprint) {
  return std::find(set.begin(), set.end(), thumbprint) != set.end();
}

bool IsIpLiteral(std::string_view host) {
  const std::string text(host);
  unsigned char buffer[16];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// For the domain "host.test", "a.host.test" matches because the character before the suffix is a
// dot; "myhost.test" has a "y" there and does not match, nor does ".host.test", which has no label
// before the dot.
bool MatchesDomain(std::string_view host, const std::string& domain) {
  if (domain.empty()) return false;
  if (host == domain) return true;
  return host.size() > domain.size() + 1 && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// Name errors are the name check's business, not the chain's.
bool IsNameError(int code) {
  return code == X509_V_ERR_HOSTNAME_MISMATCH || code == X509_V_ERR_IP_ADDRESS_MISMATCH ||
         code == X509_V_ERR_EMAIL_MISMATCH;
}

bool IsTimeError(int code) {
  return code == X509_V_ERR_CERT_HAS_EXPIRED || code == X509_V_ERR_CERT_NOT_YET_VALID;
}

// Errors about the certificate's own issuer: above a pinned element, so the pin forgives them.
bool IsAboutIssuer(int code) {
  return code == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT ||
         code == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN ||
         code == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
         code == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT || code == X509_V_ERR_CERT_UNTRUSTED ||
         code == X509_V_ERR_CERT_SIGNATURE_FAILURE ||
         code == X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE;
}

std::vector<ChainStatus> ChainErrors(const CertificateCheckInfo& info) {
  std::vector<ChainStatus> errors;
  for (const auto& status : info.chainStatus) {
    if (!IsNameError(status.code)) errors.push_back(status);
  }
  return errors;
}

// Inside the validity window: not before its start, and before its end.
bool InWindow(const ChainElement& element, qm::Clock::UtcTime at) {
  return element.notBefore <= at && at < element.notAfter;
}

}  // namespace

CertificatePins CertificatePins::FromSettings(const qm::Settings& settings) {
  // Filled by position: the last three are lists of one type, so a changed field order would still
  // compile and mix up the pins.
  return {settings.companyDomain, settings.echoHost, settings.trustedRootCertHashes,
          settings.trustedIntermediateCertHashes, settings.expiredRootCertHashes};
}

bool StrictCertificateCheck::IsCompanyHost(std::string_view host) const {
  if (host.empty() || IsIpLiteral(host)) return false;
  return MatchesDomain(host, pins_.companyDomain) || MatchesDomain(host, pins_.echoHost);
}

bool StrictCertificateCheck::IsExpiredRoot(const ChainElement& element) const {
  return Contains(pins_.expiredRoots, element.thumbprintSha1);
}

bool StrictCertificateCheck::operator()(const CertificateCheckInfo& info) const {
  if (info.nameMismatch || info.noCertificate) return false;
  const auto errors = ChainErrors(info);
  bool clean = errors.empty();
  // An empty chain cannot show which element is out of date, so its errors stand.
  if (!clean && !info.chain.empty() &&
      std::all_of(errors.begin(), errors.end(),
                  [](const ChainStatus& s) { return IsTimeError(s.code); })) {
    // Out of date only: every element outside its window must be a listed expired root.
    for (const auto& element : info.chain) {
      if (!InWindow(element, info.verifiedAt) && !IsExpiredRoot(element)) return false;
    }
    clean = true;
  }
  // For a pinned host `clean` no longer counts: a root outside the trust store can still pass, and
  // a chain without errors can still fail.
  if (!IsCompanyHost(info.host)) return clean;
  return PinCheck(info);
}

bool StrictCertificateCheck::LinksVerify(const CertificateCheckInfo& info,
                                         std::size_t anchor) const {
  for (const auto& status : ChainErrors(info)) {
    const auto depth = static_cast<std::size_t>(std::max(status.depth, 0));
    // With `anchor` 1 in a chain of three, an error at depth 2 is skipped, an issuer error at
    // depth 1 is forgiven, and the same error at depth 0 fails.
    if (depth > anchor) continue;
    if (depth < info.chain.size() && IsTimeError(status.code) && IsExpiredRoot(info.chain[depth]))
      continue;
    if (depth == anchor && IsAboutIssuer(status.code)) continue;
    return false;
  }
  // The same facts from the elements themselves, in case the library reported fewer errors.
  for (std::size_t i = 0; i <= anchor && i < info.chain.size(); ++i) {
    const auto& element = info.chain[i];
    if (!InWindow(element, info.verifiedAt) && !IsExpiredRoot(element)) return false;
    // The leaf, at index 0, need not be a CA; the elements above it, up to the anchor, must be.
    if (i > 0 && !element.isCa) return false;
  }
  return true;
}

bool StrictCertificateCheck::PinCheck(const CertificateCheckInfo& info) const {
  const auto& chain = info.chain;
  const std::size_t count = chain.size();
  if (count >= 2) {
    const std::size_t secondToLast = count - 2;
    // Goes from the root end down to the leaf; the decrement inside the test lets the unsigned
    // index stop after 0.
    for (std::size_t i = count; i-- > 0;) {
      const auto& thumbprint = chain[i].thumbprintSha1;
      if (Contains(pins_.trustedRoots, thumbprint) && LinksVerify(info, i)) return true;
      // A chain of four that ends in a listed expired root passes here when element 2 is a trusted
      // root and elements 0 to 2 verify.
      if (IsExpiredRoot(chain[i]) &&
          Contains(pins_.trustedRoots, chain[secondToLast].thumbprintSha1) &&
          LinksVerify(info, secondToLast)) {
        return true;
      }
    }
    // Three or more elements get their final verdict here, so the log lines below are for shorter
    // chains.
    if (count >= 3) {
      return Contains(pins_.trustedIntermediates, chain[secondToLast].thumbprintSha1) &&
             LinksVerify(info, secondToLast);
    }
    qm::Log::Info("Root Cert(" + chain[1].subject + "): " + chain[1].thumbprintSha1 +
                  ", host: " + info.host);
  }
  qm::Log::Info("Root Cert:false, ChainElements.Count:" + std::to_string(count) +
                " host: " + info.host);
  return false;
}

}  // namespace Quillmarsh::RPC
