/*
 * Encrypts and decrypts whole buffers with DES-CBC or AES-ECB through one shared routine, `Run`.
 * The public functions check the key and choose the cipher; `Run` then trusts those sizes and does
 * the work in OpenSSL. DES comes from `LegacyCiphers`, which loads its providers once when
 * constructed and lends out its cipher and context. AES uses the library's default context and
 * works whether or not the legacy provider loaded.
 */
#include "platform/crypto/cipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <array>
#include <string>

#include "platform/base/runtime.h"
#include "platform/crypto/crypto_error.h"

namespace qm::crypto {

// Owns the context and what was loaded into it; members stay null from the first step that failed.
struct LegacyCiphers::State {
  OSSL_LIB_CTX* context = nullptr;
  OSSL_PROVIDER* legacy = nullptr;
  OSSL_PROVIDER* base = nullptr;
  EVP_CIPHER* desCbc = nullptr;
  std::string failure;

  // The cipher and the providers belong to the context, so they are released first and the context
  // last.
  ~State() {
    EVP_CIPHER_free(desCbc);
    if (legacy) OSSL_PROVIDER_unload(legacy);
    if (base) OSSL_PROVIDER_unload(base);
    OSSL_LIB_CTX_free(context);
  }
};

// Never throws for a missing provider: the reason is kept in `failure` and reported on first use,
// so a runtime that needs no DES is not stopped by it.
LegacyCiphers::LegacyCiphers() : state_(std::make_unique<State>()) {
  state_->context = OSSL_LIB_CTX_new();
  if (state_->context) {
    state_->legacy = OSSL_PROVIDER_load(state_->context, "legacy");
    // Loading any provider by hand turns off the automatic loading of the default one in that
    // context. It is loaded too, since the legacy provider lacks the modern algorithms that
    // PKCS#12 files also use.
    state_->base = OSSL_PROVIDER_load(state_->context, "default");
  }
  if (state_->legacy) state_->desCbc = EVP_CIPHER_fetch(state_->context, "DES-CBC", nullptr);
  if (!state_->desCbc) {
    state_->failure = "DES-CBC is not available: the legacy provider did not load";
  }
}

LegacyCiphers::~LegacyCiphers() = default;

// The pointer is lent and valid only as long as this object; callers must not free it.
const evp_cipher_st* LegacyCiphers::DesCbc() const {
  if (!state_->desCbc) ThrowCryptoError(CryptoErrorKind::Unavailable, state_->failure);
  return state_->desCbc;
}

ossl_lib_ctx_st* LegacyCiphers::Context() const {
  // The fetched cipher stands as proof that the legacy provider works. The context pointer alone
  // can be set although the provider failed to load.
  if (!state_->desCbc) ThrowCryptoError(CryptoErrorKind::Unavailable, state_->failure);
  return state_->context;
}

namespace {

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// The library is given no lengths for `key` and `iv` and reads as many bytes as the cipher needs,
// so callers must have checked both. `iv` is null for ECB, which uses none. Fill is on by default
// and is not changed here.
Bytes Run(const EVP_CIPHER* cipher, ByteView input, ByteView key, const std::uint8_t* iv,
          bool encrypt, const char* name) {
  std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
  if (!context ||
      !EVP_CipherInit_ex2(context.get(), cipher, key.data(), iv, encrypt ? 1 : 0, nullptr)) {
    ThrowCryptoError(CryptoErrorKind::Unavailable, std::string("cannot start ") + name);
  }
  const int block = EVP_CIPHER_get_block_size(cipher);
  // Checked up front to give a clear message. Empty ciphertext passes this test but fails in the
  // final step, since filled data has at least one block.
  if (!encrypt && input.size() % static_cast<std::size_t>(block) != 0) {
    throw CryptoError(CryptoErrorKind::BadData, std::string(name) + " ciphertext of " +
                                                    std::to_string(input.size()) +
                                                    " bytes is not a whole number of blocks");
  }
  // Fill adds between 1 byte and a whole block: 16 bytes under AES become 32, exactly the size
  // reserved here, while 5 bytes under DES reserve 13 and end as 8.
  Bytes output(input.size() + static_cast<std::size_t>(block));
  int written = 0;
  int last = 0;
  std::size_t done = 0;
  // The library counts in int: feed it in pieces that fit.
  constexpr std::size_t kPiece = 1 << 30;
  while (done < input.size()) {
    const std::size_t piece = std::min(kPiece, input.size() - done);
    // The library may hold a block back until the final step, so the bytes written lag behind the
    // bytes read and the two are counted apart.
    if (!EVP_CipherUpdate(context.get(), output.data() + written, &last, input.data() + done,
                          static_cast<int>(piece))) {
      ThrowCryptoError(CryptoErrorKind::BadData, std::string(name) + " failed");
    }
    written += last;
    done += piece;
  }
  // Encrypting writes the filled last block here; decrypting checks the fill and strips it.
  if (!EVP_CipherFinal_ex(context.get(), output.data() + written, &last)) {
    ThrowCryptoError(CryptoErrorKind::BadData,
                     std::string(name) + (encrypt ? " failed" : ": wrong key or fill"));
  }
  output.resize(static_cast<std::size_t>(written + last));
  return output;
}

// Runs before the cipher is fetched, so a bad key is reported as `BadKey` even where DES is
// unavailable. The sizes come first because the weak-key test takes any other length as not weak.
void CheckDesKey(ByteView key, ByteView iv) {
  if (key.size() != 8) {
    throw CryptoError(CryptoErrorKind::BadKey,
                      "a DES key has 8 bytes, not " + std::to_string(key.size()));
  }
  if (iv.size() != 8) {
    throw CryptoError(CryptoErrorKind::BadKey,
                      "a DES IV has 8 bytes, not " + std::to_string(iv.size()));
  }
  if (IsWeakDesKey(key)) throw CryptoError(CryptoErrorKind::BadKey, "the DES key is weak");
}

// Picking the cipher by key size also guarantees that `Run` gets a key of the right length.
const EVP_CIPHER* Aes(ByteView key) {
  switch (key.size()) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    case 32:
      return EVP_aes_256_ecb();
    default:
      throw CryptoError(CryptoErrorKind::BadKey,
                        "an AES key has 16, 24 or 32 bytes, not " + std::to_string(key.size()));
  }
}

}  // namespace

bool IsWeakDesKey(ByteView key) {
  // With the parity bits cleared; the 4 weak keys, then the 6 pairs of semi-weak ones.
  static constexpr std::array<std::array<std::uint8_t, 8>, 16> kWeak = {{
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
      {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
      {0x1E, 0x1E, 0x1E, 0x1E, 0x0E, 0x0E, 0x0E, 0x0E},
      {0xE0, 0xE0, 0xE0, 0xE0, 0xF0, 0xF0, 0xF0, 0xF0},
      {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE},
      {0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00},
      {0x1E, 0xE0, 0x1E, 0xE0, 0x0E, 0xF0, 0x0E, 0xF0},
      {0xE0, 0x1E, 0xE0, 0x1E, 0xF0, 0x0E, 0xF0, 0x0E},
      {0x00, 0xE0, 0x00, 0xE0, 0x00, 0xF0, 0x00, 0xF0},
      {0xE0, 0x00, 0xE0, 0x00, 0xF0, 0x00, 0xF0, 0x00},
      {0x1E, 0xFE, 0x1E, 0xFE, 0x0E, 0xFE, 0x0E, 0xFE},
      {0xFE, 0x1E, 0xFE, 0x1E, 0xFE, 0x0E, 0xFE, 0x0E},
      {0x00, 0x1E, 0x00, 0x1E, 0x00, 0x0E, 0x00, 0x0E},
      {0x1E, 0x00, 0x1E, 0x00, 0x0E, 0x00, 0x0E, 0x00},
      {0xE0, 0xFE, 0xE0, 0xFE, 0xF0, 0xFE, 0xF0, 0xFE},
      {0xFE, 0xE0, 0xFE, 0xE0, 0xFE, 0xF0, 0xFE, 0xF0},
  }};
  if (key.size() != 8) return false;
  for (const auto& weak : kWeak) {
    bool same = true;
    for (std::size_t i = 0; i < 8 && same; ++i)
      same = (key[i] & 0xFE) == weak[i];
    if (same) return true;
  }
  return false;
}

Bytes DesCbcEncrypt(ByteView plain, ByteView key, ByteView iv) {
  CheckDesKey(key, iv);
  const auto* cipher = Runtime::Current().Get<LegacyCiphers>().DesCbc();
  return Run(cipher, plain, key, iv.data(), true, "DES-CBC");
}

Bytes DesCbcDecrypt(ByteView cipherText, ByteView key, ByteView iv) {
  CheckDesKey(key, iv);
  const auto* cipher = Runtime::Current().Get<LegacyCiphers>().DesCbc();
  return Run(cipher, cipherText, key, iv.data(), false, "DES-CBC");
}

Bytes AesEcbEncrypt(ByteView plain, ByteView key) {
  return Run(Aes(key), plain, key, nullptr, true, "AES-ECB");
}

Bytes AesEcbDecrypt(ByteView cipherText, ByteView key) {
  return Run(Aes(key), cipherText, key, nullptr, false, "AES-ECB");
}

}  // namespace qm::crypto
