#pragma once

// MD5, SHA-1 and SHA-256 digests, of bytes in memory, of data fed in pieces, and of a file read
// in pieces (a 256 MiB package is never held whole). Callers choose the case of the hexadecimal
// text; the SDK needs both. Any thread; a `Digest` object is used by one thread at a time.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/crypto/bytes.h"
#include "platform/crypto/encoding.h"

namespace qm::crypto {

enum class DigestKind { Md5, Sha1, Sha256 };

class Digest {
 public:
  explicit Digest(DigestKind kind);
  ~Digest();
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;

  void Update(ByteView bytes);
  void Update(std::string_view text) { Update(AsBytes(text)); }
  // The digest of everything fed so far; the object then starts afresh.
  Bytes Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Bytes Hash(DigestKind kind, ByteView bytes);
inline Bytes Hash(DigestKind kind, std::string_view text) {
  return Hash(kind, AsBytes(text));
}
std::string HashHex(DigestKind kind, ByteView bytes, HexCase letters);
inline std::string HashHex(DigestKind kind, std::string_view text, HexCase letters) {
  return HashHex(kind, AsBytes(text), letters);
}

// The digest of a file, read in pieces. Throws `CryptoError` of kind `Io` naming the file.
Bytes HashFile(DigestKind kind, const std::filesystem::path& path);

}  // namespace qm::crypto
