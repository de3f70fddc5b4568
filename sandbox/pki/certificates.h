#pragma once

// Certificates made at run time with OpenSSL, so that nothing secret is ever stored: a CA, and
// leaves signed by it (or, for tests, forged in its name). The sandbox gateway serves one; tests
// make whole chains with it. Any thread may call it.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qm::sandbox {

struct Certificate {
  std::shared_ptr<X509> cert;
  std::shared_ptr<EVP_PKEY> key;

  std::string Pem() const;
  std::string Sha1() const;    // upper-case hex, the form the pins take
  std::string Sha256() const;  // upper-case hex
  void WritePem(const std::filesystem::path& file) const;
};

// 2000-01-01 to 2099-12-31 by default, so that a stepped clock anywhere in between sees them valid.
struct CertificateValidity {
  std::chrono::sys_seconds notBefore{std::chrono::sys_days{std::chrono::year{2000} / 1 / 1}};
  std::chrono::sys_seconds notAfter{std::chrono::sys_days{std::chrono::year{2099} / 12 / 31}};
};

class Pki {
 public:
  using Validity = CertificateValidity;

  // A self-signed CA (basic constraints CA:TRUE).
  static Certificate MakeCa(const std::string& commonName, Validity validity = {});

  struct LeafOptions {
    std::vector<std::string> names;  // DNS names or IP addresses for subjectAltName
    bool isCa = false;
    Validity validity;
    std::string commonName;  // the first name when empty
    // Signs with this key in place of the issuer's, which the certificate still names: a forgery
    // that claims the issuer (same issuer name and key identifier) without its key.
    std::shared_ptr<EVP_PKEY> forgedSigner;
  };
  // A certificate signed by `issuer`.
  static Certificate MakeLeaf(const Certificate& issuer, LeafOptions options);
};

}  // namespace qm::sandbox
