#pragma once

// The certificate check for the company's own hosts. A host outside the company's domains gets
// the usual verdict (trust store, name, dates; an expired root is forgiven only when it is one
// of the listed expired roots). A company host must be pinned: its chain must hold a trusted
// root, or, with three or more elements, the trusted intermediate as its second-to-last element.
// A pin is SHA-1 as 40 upper-case hex digits, compared as text. The pin replaces the trust store
// (a pinned root need not be in it) and narrows it (a publicly trusted but unpinned chain fails).
//
// A pin never forgives a broken link below it: every certificate from the leaf up to the pinned
// one must verify (signature, CA flag, dates; listed expired roots excepted), so a forged leaf
// with the real root appended is refused. The check looks only at the chain that was built,
// never at the list the peer sent. A name mismatch or a missing certificate is always refused.
//
// Runs on the HTTP I/O thread of each new connection; the check holds only constant data.

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/certificate_check.h"

namespace qm {
struct Settings;
}

namespace Quillmarsh::RPC {

struct CertificatePins {
  std::string companyDomain;  // empty matches no host
  std::string echoHost;       // empty matches no host
  std::vector<std::string> trustedRoots;
  std::vector<std::string> trustedIntermediates;
  std::vector<std::string> expiredRoots;

  static CertificatePins FromSettings(const qm::Settings& settings);
};

class StrictCertificateCheck {
 public:
  explicit StrictCertificateCheck(CertificatePins pins) : pins_(std::move(pins)) {}

  bool operator()(const qm::http::CertificateCheckInfo& info) const;

  // The main domain, the echo host, and names ending in "." + either; never an IP literal.
  bool IsCompanyHost(std::string_view host) const;

 private:
  bool PinCheck(const qm::http::CertificateCheckInfo& info) const;
  // Every chain error at or below `anchor` is one that a pin there may forgive.
  bool LinksVerify(const qm::http::CertificateCheckInfo& info, std::size_t anchor) const;
  bool IsExpiredRoot(const qm::http::ChainElement& element) const;

  CertificatePins pins_;
};

}  // namespace Quillmarsh::RPC
