/*
 * Draws conclusions from the facts gathered about a server's certificate, without changing them or
 * calling OpenSSL. `ChainIsPinned` takes the element found by `FindPinnedElement` and weighs each
 * chain error by its depth relative to it. `RefusalReasonOf` sorts the same errors into groups to
 * pick one phrase for the log.
 */
#include "platform/http/certificate_check.h"

#include <openssl/x509_vfy.h>

#include <algorithm>

#include "platform/base/ascii_case.h"

namespace qm::http {
namespace {

// Errors that only say that the element's issuer is not a trust anchor here.
bool IsUnknownIssuer(int code) {
  // `ChainIsPinned` uses this list too: a code added here is also forgiven at the pinned element,
  // not just worded differently in the log.
  return code == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT ||
         code == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN ||
         code == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
         code == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT || code == X509_V_ERR_CERT_UNTRUSTED ||
         code == X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE;
}

// The first of these that the chain shows is the reason given; their order puts the plainest
// cause first (an expired certificate is often also one whose issuer is unknown here).
bool HasChainError(const CertificateCheckInfo& info, bool (*matches)(int)) {
  return std::any_of(info.chainStatus.begin(), info.chainStatus.end(),
                     [&](const ChainStatus& s) { return matches(s.code); });
}

bool IsExpired(int code) {
  return code == X509_V_ERR_CERT_HAS_EXPIRED;
}

bool IsNotYetValid(int code) {
  return code == X509_V_ERR_CERT_NOT_YET_VALID;
}

bool IsNameError(int code) {
  return code == X509_V_ERR_HOSTNAME_MISMATCH || code == X509_V_ERR_IP_ADDRESS_MISMATCH;
}

}  // namespace

std::string RefusalReasonOf(const CertificateCheckInfo& info) {
  if (info.noCertificate) return "no certificate";
  if (info.nameMismatch || HasChainError(info, IsNameError)) return "name mismatch";
  if (HasChainError(info, IsExpired)) return "expired";
  if (HasChainError(info, IsNotYetValid)) return "not yet valid";
  if (HasChainError(info, IsUnknownIssuer)) return "unknown authority";
  // No error fitted a group above, so the first one reported speaks for itself.
  if (!info.chainStatus.empty()) return info.chainStatus.front().text;
  return "not pinned";
}

int FindPinnedElement(const CertificateCheckInfo& info, const std::vector<std::string>& pins) {
  std::vector<std::string> wanted;
  // The chain's thumbprints are upper-case hex and compared exactly, so the pins are brought to
  // that case first.
  for (const auto& pin : pins)
    wanted.push_back(ToUpperAscii(pin));
  // The chain runs from the leaf up, so with several matches the one nearest the leaf is returned.
  for (std::size_t i = 0; i < info.chain.size(); ++i) {
    const auto& element = info.chain[i];
    for (const auto& pin : wanted) {
      if (pin == element.thumbprintSha1 || pin == element.thumbprintSha256) {
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

bool ChainIsPinned(const CertificateCheckInfo& info, const std::vector<std::string>& pins) {
  // A matching pin does not outweigh a wrong name or a missing certificate.
  if (info.nameMismatch || info.noCertificate) return false;
  const int pinned = FindPinnedElement(info, pins);
  if (pinned < 0) return false;
  // With the pin at depth 1, errors at depth 2 are ignored and an unknown issuer at 1 is forgiven,
  // but an expired certificate at 1 or any error at 0 refuses the chain. With no errors listed the
  // result is true.
  return std::all_of(info.chainStatus.begin(), info.chainStatus.end(), [&](const ChainStatus& s) {
    return s.depth > pinned || (s.depth == pinned && IsUnknownIssuer(s.code));
  });
}

}  // namespace qm::http
