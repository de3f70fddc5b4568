#pragma once

// A growable read/write byte buffer for the packed frames of binary calls. Every multi-byte
// value is little-endian, whatever the host's order. A read past the end gives zeros (0, false,
// zero bytes) and leaves the read position where it was; it never reads outside the storage.
// Reads whose count comes from the data (`ReadBytes`, `ReadStringZipped`) throw instead, before
// allocating, when the count exceeds what is left.
// Positions and sizes are compared in 64 bits, so no count a peer sends can wrap a bound.
//
// Plain data without a lock: one thread at a time.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/vectors.h"

namespace Quillmarsh::RPC {

class ByteBuffer {
 public:
  using Bytes = std::vector<std::uint8_t>;

  static constexpr std::uint32_t DEFAULT_BUFF_SIZE = 256;

  // Tags of `ReadByTypeId`.
  enum class AttrType : std::uint8_t {
    T_BOOL = 0,
    T_INT8 = 1,
    T_INT16 = 2,
    T_INT32 = 3,
    T_UINT8 = 4,
    T_UINT16 = 5,
    T_UINT32 = 6,
    T_FLOAT = 7,
    T_DOUBLE = 8,
    T_STRING = 9,
    T_UUID = 10,
    T_VEC2F = 11,
    T_FACING = 12,
  };

  using TypedValue =
      std::variant<bool, std::int8_t, std::int16_t, std::int32_t, std::uint8_t, std::uint16_t,
                   std::uint32_t, float, double, std::string, qm::engine::Vector2>;

  // An empty buffer with a capacity of exactly `size`.
  explicit ByteBuffer(std::uint32_t size);
  // A copy of `r`'s bytes [0, size); the read position is 0.
  ByteBuffer(const ByteBuffer& r);
  ByteBuffer& operator=(const ByteBuffer& r);
  ByteBuffer(ByteBuffer&&) noexcept = default;
  ByteBuffer& operator=(ByteBuffer&&) noexcept = default;
  // Takes `buf` as the storage, without copying: the size is its length, the read position 0.
  explicit ByteBuffer(Bytes buf);
  // A copy of `size` bytes of `buf` from `offset`; `qm::ArgumentError` when they are not there.
  ByteBuffer(std::span<const std::uint8_t> buf, std::uint32_t offset, std::uint32_t size);
  virtual ~ByteBuffer() = default;

  void SetPosRead(std::uint32_t pos) { m_rpos = pos; }
  std::uint32_t PosRead() const { return m_rpos; }
  void Clear(std::uint32_t pos) { m_rpos = m_wpos = pos; }

  // The storage itself; its length is the capacity, which may exceed `Size()`.
  Bytes& Buffer() { return m_buff; }
  const Bytes& Buffer() const { return m_buff; }
  // A copy of the unread bytes.
  Bytes LeftBuf() const;
  std::uint32_t Size() const { return m_wpos; }

  // Capacity of at least `n`: doubling, or exactly `n` when that is more.
  void Resize_(std::uint32_t n) { Reserve_(n); }
  void Reserve_(std::uint32_t n);
  void Write_(const std::uint8_t* src, std::uint32_t size);
  void Write_(std::span<const std::uint8_t> src, std::uint32_t offset, std::uint32_t size);
  // Zeroes `dest`, then fills it from the read position when all of it is there.
  void Read_(std::span<std::uint8_t> dest);

  void WriteBool(bool value);
  void WriteInt8(std::int8_t value);
  void WriteUInt8(std::uint8_t value);
  void WriteByte(std::uint8_t value) { WriteUInt8(value); }
  void WriteInt16(std::int16_t value);
  void WriteUInt16(std::uint16_t value);
  void WriteInt32(std::int32_t value);
  void WriteUInt32(std::uint32_t value);
  void WriteInt64(std::int64_t value);
  void WriteUInt64(std::uint64_t value);
  void WriteFloat(float value);
  void WriteDouble(double value);
  // A uint16 count of UTF-8 bytes, then the bytes. Text over 65535 bytes has no encoding here:
  // `qm::ArgumentError`, and nothing is written.
  void WriteString(std::string_view value);
  void WriteBuf(std::span<const std::uint8_t> bytes);

  bool ReadBool();
  std::int8_t ReadInt8();
  std::uint8_t ReadUInt8();
  std::uint8_t ReadByte() { return ReadUInt8(); }
  // `n` bytes. A count beyond the bytes left throws `qm::InvalidOperationError` before anything
  // is allocated, so a count read from a frame cannot ask for gigabytes.
  Bytes ReadBytes(std::uint32_t n);
  std::int16_t ReadInt16();
  std::uint16_t ReadUInt16();
  std::int32_t ReadInt32();
  std::uint32_t ReadUInt32();
  std::int64_t ReadInt64();
  std::uint64_t ReadUInt64();
  float ReadFloat();
  double ReadDouble();
  // Invalid UTF-8 is replaced by U+FFFD.
  std::string ReadString();
  // A uint32 count, then that many bytes of gzip. A count beyond the bytes left throws
  // `qm::InvalidOperationError` before anything is allocated; bad gzip, or a text that inflates
  // beyond what an answer holds (`qm::http::BodyStream::kWholeLimit`), throws
  // `qm::archive::ArchiveError`.
  std::string ReadStringZipped();
  // `qm::InvalidOperationError` for `T_UUID` and tags above 12.
  TypedValue ReadByTypeId(std::uint8_t tag);

  // The little-endian uint32 at `pos`; nothing (or 0) unless all 4 bytes lie within the data.
  void SetPos(std::int32_t pos, std::uint32_t v);
  std::uint32_t GetPos(std::int32_t pos) const;

  // Little-endian values at an index of an array; `qm::ArgumentError` outside it.
  struct Utility {
    static void WriteCharToBuffer(std::span<std::uint8_t> buf, std::int32_t index, char value);
    static void WriteBoolToBuffer(std::span<std::uint8_t> buf, std::int32_t index, bool value);
    static void WriteInt16ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                   std::int16_t value);
    static void WriteUInt16ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                    std::uint16_t value);
    static void WriteInt32ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                   std::int32_t value);
    static void WriteUInt32ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                    std::uint32_t value);
    static void WriteInt64ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                   std::int64_t value);
    static void WriteUInt64ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                    std::uint64_t value);
    static std::int32_t GetIntFromBuffer(std::span<const std::uint8_t> buf, std::int32_t index);
    static std::int16_t GetShortFromBuffer(std::span<const std::uint8_t> buf, std::int32_t index);
    static std::uint16_t GetUint16FromBuffer(std::span<const std::uint8_t> buf, std::int32_t index);
  };

  // gzip streams (RFC 1952). `qm::ArgumentError` for a range outside `buf`.
  struct ZipHelper {
    static Bytes Compress(std::span<const std::uint8_t> buf, std::uint32_t idx, std::uint32_t len);
    static Bytes Decompress(std::span<const std::uint8_t> buf, std::uint32_t idx,
                            std::uint32_t len);
    // UTF-8, gzip, Base64; "" for "".
    static std::string GZipCompressString(std::string_view text);
    static std::string GZipDecompressString(std::string_view text);
  };

 protected:
  // The end of the bytes that may be read: the size, but never past the storage.
  std::uint64_t DataEnd() const;
  // Throws `qm::InvalidOperationError`, naming `what`, unless `count` bytes are left to read.
  void CheckCountLeft(std::uint32_t count, const char* what) const;

  std::array<std::uint8_t, 128> InOut_buf_{};
  std::uint32_t m_rpos = 0;
  std::uint32_t m_wpos = 0;
  Bytes m_buff;

 private:
  template <class T>
  void WriteValue(T value);
  template <class T>
  T ReadValue();
};

}  // namespace Quillmarsh::RPC
