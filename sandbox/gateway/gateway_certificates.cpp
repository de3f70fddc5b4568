#include "sandbox/gateway/gateway_certificates.h"

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace qm::sandbox {
namespace {

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("gateway certificates: ") + what + " failed");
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

bool IsAddress(const std::string& name) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, name.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

GatewayCertificate Make(const std::string& commonName, const GatewayCertificate* issuer,
                        const std::vector<std::string>& names) {
  using namespace std::chrono;
  auto key = NewKey();
  std::shared_ptr<X509> owned(X509_new(), X509_free);
  X509* cert = owned.get();
  Require(cert != nullptr, "X509_new");
  X509_set_version(cert, 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
  BN_free(number);
  const sys_seconds notBefore{sys_days{year{2000} / 1 / 1}};
  const sys_seconds notAfter{sys_days{year{2099} / 12 / 31}};
  ASN1_TIME_set(X509_getm_notBefore(cert), notBefore.time_since_epoch().count());
  ASN1_TIME_set(X509_getm_notAfter(cert), notAfter.time_since_epoch().count());
  X509_set_pubkey(cert, key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("Quillmarsh Sandbox"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509* issuerCert = issuer ? issuer->cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
  const bool isCa = issuer == nullptr;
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
      alt += (IsAddress(n) ? "IP:" : "DNS:") + n;
    }
    AddExtension(cert, issuerCert, NID_subject_alt_name, alt);
  }
  if (!isCa) AddExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
  EVP_PKEY* signer = issuer ? issuer->key.get() : key.get();
  Require(X509_sign(cert, signer, EVP_sha256()) > 0, "signing");
  return {owned, key};
}

}  // namespace

std::string GatewayCertificate::Pem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert.get());
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

std::string GatewayCertificate::Sha1() const {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  Require(X509_digest(cert.get(), EVP_sha1(), out, &size) == 1, "digest");
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned i = 0; i < size; ++i) {
    text += kDigits[out[i] >> 4];
    text += kDigits[out[i] & 15];
  }
  return text;
}

void GatewayCertificate::WritePem(const std::filesystem::path& file) const {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  Require(out != nullptr, "writing the CA file");
  const std::string text = Pem();
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  Require(std::fclose(out) == 0 && written, "writing the CA file");
}

GatewayCertificate MakeGatewayCa(const std::string& commonName) {
  return Make(commonName, nullptr, {});
}

GatewayCertificate MakeGatewayLeaf(const GatewayCertificate& ca,
                                   const std::vector<std::string>& names) {
  return Make(names.empty() ? "gateway" : names.front(), &ca, names);
}

}  // namespace qm::sandbox
