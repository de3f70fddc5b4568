/*
 * Checks RSA keys built from raw numbers, and client certificates loaded from PKCS#12 data, with
 * OpenSSL producing the inputs. A generated key is taken apart into byte arrays and rebuilt
 * through RsaKey, so the tests cover the import path as well as encryption. The certificate test
 * builds its files in memory, in the library's default form and in a legacy form that needs the
 * runtime's own library context. Failures are told apart by the kind of CryptoError.
 */
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <functional>

#include "platform/crypto/certificate.h"
#include "platform/crypto/cipher.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/rsa.h"
#include "support/test_runtime.h"

namespace qm::crypto {
namespace {

// Keys are made at test time; none is committed.
std::shared_ptr<EVP_PKEY> NewRsaKey() {
  // The deleter frees the key with its last owner. 1024 bits are quick to generate and set the
  // sizes checked below: a modulus of 1024 / 8 = 128 bytes.
  return std::shared_ptr<EVP_PKEY>(EVP_RSA_gen(1024), EVP_PKEY_free);
}

// Gives one number of the key as big-endian bytes without leading zeros.
Bytes Number(EVP_PKEY* key, const char* name) {
  BIGNUM* number = nullptr;
  // With a null `number` the library allocates the BIGNUM, which is then this function's to free.
  EVP_PKEY_get_bn_param(key, name, &number);
  Bytes bytes(static_cast<std::size_t>(BN_num_bytes(number)));
  BN_bn2bin(number, bytes.data());
  BN_free(number);
  return bytes;
}

RsaKey::PrivateNumbers PrivateOf(EVP_PKEY* key) {
  // The values are matched to the fields by position, so this order has to follow the declaration
  // of PrivateNumbers.
  return {
      Number(key, OSSL_PKEY_PARAM_RSA_N),         Number(key, OSSL_PKEY_PARAM_RSA_E),
      Number(key, OSSL_PKEY_PARAM_RSA_D),         Number(key, OSSL_PKEY_PARAM_RSA_FACTOR1),
      Number(key, OSSL_PKEY_PARAM_RSA_FACTOR2),   Number(key, OSSL_PKEY_PARAM_RSA_EXPONENT1),
      Number(key, OSSL_PKEY_PARAM_RSA_EXPONENT2), Number(key, OSSL_PKEY_PARAM_RSA_COEFFICIENT1)};
}

TEST(Rsa, EncryptsWithThePublicNumbersAndDecryptsWithThePrivate) {
  const auto generated = NewRsaKey();
  const auto numbers = PrivateOf(generated.get());
  const auto publicKey = RsaKey::FromPublic({numbers.modulus, numbers.exponent});
  const auto privateKey = RsaKey::FromPrivate(numbers);
  EXPECT_FALSE(publicKey.IsPrivate());
  // PKCS#1 v1.5 fill takes at least 11 bytes of the 128-byte block, which leaves 117 for the text.
  EXPECT_EQ(publicKey.MaxPlainSize(), 117u);
  const Bytes cipher = publicKey.Encrypt(AsBytes("密码 secret"));
  EXPECT_EQ(cipher.size(), 128u);
  EXPECT_NE(publicKey.Encrypt(AsBytes("密码 secret")), cipher);  // random fill
  EXPECT_EQ(AsText(privateKey.Decrypt(cipher)), "密码 secret");
  // A private key holds the public numbers too, so it can encrypt, here at exactly the largest
  // size; 118 bytes are refused below.
  EXPECT_EQ(AsText(privateKey.Decrypt(privateKey.Encrypt(Bytes(117, 7)))), std::string(117, 7));

  const auto kindOf = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const CryptoError& error) {
      return error.Kind();
    }
    return CryptoErrorKind::Io;
  };
  EXPECT_EQ(kindOf([&] { publicKey.Encrypt(Bytes(118, 1)); }), CryptoErrorKind::BadData);
  EXPECT_EQ(kindOf([&] { publicKey.Decrypt(cipher); }), CryptoErrorKind::BadKey);
  const auto other = RsaKey::FromPrivate(PrivateOf(NewRsaKey().get()));
  EXPECT_EQ(kindOf([&] { other.Decrypt(cipher); }), CryptoErrorKind::BadData);
  auto mixed = numbers;
  // Takes `d` from an unrelated key and leaves the rest, so each number looks plausible alone;
  // FromPrivate must check that they belong together.
  mixed.d = PrivateOf(NewRsaKey().get()).d;
  EXPECT_EQ(kindOf([&] { RsaKey::FromPrivate(mixed); }), CryptoErrorKind::BadKey);
  // An empty modulus is refused when the key is built, not at its first use.
  EXPECT_EQ(kindOf([&] { RsaKey::FromPublic({{}, numbers.exponent}); }), CryptoErrorKind::BadKey);
}

// `legacy` makes the kind of file that older tools write: the certificate under 40-bit RC2.
Bytes MakePkcs12(const char* password, OSSL_LIB_CTX* legacy = nullptr) {
  const auto key = NewRsaKey();
  X509* certificate = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 7);
  X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
  // The certificate takes its own reference to the key, so it does not depend on `key` for its
  // lifetime.
  X509_set_pubkey(certificate, key.get());
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("client.test"), -1, -1, 0);
  // Issuer equals subject, which makes the certificate self-signed.
  X509_set_issuer_name(certificate, name);
  // Signing comes last because the signature covers the serial number, dates, key and names set
  // above; a later change would invalidate it.
  X509_sign(certificate, key.get(), EVP_sha256());
  // The first algorithm passed protects the private key and the second the certificate, so the
  // legacy file needs both triple DES and RC2. The other branch passes 0 and takes the library's
  // defaults.
  PKCS12* file =
      legacy ? PKCS12_create_ex(password, "client", key.get(), certificate, nullptr,
                                NID_pbe_WithSHA1And3_Key_TripleDES_CBC,
                                NID_pbe_WithSHA1And40BitRC2_CBC, 0, 0, 0, legacy, nullptr)
             : PKCS12_create(password, "client", key.get(), certificate, nullptr, 0, 0, 0, 0, 0);
  if (!file) return {};
  unsigned char* data = nullptr;
  // Because `data` is null, the library allocates the buffer and points `data` at it; the bytes
  // are copied out before it is released.
  const int size = i2d_PKCS12(file, &data);
  Bytes bytes(data, data + size);
  OPENSSL_free(data);
  PKCS12_free(file);
  X509_free(certificate);
  return bytes;
}

TEST(ClientCertificate, LoadsWithItsPasswordOnly) {
  // Has to live through the whole test, since the legacy context passed to MakePkcs12 belongs to
  // this runtime.
  testing::TestRuntime runtime;
  const Bytes file = MakePkcs12("pa55");
  const auto certificate = ClientCertificate::FromPkcs12(file, "pa55");
  EXPECT_EQ(certificate.Subject(), "CN=client.test");
  // The thumbprint is the upper-case SHA-1 of the certificate's DER bytes, worked out again here
  // from the same certificate.
  EXPECT_EQ(certificate.Thumbprint(),
            HashHex(DigestKind::Sha1, certificate.CertificateDer(), HexCase::Upper));
  EXPECT_FALSE(certificate.PrivateKeyDer().empty());
  try {
    ClientCertificate::FromPkcs12(file, "wrong");
    ADD_FAILURE() << "a wrong password opened the file";
  } catch (const CryptoError& error) {
    EXPECT_EQ(error.Kind(), CryptoErrorKind::WrongPassword);
  }
  EXPECT_EQ(ClientCertificate::FromPkcs12(MakePkcs12(""), "").Subject(), "CN=client.test");
  const Bytes old = MakePkcs12("pa55", runtime.Get().Get<LegacyCiphers>().Context());
  ASSERT_FALSE(old.empty());
  {
    // The process-wide context cannot read it: it lacks RC2.
    const unsigned char* next = old.data();
    // d2i_PKCS12 moves the pointer it is given, hence the separate `next`. Decoding the outer
    // structure needs no cipher; it is the parse below that fails.
    PKCS12* parsed = d2i_PKCS12(nullptr, &next, static_cast<long>(old.size()));
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    EXPECT_EQ(PKCS12_parse(parsed, "pa55", &key, &certificate, nullptr), 0);
    EVP_PKEY_free(key);
    X509_free(certificate);
    PKCS12_free(parsed);
    // The failed parse leaves entries in this thread's OpenSSL error queue, which later calls
    // could take for their own.
    ERR_clear_error();
  }
  EXPECT_EQ(ClientCertificate::FromPkcs12(old, "pa55").Subject(), "CN=client.test");
  try {
    // The password is right, but 40 bytes cannot hold the whole structure, so the kind must be
    // BadData and not WrongPassword.
    ClientCertificate::FromPkcs12(Bytes(file.begin(), file.begin() + 40), "pa55");
    ADD_FAILURE() << "a cut file opened";
  } catch (const CryptoError& error) {
    EXPECT_EQ(error.Kind(), CryptoErrorKind::BadData);
  }
}

}  // namespace
}  // namespace qm::crypto
