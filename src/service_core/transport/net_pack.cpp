/*
 * Lays a fixed header over the storage of `ByteBuffer` and starts the read position behind it, so
 * inherited reads begin at the body. Getters test how much data the frame holds, while setters
 * first make sure the header has storage.
 */
#include "service_core/transport/net_pack.h"

#include <algorithm>

namespace Quillmarsh::RPC {

NetPack::NetPack(std::uint16_t size) : ByteBuffer(std::uint32_t{size} + HEADER_SIZE) {
  m_buff[TYPE_INDEX] = TYPE_TCP;
  m_rpos = m_wpos = HEADER_SIZE;
}

NetPack::NetPack(std::span<const std::uint8_t> src, std::uint32_t srcIdx, std::uint32_t len)
    : ByteBuffer(src, srcIdx, len) {
  m_rpos = HEADER_SIZE;
}

NetPack::NetPack(Bytes src) : ByteBuffer(std::move(src)) {
  m_rpos = HEADER_SIZE;
}

ByteBuffer::Bytes NetPack::Body() const {
  const auto end = DataEnd();
  if (end <= HEADER_SIZE) return {};
  return Bytes(m_buff.begin() + HEADER_SIZE, m_buff.begin() + static_cast<std::ptrdiff_t>(end));
}

// The test keeps the unsigned subtraction from wrapping: a write position of 3 gives 0.
std::uint32_t NetPack::BodySize() const {
  return m_wpos > HEADER_SIZE ? m_wpos - HEADER_SIZE : 0;
}

void NetPack::Clear() {
  ByteBuffer::Clear(HEADER_SIZE);
  SetOpCode(0);
  SetType(TYPE_TCP);
}

void NetPack::ResetHead(const NetPack& other) {
  EnsureHeader();
  const auto available =
      static_cast<std::size_t>(std::min<std::uint64_t>(HEADER_SIZE, other.DataEnd()));
  // Zeroed first, so that header bytes `other` lacks read as 0. If it holds 3 bytes, its type and
  // operation code carry over and the index becomes 0.
  std::fill_n(m_buff.begin(), HEADER_SIZE, std::uint8_t{0});
  std::copy_n(other.m_buff.begin(), available, m_buff.begin());
  m_rpos = m_wpos = HEADER_SIZE;
}

std::uint64_t NetPack::GetReqKey() const {
  // Widened before the shift, which would not fit an int. Operation code 2 with index 5 gives
  // 8589934597.
  return (std::uint64_t{OpCode()} << 32) | ReqIdx();
}

void NetPack::EnsureHeader() {
  if (m_buff.size() < HEADER_SIZE) m_buff.resize(HEADER_SIZE);
}

std::uint8_t NetPack::Type() const {
  return DataEnd() > TYPE_INDEX ? m_buff[TYPE_INDEX] : 0;
}

void NetPack::SetType(std::uint8_t value) {
  EnsureHeader();
  m_buff[TYPE_INDEX] = value;
}

std::uint16_t NetPack::OpCode() const {
  if (DataEnd() < OPCODE_INDEX + 2) return 0;
  return Utility::GetUint16FromBuffer(m_buff, OPCODE_INDEX);
}

void NetPack::SetOpCode(std::uint16_t value) {
  EnsureHeader();
  Utility::WriteUInt16ToBuffer(m_buff, OPCODE_INDEX, value);
}

std::uint32_t NetPack::ReqIdx() const {
  if (DataEnd() < REQ_IDX_INDEX + 4) return 0;
  // The cast brings back indexes from 2^31 up, which the signed read returns as negative.
  return static_cast<std::uint32_t>(Utility::GetIntFromBuffer(m_buff, REQ_IDX_INDEX));
}

void NetPack::SetReqIdx(std::uint32_t value) {
  EnsureHeader();
  Utility::WriteUInt32ToBuffer(m_buff, REQ_IDX_INDEX, value);
}

}  // namespace Quillmarsh::RPC
