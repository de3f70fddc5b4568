#pragma once

// The packed frame of a binary call: a 7-byte header (type, operation code, request index) and a
// body of little-endian values that runs to the end of the frame. A frame too short for its
// header reads 0 for a field whose bytes are not there.
//
// Plain data without a lock: one owner at a time.

#include <cstdint>
#include <span>

#include "service_core/transport/byte_buffer.h"

namespace Quillmarsh::RPC {

class NetPack : public ByteBuffer {
 public:
  static constexpr std::uint32_t HEADER_SIZE = 7;
  static constexpr std::uint32_t TYPE_INDEX = 0;
  static constexpr std::uint32_t OPCODE_INDEX = 1;
  static constexpr std::uint32_t REQ_IDX_INDEX = 3;
  static constexpr std::uint8_t TYPE_TCP = 135;
  static constexpr std::uint8_t TYPE_UDP = 136;
  static constexpr std::uint8_t TYPE_UNRELIABLE = 137;

  // A new frame with room for `size` body bytes: type 135, operation code and index 0.
  explicit NetPack(std::uint16_t size);
  // A copy of `len` bytes of `src` from `srcIdx`, read from the body.
  NetPack(std::span<const std::uint8_t> src, std::uint32_t srcIdx, std::uint32_t len);
  // Takes `src` without copying, read from the body.
  explicit NetPack(Bytes src);

  // A copy of the body; empty for a frame shorter than its header.
  Bytes Body() const;
  std::uint32_t BodySize() const;

  // Empties the body and resets type and operation code; the request index stays.
  void Clear();
  // This frame's header becomes `other`'s, with an empty body.
  void ResetHead(const NetPack& other);
  // (OpCode << 32) | ReqIdx.
  std::uint64_t GetReqKey() const;

  std::uint8_t Type() const;
  void SetType(std::uint8_t value);
  std::uint16_t OpCode() const;
  void SetOpCode(std::uint16_t value);
  std::uint32_t ReqIdx() const;
  void SetReqIdx(std::uint32_t value);

 private:
  // Header writes on a frame shorter than its header first give it header storage.
  void EnsureHeader();
};

}  // namespace Quillmarsh::RPC
