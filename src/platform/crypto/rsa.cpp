#include "platform/crypto/rsa.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <string>
#include <vector>

#include "platform/crypto/crypto_error.h"

namespace qm::crypto {

namespace {

struct BnFree {
  void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
using BigNumber = std::unique_ptr<BIGNUM, BnFree>;

struct PkeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

std::shared_ptr<EVP_PKEY> Build(const std::vector<std::pair<const char*, const Bytes*>>& parts,
                                bool isPrivate) {
  std::vector<BigNumber> numbers;
  OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
  if (!builder) ThrowCryptoError(CryptoErrorKind::Unavailable, "cannot build an RSA key");
  bool ok = true;
  for (const auto& [name, bytes] : parts) {
    if (bytes->empty()) {
      OSSL_PARAM_BLD_free(builder);
      throw CryptoError(CryptoErrorKind::BadKey,
                        std::string("RSA key part \"") + name + "\" is empty");
    }
    numbers.emplace_back(BN_bin2bn(bytes->data(), static_cast<int>(bytes->size()), nullptr));
    ok = ok && numbers.back() && OSSL_PARAM_BLD_push_BN(builder, name, numbers.back().get());
  }
  OSSL_PARAM* params = ok ? OSSL_PARAM_BLD_to_param(builder) : nullptr;
  OSSL_PARAM_BLD_free(builder);
  std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> context(
      EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* key = nullptr;
  const int selection = isPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY;
  const bool made = params && context && EVP_PKEY_fromdata_init(context.get()) > 0 &&
                    EVP_PKEY_fromdata(context.get(), &key, selection, params) > 0;
  OSSL_PARAM_free(params);
  if (!made) ThrowCryptoError(CryptoErrorKind::BadKey, "the RSA key numbers make no key");
  return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> Context(EVP_PKEY* key) {
  std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> context(
      EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context) ThrowCryptoError(CryptoErrorKind::Unavailable, "cannot use the RSA key");
  return context;
}

}  // namespace

RsaKey::RsaKey(std::shared_ptr<evp_pkey_st> key, bool isPrivate)
    : key_(std::move(key)), private_(isPrivate) {}

RsaKey RsaKey::FromPublic(const PublicNumbers& numbers) {
  return RsaKey(
      Build({{OSSL_PKEY_PARAM_RSA_N, &numbers.modulus}, {OSSL_PKEY_PARAM_RSA_E, &numbers.exponent}},
            false),
      false);
}

RsaKey RsaKey::FromPrivate(const PrivateNumbers& numbers) {
  auto key = Build({{OSSL_PKEY_PARAM_RSA_N, &numbers.modulus},
                    {OSSL_PKEY_PARAM_RSA_E, &numbers.exponent},
                    {OSSL_PKEY_PARAM_RSA_D, &numbers.d},
                    {OSSL_PKEY_PARAM_RSA_FACTOR1, &numbers.p},
                    {OSSL_PKEY_PARAM_RSA_FACTOR2, &numbers.q},
                    {OSSL_PKEY_PARAM_RSA_EXPONENT1, &numbers.dp},
                    {OSSL_PKEY_PARAM_RSA_EXPONENT2, &numbers.dq},
                    {OSSL_PKEY_PARAM_RSA_COEFFICIENT1, &numbers.inverseQ}},
                   true);
  // Numbers that do not belong together would decrypt to garbage; refuse them now.
  auto context = Context(key.get());
  if (EVP_PKEY_pairwise_check(context.get()) <= 0) {
    ThrowCryptoError(CryptoErrorKind::BadKey, "the RSA private key numbers do not match");
  }
  return RsaKey(std::move(key), true);
}

std::size_t RsaKey::MaxPlainSize() const {
  const int size = EVP_PKEY_get_size(key_.get());
  return size > 11 ? static_cast<std::size_t>(size - 11) : 0;
}

Bytes RsaKey::Encrypt(ByteView plain) const {
  if (plain.size() > MaxPlainSize()) {
    throw CryptoError(CryptoErrorKind::BadData, "RSA plain text of " +
                                                    std::to_string(plain.size()) +
                                                    " bytes is too long for the key (at most " +
                                                    std::to_string(MaxPlainSize()) + ")");
  }
  auto context = Context(key_.get());
  std::size_t size = 0;
  if (EVP_PKEY_encrypt_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_encrypt(context.get(), nullptr, &size, plain.data(), plain.size()) <= 0) {
    ThrowCryptoError(CryptoErrorKind::BadData, "RSA encryption failed");
  }
  Bytes output(size);
  if (EVP_PKEY_encrypt(context.get(), output.data(), &size, plain.data(), plain.size()) <= 0) {
    ThrowCryptoError(CryptoErrorKind::BadData, "RSA encryption failed");
  }
  output.resize(size);
  return output;
}

Bytes RsaKey::Decrypt(ByteView cipher) const {
  if (!private_) throw CryptoError(CryptoErrorKind::BadKey, "RSA decryption needs a private key");
  auto context = Context(key_.get());
  std::size_t size = 0;
  if (EVP_PKEY_decrypt_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_decrypt(context.get(), nullptr, &size, cipher.data(), cipher.size()) <= 0) {
    ThrowCryptoError(CryptoErrorKind::BadData, "RSA decryption failed");
  }
  Bytes output(size);
  if (EVP_PKEY_decrypt(context.get(), output.data(), &size, cipher.data(), cipher.size()) <= 0) {
    ThrowCryptoError(CryptoErrorKind::BadData, "RSA decryption failed: wrong key or damaged text");
  }
  output.resize(size);
  return output;
}

}  // namespace qm::crypto
