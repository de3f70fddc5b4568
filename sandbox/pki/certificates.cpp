#include "sandbox/pki/certificates.h"

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace qm::sandbox {
namespace {

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificates: ") + what + " failed");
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

std::string Digest(X509* cert, const EVP_MD* md) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  Require(X509_digest(cert, md, out, &size) == 1, "digest");
  return Hex(out, size);
}

std::shared_ptr<EVP_PKEY> NewKey() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  Require(key != nullptr, "key generation");
  return {key, EVP_PKEY_free};
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  Require(extension != nullptr, "extension");
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

bool IsIp(const std::string& name) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, name.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

Certificate Make(const std::string& commonName, const CertificateValidity& validity,
                 const Certificate* issuer, bool isCa, const std::vector<std::string>& names,
                 const std::shared_ptr<EVP_PKEY>& forgedSigner = nullptr) {
  auto key = NewKey();
  X509* cert = X509_new();
  Require(cert != nullptr, "X509_new");
  std::shared_ptr<X509> owned(cert, X509_free);
  X509_set_version(cert, 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
  BN_free(number);
  ASN1_TIME_set(X509_getm_notBefore(cert), validity.notBefore.time_since_epoch().count());
  ASN1_TIME_set(X509_getm_notAfter(cert), validity.notAfter.time_since_epoch().count());
  X509_set_pubkey(cert, key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("Quillmarsh Sandbox"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509* issuerCert = issuer ? issuer->cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
  AddExtension(cert, issuerCert, NID_basic_constraints,
               isCa ? "critical,CA:TRUE" : "critical,CA:FALSE");
  AddExtension(cert, issuerCert, NID_key_usage,
               isCa ? "critical,keyCertSign,cRLSign,digitalSignature"
                    : "critical,digitalSignature,keyEncipherment");
  AddExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
  if (issuer) AddExtension(cert, issuerCert, NID_authority_key_identifier, "keyid");
  if (!names.empty()) {
    std::string alt;
    for (const auto& n : names) {
      if (!alt.empty()) alt += ",";
      alt += (IsIp(n) ? "IP:" : "DNS:") + n;
    }
    AddExtension(cert, issuerCert, NID_subject_alt_name, alt);
  }
  if (!isCa) AddExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
  EVP_PKEY* signer = forgedSigner ? forgedSigner.get() : issuer ? issuer->key.get() : key.get();
  Require(X509_sign(cert, signer, EVP_sha256()) > 0, "signing");
  return {owned, key};
}

}  // namespace

std::string Certificate::Pem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert.get());
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

std::string Certificate::Sha1() const {
  return Digest(cert.get(), EVP_sha1());
}
std::string Certificate::Sha256() const {
  return Digest(cert.get(), EVP_sha256());
}

void Certificate::WritePem(const std::filesystem::path& file) const {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  Require(out != nullptr, "writing a PEM file");
  const std::string text = Pem();
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

Certificate Pki::MakeCa(const std::string& commonName, Validity validity) {
  return Make(commonName, validity, nullptr, true, {});
}

Certificate Pki::MakeLeaf(const Certificate& issuer, LeafOptions options) {
  const std::string commonName = !options.commonName.empty()
                                     ? options.commonName
                                     : (options.names.empty() ? "leaf" : options.names.front());
  return Make(commonName, options.validity, &issuer, options.isCa, options.names,
              options.forgedSigner);
}

}  // namespace qm::sandbox
