#pragma once

// A client certificate with its private key, loaded from a password-protected PKCS#12 file's
// bytes, also one that older tools made with RC2 (read through the runtime's private context of
// `LegacyCiphers`). The HTTP layer presents it. Any thread may load one; a loaded certificate may
// be shared between threads.

#include <memory>
#include <string>
#include <string_view>

#include "platform/crypto/bytes.h"

struct x509_st;
struct evp_pkey_st;

namespace qm::crypto {

class ClientCertificate {
 public:
  // Throws `CryptoError`: `WrongPassword` when the password does not open the file, `BadData`
  // when the bytes are no PKCS#12 file or hold no certificate and key.
  static ClientCertificate FromPkcs12(ByteView bytes, std::string_view password);

  // "CN=...,O=..." as the library prints it.
  std::string Subject() const;
  // SHA-1 of the certificate's DER bytes, upper-case hexadecimal.
  std::string Thumbprint() const;
  Bytes CertificateDer() const;
  // The PKCS#8 DER bytes of the private key, for a transport that takes it in memory.
  Bytes PrivateKeyDer() const;

  x509_st* Certificate() const { return certificate_.get(); }
  evp_pkey_st* PrivateKey() const { return key_.get(); }

 private:
  ClientCertificate(std::shared_ptr<x509_st> certificate, std::shared_ptr<evp_pkey_st> key);
  std::shared_ptr<x509_st> certificate_;
  std::shared_ptr<evp_pkey_st> key_;
};

}  // namespace qm::crypto
