#include "service_core/transport/byte_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/archive/gzip.h"
#include "platform/base/errors.h"
#include "platform/crypto/encoding.h"
#include "platform/http/body_stream.h"
#include "platform/text/utf.h"

namespace Quillmarsh::RPC {
namespace {

using qm::ArgumentError;

template <class T>
void StoreLittleEndian(std::uint8_t* out, T value) {
  using U = std::make_unsigned_t<
      std::conditional_t<std::is_floating_point_v<T>,
                         std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>, T>>;
  const auto bits = std::bit_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <class T>
T LoadLittleEndian(const std::uint8_t* in) {
  using U = std::make_unsigned_t<
      std::conditional_t<std::is_floating_point_v<T>,
                         std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>, T>>;
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits = static_cast<U>(bits | (static_cast<U>(in[i]) << (8 * i)));
  return std::bit_cast<T>(bits);
}

// Throws unless [index, index + size) lies within an array of `length` bytes.
void CheckRange(std::uint64_t length, std::int64_t index, std::uint64_t size, const char* what) {
  if (index < 0 || static_cast<std::uint64_t>(index) + size > length) {
    throw ArgumentError(std::string(what) + ": " + std::to_string(size) + " bytes at " +
                        std::to_string(index) + " lie outside an array of " +
                        std::to_string(length));
  }
}

template <class T>
void WriteAt(std::span<std::uint8_t> buf, std::int32_t index, T value, const char* what) {
  CheckRange(buf.size(), index, sizeof(T), what);
  StoreLittleEndian(buf.data() + index, value);
}

template <class T>
T ReadAt(std::span<const std::uint8_t> buf, std::int32_t index, const char* what) {
  CheckRange(buf.size(), index, sizeof(T), what);
  return LoadLittleEndian<T>(buf.data() + index);
}

}  // namespace

ByteBuffer::ByteBuffer(std::uint32_t size) {
  m_buff.reserve(size);
  m_buff.resize(size);
}

ByteBuffer::ByteBuffer(const ByteBuffer& r)
    : m_wpos(static_cast<std::uint32_t>(r.DataEnd())),
      m_buff(r.m_buff.begin(), r.m_buff.begin() + static_cast<std::ptrdiff_t>(r.DataEnd())) {}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& r) {
  if (this != &r) {
    m_buff.assign(r.m_buff.begin(), r.m_buff.begin() + static_cast<std::ptrdiff_t>(r.DataEnd()));
    m_wpos = static_cast<std::uint32_t>(m_buff.size());
    m_rpos = 0;
  }
  return *this;
}

ByteBuffer::ByteBuffer(Bytes buf) : m_buff(std::move(buf)) {
  if (m_buff.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw ArgumentError("ByteBuffer: more than 4 GiB of data");
  }
  m_wpos = static_cast<std::uint32_t>(m_buff.size());
}

ByteBuffer::ByteBuffer(std::span<const std::uint8_t> buf, std::uint32_t offset,
                       std::uint32_t size) {
  CheckRange(buf.size(), offset, size, "ByteBuffer");
  m_buff.assign(buf.begin() + offset, buf.begin() + offset + size);
  m_wpos = size;
}

void ByteBuffer::CheckCountLeft(std::uint32_t count, const char* what) const {
  if (std::uint64_t{m_rpos} + count <= DataEnd()) return;
  throw qm::InvalidOperationError(
      std::string(what) + ": a count of " + std::to_string(count) + " bytes exceeds the " +
      std::to_string(DataEnd() - std::min<std::uint64_t>(m_rpos, DataEnd())) + " bytes left");
}

std::uint64_t ByteBuffer::DataEnd() const {
  return std::min<std::uint64_t>(m_wpos, m_buff.size());
}

ByteBuffer::Bytes ByteBuffer::LeftBuf() const {
  const std::uint64_t end = DataEnd();
  if (m_rpos >= end) return {};
  return Bytes(m_buff.begin() + m_rpos, m_buff.begin() + static_cast<std::ptrdiff_t>(end));
}

void ByteBuffer::Reserve_(std::uint32_t n) {
  if (m_buff.size() >= n) return;
  if (m_buff.empty()) {
    m_buff.resize(n);
    return;
  }
  const std::uint64_t doubled = std::uint64_t{2} * m_buff.size();
  const auto capacity = static_cast<std::size_t>(std::min<std::uint64_t>(
      std::max<std::uint64_t>(doubled, n), std::numeric_limits<std::uint32_t>::max()));
  // The size may lie beyond the old storage after `Clear`: only what exists is copied, the rest
  // of the new storage is zeros.
  Bytes grown(capacity);
  std::copy_n(m_buff.begin(), static_cast<std::ptrdiff_t>(DataEnd()), grown.begin());
  m_buff.swap(grown);
}

void ByteBuffer::Write_(const std::uint8_t* src, std::uint32_t size) {
  const std::uint64_t end = std::uint64_t{m_wpos} + size;
  if (end > std::numeric_limits<std::uint32_t>::max()) {
    throw ArgumentError("ByteBuffer: a write of " + std::to_string(size) +
                        " bytes would pass 4 GiB");
  }
  Reserve_(static_cast<std::uint32_t>(end));
  if (size != 0) std::memcpy(m_buff.data() + m_wpos, src, size);
  m_wpos = static_cast<std::uint32_t>(end);
}

void ByteBuffer::Write_(std::span<const std::uint8_t> src, std::uint32_t offset,
                        std::uint32_t size) {
  CheckRange(src.size(), offset, size, "ByteBuffer write");
  Write_(src.data() + offset, size);
}

void ByteBuffer::Read_(std::span<std::uint8_t> dest) {
  std::fill(dest.begin(), dest.end(), std::uint8_t{0});
  if (std::uint64_t{m_rpos} + dest.size() > DataEnd()) return;
  if (!dest.empty()) std::memcpy(dest.data(), m_buff.data() + m_rpos, dest.size());
  m_rpos += static_cast<std::uint32_t>(dest.size());
}

template <class T>
void ByteBuffer::WriteValue(T value) {
  StoreLittleEndian(InOut_buf_.data(), value);
  Write_(InOut_buf_.data(), sizeof(T));
}

template <class T>
T ByteBuffer::ReadValue() {
  Read_(std::span(InOut_buf_.data(), sizeof(T)));
  return LoadLittleEndian<T>(InOut_buf_.data());
}

void ByteBuffer::WriteBool(bool value) {
  WriteValue<std::uint8_t>(value ? 1 : 0);
}
void ByteBuffer::WriteInt8(std::int8_t value) {
  WriteValue(value);
}
void ByteBuffer::WriteUInt8(std::uint8_t value) {
  WriteValue(value);
}
void ByteBuffer::WriteInt16(std::int16_t value) {
  WriteValue(value);
}
void ByteBuffer::WriteUInt16(std::uint16_t value) {
  WriteValue(value);
}
void ByteBuffer::WriteInt32(std::int32_t value) {
  WriteValue(value);
}
void ByteBuffer::WriteUInt32(std::uint32_t value) {
  WriteValue(value);
}
void ByteBuffer::WriteInt64(std::int64_t value) {
  WriteValue(value);
}
void ByteBuffer::WriteUInt64(std::uint64_t value) {
  WriteValue(value);
}
void ByteBuffer::WriteFloat(float value) {
  WriteValue(value);
}
void ByteBuffer::WriteDouble(double value) {
  WriteValue(value);
}

void ByteBuffer::WriteString(std::string_view value) {
  if (value.size() > std::numeric_limits<std::uint16_t>::max()) {
    throw ArgumentError("ByteBuffer::WriteString: " + std::to_string(value.size()) +
                        " bytes of text do not fit a 16-bit length");
  }
  WriteUInt16(static_cast<std::uint16_t>(value.size()));
  Write_(reinterpret_cast<const std::uint8_t*>(value.data()),
         static_cast<std::uint32_t>(value.size()));
}

void ByteBuffer::WriteBuf(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw ArgumentError("ByteBuffer::WriteBuf: more than 4 GiB");
  }
  Write_(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

bool ByteBuffer::ReadBool() {
  return ReadValue<std::uint8_t>() != 0;
}
std::int8_t ByteBuffer::ReadInt8() {
  return ReadValue<std::int8_t>();
}
std::uint8_t ByteBuffer::ReadUInt8() {
  return ReadValue<std::uint8_t>();
}

ByteBuffer::Bytes ByteBuffer::ReadBytes(std::uint32_t n) {
  CheckCountLeft(n, "ByteBuffer::ReadBytes");
  Bytes out(n);
  Read_(out);
  return out;
}

std::int16_t ByteBuffer::ReadInt16() {
  return ReadValue<std::int16_t>();
}
std::uint16_t ByteBuffer::ReadUInt16() {
  return ReadValue<std::uint16_t>();
}
std::int32_t ByteBuffer::ReadInt32() {
  return ReadValue<std::int32_t>();
}
std::uint32_t ByteBuffer::ReadUInt32() {
  return ReadValue<std::uint32_t>();
}
std::int64_t ByteBuffer::ReadInt64() {
  return ReadValue<std::int64_t>();
}
std::uint64_t ByteBuffer::ReadUInt64() {
  return ReadValue<std::uint64_t>();
}
float ByteBuffer::ReadFloat() {
  return ReadValue<float>();
}
double ByteBuffer::ReadDouble() {
  return ReadValue<double>();
}

std::string ByteBuffer::ReadString() {
  const std::uint16_t count = ReadUInt16();
  if (count == 0) return {};
  Bytes bytes(count);
  Read_(bytes);
  return qm::text::DecodeUtf8Lossy(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ByteBuffer::ReadStringZipped() {
  const std::uint32_t count = ReadUInt32();
  CheckCountLeft(count, "ByteBuffer::ReadStringZipped");
  Bytes packed(count);
  Read_(packed);
  // No more than a whole answer may hold.
  const auto text = qm::archive::GzipDecompress(packed, qm::http::BodyStream::kWholeLimit);
  return qm::text::DecodeUtf8Lossy(qm::crypto::AsText(text));
}

ByteBuffer::TypedValue ByteBuffer::ReadByTypeId(std::uint8_t tag) {
  switch (static_cast<AttrType>(tag)) {
    case AttrType::T_BOOL:
    case AttrType::T_FACING:
      return ReadBool();
    case AttrType::T_INT8:
      return ReadInt8();
    case AttrType::T_INT16:
      return ReadInt16();
    case AttrType::T_INT32:
      return ReadInt32();
    case AttrType::T_UINT8:
      return ReadUInt8();
    case AttrType::T_UINT16:
      return ReadUInt16();
    case AttrType::T_UINT32:
      return ReadUInt32();
    case AttrType::T_FLOAT:
      return ReadFloat();
    case AttrType::T_DOUBLE:
      return ReadDouble();
    case AttrType::T_STRING:
      return ReadString();
    case AttrType::T_VEC2F: {
      const float x = ReadFloat();
      const float y = ReadFloat();
      return qm::engine::Vector2{x, y};
    }
    case AttrType::T_UUID:
      break;
  }
  throw qm::InvalidOperationError("NetPack: unkown type when reading data " + std::to_string(tag));
}

void ByteBuffer::SetPos(std::int32_t pos, std::uint32_t v) {
  if (pos < 0 || static_cast<std::uint64_t>(pos) + 4 > DataEnd()) return;
  StoreLittleEndian(m_buff.data() + pos, v);
}

std::uint32_t ByteBuffer::GetPos(std::int32_t pos) const {
  if (pos < 0 || static_cast<std::uint64_t>(pos) + 4 > DataEnd()) return 0;
  return LoadLittleEndian<std::uint32_t>(m_buff.data() + pos);
}

// --- Utility ---

void ByteBuffer::Utility::WriteCharToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                            char value) {
  WriteAt(buf, index, static_cast<std::uint8_t>(value), "WriteCharToBuffer");
}
void ByteBuffer::Utility::WriteBoolToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                            bool value) {
  WriteAt<std::uint8_t>(buf, index, value ? 1 : 0, "WriteBoolToBuffer");
}
void ByteBuffer::Utility::WriteInt16ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                             std::int16_t value) {
  WriteAt(buf, index, value, "WriteInt16ToBuffer");
}
void ByteBuffer::Utility::WriteUInt16ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                              std::uint16_t value) {
  WriteAt(buf, index, value, "WriteUInt16ToBuffer");
}
void ByteBuffer::Utility::WriteInt32ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                             std::int32_t value) {
  WriteAt(buf, index, value, "WriteInt32ToBuffer");
}
void ByteBuffer::Utility::WriteUInt32ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                              std::uint32_t value) {
  WriteAt(buf, index, value, "WriteUInt32ToBuffer");
}
void ByteBuffer::Utility::WriteInt64ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                             std::int64_t value) {
  WriteAt(buf, index, value, "WriteInt64ToBuffer");
}
void ByteBuffer::Utility::WriteUInt64ToBuffer(std::span<std::uint8_t> buf, std::int32_t index,
                                              std::uint64_t value) {
  WriteAt(buf, index, value, "WriteUInt64ToBuffer");
}
std::int32_t ByteBuffer::Utility::GetIntFromBuffer(std::span<const std::uint8_t> buf,
                                                   std::int32_t index) {
  return ReadAt<std::int32_t>(buf, index, "GetIntFromBuffer");
}
std::int16_t ByteBuffer::Utility::GetShortFromBuffer(std::span<const std::uint8_t> buf,
                                                     std::int32_t index) {
  return ReadAt<std::int16_t>(buf, index, "GetShortFromBuffer");
}
std::uint16_t ByteBuffer::Utility::GetUint16FromBuffer(std::span<const std::uint8_t> buf,
                                                       std::int32_t index) {
  return ReadAt<std::uint16_t>(buf, index, "GetUint16FromBuffer");
}

// --- ZipHelper ---

ByteBuffer::Bytes ByteBuffer::ZipHelper::Compress(std::span<const std::uint8_t> buf,
                                                  std::uint32_t idx, std::uint32_t len) {
  CheckRange(buf.size(), idx, len, "ZipHelper::Compress");
  return qm::archive::GzipCompress(buf.subspan(idx, len));
}

ByteBuffer::Bytes ByteBuffer::ZipHelper::Decompress(std::span<const std::uint8_t> buf,
                                                    std::uint32_t idx, std::uint32_t len) {
  CheckRange(buf.size(), idx, len, "ZipHelper::Decompress");
  return qm::archive::GzipDecompress(buf.subspan(idx, len));
}

std::string ByteBuffer::ZipHelper::GZipCompressString(std::string_view text) {
  if (text.empty()) return {};
  return qm::crypto::ToBase64(qm::archive::GzipCompress(qm::crypto::AsBytes(text)));
}

std::string ByteBuffer::ZipHelper::GZipDecompressString(std::string_view text) {
  if (text.empty()) return {};
  const auto packed = qm::crypto::FromBase64(text);
  return qm::crypto::AsText(qm::archive::GzipDecompress(packed));
}

}  // namespace Quillmarsh::RPC
