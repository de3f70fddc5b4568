/*
 * Turns the bytes of a PKCS#12 file into one certificate and the private key that matches it.
 * `FromPkcs12` parses the outer file, settles which form of the password fits, then lets a
 * `BagReader` walk every safe and gather keys and certificates into one `Found`; only then is a
 * pair picked. The OpenSSL objects that are kept sit in shared pointers with their own free
 * functions, so copies of a `ClientCertificate` share one certificate and key. The remaining
 * methods encode or print that pair and change nothing.
 */
#include "platform/crypto/certificate.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/runtime.h"
#include "platform/crypto/cipher.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/digest.h"

namespace qm::crypto {

namespace {

using Certificate = std::shared_ptr<X509>;
using Key = std::shared_ptr<EVP_PKEY>;

// Filled across all safes before any matching, because a key and its certificate may lie in
// different safes of one file.
struct Found {
  std::vector<Certificate> certificates;
  std::vector<Key> keys;
};

// The file's bags, read by hand so that their ciphers come from the runtime's private context:
// files made by older tools encrypt certificates with RC2, which only the legacy provider has.
class BagReader {
 public:
  // Borrows the context and the password, so both must outlive the reader. A null password with
  // length 0 means "no password", which is not the same as an empty one.
  BagReader(OSSL_LIB_CTX* context, const char* password, int length)
      : context_(context), password_(password), length_(length) {}

  // Adds to `found` in file order. Kinds of bag without a case here, such as CRLs and secrets, are
  // passed over, so they do not make a file unreadable.
  void Read(const STACK_OF(PKCS12_SAFEBAG) * bags, Found* found) const {
    for (int i = 0; i < sk_PKCS12_SAFEBAG_num(bags); ++i) {
      const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, i);
      switch (PKCS12_SAFEBAG_get_nid(bag)) {
        case NID_keyBag:
          AddKey(PKCS12_SAFEBAG_get0_p8inf(bag), found);
          break;
        case NID_pkcs8ShroudedKeyBag: {
          PKCS8_PRIV_KEY_INFO* info =
              PKCS12_decrypt_skey_ex(bag, password_, length_, context_, nullptr);
          if (!info) ThrowCryptoError(CryptoErrorKind::BadData, "cannot decrypt the private key");
          AddKey(info, found);
          PKCS8_PRIV_KEY_INFO_free(info);
          break;
        }
        case NID_certBag:
          if (PKCS12_SAFEBAG_get_bag_nid(bag) == NID_x509Certificate) {
            // `get1` hands over a reference of our own, which the shared pointer releases; the
            // certificate therefore survives the freeing of the bags.
            if (X509* certificate = PKCS12_SAFEBAG_get1_cert(bag)) {
              found->certificates.emplace_back(certificate, X509_free);
            }
          }
          break;
        // A bag may itself hold a list of bags, so the reader calls itself. `get0` only lends that
        // list: it still belongs to the outer bag and must not be freed here.
        case NID_safeContentsBag:
          Read(PKCS12_SAFEBAG_get0_safes(bag), found);
          break;
        default:
          break;
      }
    }
  }

  // Opens one safe, plain or encrypted with the password, and reads its bags. Other kinds of safe
  // are left out without an error.
  void ReadSafe(PKCS7* safe, Found* found) const {
    STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
    switch (OBJ_obj2nid(safe->type)) {
      case NID_pkcs7_data:
        bags = PKCS12_unpack_p7data(safe);
        break;
      case NID_pkcs7_encrypted: {
        // Both levels can be absent in a malformed file. `bags` then stays null and ends in the
        // same `BadData` as a failed decryption.
        const auto* data = safe->d.encrypted ? safe->d.encrypted->enc_data : nullptr;
        if (data && data->enc_data) {
          bags = static_cast<STACK_OF(PKCS12_SAFEBAG)*>(
              PKCS12_item_decrypt_d2i_ex(data->algorithm, ASN1_ITEM_rptr(PKCS12_SAFEBAGS),
                                         password_, length_, data->enc_data, 1, context_, nullptr));
        }
        break;
      }
      default:
        return;
    }
    if (!bags) ThrowCryptoError(CryptoErrorKind::BadData, "cannot read a part of the PKCS#12 file");
    // The stack is a plain C object that no destructor frees, and `Read` can throw, so it is freed
    // on both ways out.
    try {
      Read(bags, found);
    } catch (...) {
      sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
      throw;
    }
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
  }

 private:
  // A null `info` and a key that cannot be converted end in the same error. The key is made in the
  // private context and depends on its providers, so it must not be used after that context is
  // gone.
  void AddKey(const PKCS8_PRIV_KEY_INFO* info, Found* found) const {
    EVP_PKEY* key = info ? EVP_PKCS82PKEY_ex(info, context_, nullptr) : nullptr;
    if (!key) ThrowCryptoError(CryptoErrorKind::BadData, "cannot read the private key");
    found->keys.emplace_back(key, EVP_PKEY_free);
  }

  OSSL_LIB_CTX* context_;
  const char* password_;
  int length_;
};

}  // namespace

ClientCertificate::ClientCertificate(std::shared_ptr<x509_st> certificate,
                                     std::shared_ptr<evp_pkey_st> key)
    : certificate_(std::move(certificate)), key_(std::move(key)) {}

ClientCertificate ClientCertificate::FromPkcs12(ByteView bytes, std::string_view password) {
  // The parser takes the length as a `long`, which has only 32 bits on some platforms; the limit
  // keeps the cast below exact.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    throw CryptoError(CryptoErrorKind::BadData, "PKCS#12 file too large");
  }
  // Fetched before anything is parsed, so without the legacy provider each file is refused as
  // `Unavailable`, even one that needs no old cipher.
  OSSL_LIB_CTX* context = Runtime::Current().Get<LegacyCiphers>().Context();
  // The parser moves the pointer it is given, so it gets a copy.
  const std::uint8_t* next = bytes.data();
  std::unique_ptr<PKCS12, decltype(&PKCS12_free)> file(
      d2i_PKCS12(nullptr, &next, static_cast<long>(bytes.size())), PKCS12_free);
  if (!file) ThrowCryptoError(CryptoErrorKind::BadData, "not a PKCS#12 file");

  // An empty password may have been applied as "no password" when the file was made.
  const std::string pass(password);
  const char* chosen = pass.c_str();
  int length = static_cast<int>(pass.size());
  // The MAC tells a wrong password from a damaged file. The form of the password that passes here,
  // empty or null, is also the one that must decrypt the bags, hence `chosen`.
  if (PKCS12_mac_present(file.get()) && !PKCS12_verify_mac(file.get(), chosen, length)) {
    if (pass.empty() && PKCS12_verify_mac(file.get(), nullptr, 0)) {
      chosen = nullptr;
    } else {
      ERR_clear_error();
      throw CryptoError(CryptoErrorKind::WrongPassword,
                        "the password does not open the PKCS#12 file");
    }
  }

  STACK_OF(PKCS7)* safes = PKCS12_unpack_authsafes(file.get());
  if (!safes) ThrowCryptoError(CryptoErrorKind::BadData, "the PKCS#12 file holds no contents");
  Found found;
  try {
    const BagReader reader(context, chosen, length);
    for (int i = 0; i < sk_PKCS7_num(safes); ++i)
      reader.ReadSafe(sk_PKCS7_value(safes, i), &found);
  } catch (...) {
    sk_PKCS7_pop_free(safes, PKCS7_free);
    throw;
  }
  sk_PKCS7_pop_free(safes, PKCS7_free);

  // The certificate is the one that belongs to the key; others are its chain.
  for (const auto& key : found.keys) {
    for (const auto& certificate : found.certificates) {
      if (X509_check_private_key(certificate.get(), key.get()) == 1) {
        ERR_clear_error();
        return ClientCertificate(certificate, key);
      }
    }
  }
  ERR_clear_error();
  throw CryptoError(CryptoErrorKind::BadData, "the PKCS#12 file holds no certificate with its key");
}

std::string ClientCertificate::Subject() const {
  BIO* out = BIO_new(BIO_s_mem());
  X509_NAME_print_ex(out, X509_get_subject_name(certificate_.get()), 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  // `data` points into the BIO's own buffer and has no terminating null to rely on, so the text is
  // copied by size before the BIO is freed.
  const long size = BIO_get_mem_data(out, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(out);
  return text;
}

Bytes ClientCertificate::CertificateDer() const {
  // Given a null pointer, the encoder allocates the buffer itself and leaves it to the caller, who
  // frees it after copying.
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
  // A failed conversion gives size 0, so it shares the error below with a failed encoding; the
  // free in between accepts null.
  const int size = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &data) : 0;
  PKCS8_PRIV_KEY_INFO_free(info);
  if (size <= 0) ThrowCryptoError(CryptoErrorKind::BadData, "cannot encode the private key");
  Bytes der(data, data + size);
  // Overwrites this copy of the private key before its memory is given back.
  OPENSSL_clear_free(data, static_cast<std::size_t>(size));
  return der;
}

std::string ClientCertificate::Thumbprint() const {
  return HashHex(DigestKind::Sha1, CertificateDer(), HexCase::Upper);
}

}  // namespace qm::crypto
