#include "platform/crypto/certificate.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <climits>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/digest.h"

namespace qm::crypto {

ClientCertificate::ClientCertificate(std::shared_ptr<x509_st> certificate,
                                     std::shared_ptr<evp_pkey_st> key)
    : certificate_(std::move(certificate)), key_(std::move(key)) {}

ClientCertificate ClientCertificate::FromPkcs12(ByteView bytes, std::string_view password) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    throw CryptoError(CryptoErrorKind::BadData, "PKCS#12 file too large");
  }
  const std::uint8_t* next = bytes.data();
  PKCS12* file = d2i_PKCS12(nullptr, &next, static_cast<long>(bytes.size()));
  if (!file) ThrowCryptoError(CryptoErrorKind::BadData, "not a PKCS#12 file");
  const std::string pass(password);
  // An empty password may have been applied as "no password" when the file was made.
  const bool opens = !PKCS12_mac_present(file) ||
                     PKCS12_verify_mac(file, pass.c_str(), static_cast<int>(pass.size())) ||
                     (pass.empty() && PKCS12_verify_mac(file, nullptr, 0));
  if (!opens) {
    PKCS12_free(file);
    ERR_clear_error();
    throw CryptoError(CryptoErrorKind::WrongPassword,
                      "the password does not open the PKCS#12 file");
  }
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  int parsed = PKCS12_parse(file, pass.c_str(), &key, &certificate, nullptr);
  if (!parsed && pass.empty()) {
    ERR_clear_error();
    parsed = PKCS12_parse(file, nullptr, &key, &certificate, nullptr);
  }
  PKCS12_free(file);
  if (!parsed || !key || !certificate) {
    EVP_PKEY_free(key);
    X509_free(certificate);
    ThrowCryptoError(CryptoErrorKind::BadData,
                     "the PKCS#12 file holds no certificate with its key");
  }
  return ClientCertificate(std::shared_ptr<X509>(certificate, X509_free),
                           std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free));
}

std::string ClientCertificate::Subject() const {
  BIO* out = BIO_new(BIO_s_mem());
  X509_NAME_print_ex(out, X509_get_subject_name(certificate_.get()), 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  const long size = BIO_get_mem_data(out, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(out);
  return text;
}

Bytes ClientCertificate::CertificateDer() const {
  unsigned char* data = nullptr;
  const int size = i2d_X509(certificate_.get(), &data);
  if (size <= 0) ThrowCryptoError(CryptoErrorKind::BadData, "cannot encode the certificate");
  Bytes der(data, data + size);
  OPENSSL_free(data);
  return der;
}

Bytes ClientCertificate::PrivateKeyDer() const {
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key_.get());
  unsigned char* data = nullptr;
  const int size = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &data) : 0;
  PKCS8_PRIV_KEY_INFO_free(info);
  if (size <= 0) ThrowCryptoError(CryptoErrorKind::BadData, "cannot encode the private key");
  Bytes der(data, data + size);
  OPENSSL_clear_free(data, static_cast<std::size_t>(size));
  return der;
}

std::string ClientCertificate::Thumbprint() const {
  return HashHex(DigestKind::Sha1, CertificateDer(), HexCase::Upper);
}

}  // namespace qm::crypto
