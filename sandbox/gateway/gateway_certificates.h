#pragma once

// The gateway's certificate authority and its server certificate, made fresh at every start with
// OpenSSL: nothing secret is ever stored. The CA signs one leaf for the gateway's host names; the
// gateway sends the CA after the leaf, so that a client that pins the CA sees a two-element chain.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qm::sandbox {

struct GatewayCertificate {
  std::shared_ptr<X509> cert;
  std::shared_ptr<EVP_PKEY> key;

  std::string Pem() const;
  std::string Sha1() const;  // upper-case hex, the form the pins take
  void WritePem(const std::filesystem::path& file) const;
};

// A self-signed CA, valid from 2000 to 2099 so that a stepped clock anywhere between sees it valid.
GatewayCertificate MakeGatewayCa(const std::string& commonName);

// A server certificate for `names` (DNS names or IP addresses), signed by `ca`.
GatewayCertificate MakeGatewayLeaf(const GatewayCertificate& ca,
                                   const std::vector<std::string>& names);

}  // namespace qm::sandbox
