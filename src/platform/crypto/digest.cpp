/*
 * Computes digests with OpenSSL, whether the data comes at once, in pieces or from a file. `Hash`
 * and `HashFile` both drive a `Digest`: construct, feed, finish.
 */
#include "platform/crypto/digest.h"

#include <openssl/evp.h>

#include "platform/crypto/crypto_error.h"
#include "platform/files/file_reader.h"

namespace qm::crypto {

namespace {

const EVP_MD* Algorithm(DigestKind kind) {
  switch (kind) {
    case DigestKind::Md5:
      return EVP_md5();
    case DigestKind::Sha1:
      return EVP_sha1();
    case DigestKind::Sha256:
      return EVP_sha256();
  }
  // Reached only by a value outside the enumeration.
  return EVP_sha256();
}

}  // namespace

struct Digest::State {
  const EVP_MD* algorithm = nullptr;
  EVP_MD_CTX* context = nullptr;
  ~State() { EVP_MD_CTX_free(context); }
};

Digest::Digest(DigestKind kind) : state_(std::make_unique<State>()) {
  state_->algorithm = Algorithm(kind);
  state_->context = EVP_MD_CTX_new();
  if (!state_->context || !EVP_DigestInit_ex(state_->context, state_->algorithm, nullptr)) {
    ThrowCryptoError(CryptoErrorKind::Unavailable, "cannot start a digest");
  }
}

Digest::~Digest() = default;
// A moved-from digest has no state left: it may only be destroyed or assigned to.
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::Update(ByteView bytes) {
  if (!EVP_DigestUpdate(state_->context, bytes.data(), bytes.size())) {
    ThrowCryptoError(CryptoErrorKind::Unavailable, "cannot feed a digest");
  }
}

Bytes Digest::Finish() {
  // Sized for the longest digest, then cut to the real one, 20 bytes for SHA-1. The context is
  // started again in between, which is why the algorithm is kept in the state.
  Bytes result(EVP_MAX_MD_SIZE);
  unsigned size = 0;
  if (!EVP_DigestFinal_ex(state_->context, result.data(), &size) ||
      !EVP_DigestInit_ex(state_->context, state_->algorithm, nullptr)) {
    ThrowCryptoError(CryptoErrorKind::Unavailable, "cannot finish a digest");
  }
  result.resize(size);
  return result;
}

Bytes Hash(DigestKind kind, ByteView bytes) {
  Digest digest(kind);
  digest.Update(bytes);
  return digest.Finish();
}

std::string HashHex(DigestKind kind, ByteView bytes, HexCase letters) {
  return ToHex(Hash(kind, bytes), letters);
}

Bytes HashFile(DigestKind kind, const std::filesystem::path& path) {
  Digest digest(kind);
  try {
    files::FileReader reader(path);
    Bytes piece(256 * 1024);
    // A read of 0 bytes ends the loop. A piece may be only partly filled, so just the bytes read
    // are fed.
    while (const std::size_t got = reader.Read(piece))
      digest.Update(ByteView(piece).first(got));
  } catch (const std::runtime_error& failure) {
    // `CryptoError` is itself a `runtime_error` and lands here too; it goes on with its own kind,
    // and only other failures become `Io`.
    if (dynamic_cast<const CryptoError*>(&failure)) throw;
    throw CryptoError(CryptoErrorKind::Io, failure.what());
  }
  return digest.Finish();
}

}  // namespace qm::crypto
