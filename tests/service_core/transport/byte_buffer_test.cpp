/*
 * Pins the byte layout and the failure behaviour of ByteBuffer, of the NetPack frame built on it,
 * and of RPCTransport::Decompress_, which turns a raw answer into a frame. Writes append at the
 * size and reads advance a separate position, so a test can write values and read them back from
 * the same buffer in the same order. Short fixed-size reads yield zeros, whereas counted reads and
 * caller-given ranges throw. The last test joins the parts: a frame is written, gzipped behind a
 * flag word, unpacked and read again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/archive/archive_error.h"
#include "platform/archive/gzip.h"
#include "platform/base/errors.h"
#include "platform/http/body_stream.h"
#include "service_core/transport/net_pack.h"
#include "service_core/transport/rpc_transport.h"
#include "support/test_runtime.h"

namespace Quillmarsh::RPC {
namespace {

using Bytes = ByteBuffer::Bytes;

// Storage grows ahead of need, so the tail beyond Size() is cut off before comparing.
Bytes Written(const ByteBuffer& buffer) {
  const auto& storage = buffer.Buffer();
  return Bytes(storage.begin(), storage.begin() + buffer.Size());
}

TEST(NetPackTest, AFrameIsItsHeaderThenLittleEndianValues) {
  NetPack frame(128);
  // The 7-byte header comes on top of the requested capacity: 128 + 7 = 135.
  EXPECT_EQ(frame.Buffer().size(), 135u);
  frame.SetOpCode(0x0102);
  frame.WriteInt32(1);
  // One type byte 0x87, the op code 0x0102 low byte first, four bytes of request index still at 0,
  // then the int32 value 1.
  EXPECT_EQ(Written(frame), (Bytes{0x87, 0x02, 0x01, 0, 0, 0, 0, 0x01, 0, 0, 0}));
  EXPECT_EQ(frame.Body(), (Bytes{0x01, 0, 0, 0}));
  // With request index 0 the key is the op code shifted up by 32 bits, and the cast keeps that
  // shift from being done in a narrower type.
  EXPECT_EQ(frame.GetReqKey(), std::uint64_t{0x0102} << 32);

  frame.SetReqIdx(9);
  frame.SetType(NetPack::TYPE_UDP);
  frame.Clear();  // keeps the request index
  EXPECT_EQ(frame.Type(), NetPack::TYPE_TCP);
  EXPECT_EQ(frame.OpCode(), 0);
  EXPECT_EQ(frame.ReqIdx(), 9u);
  EXPECT_EQ(frame.BodySize(), 0u);

  NetPack copy(8);
  copy.WriteInt64(5);
  // ResetHead takes over the request index of the other frame and drops the eight body bytes
  // written just before.
  copy.ResetHead(frame);
  EXPECT_EQ(copy.ReqIdx(), 9u);
  EXPECT_EQ(copy.BodySize(), 0u);
}

TEST(ByteBufferTest, TextAndNumbersHaveTheirWireForms) {
  ByteBuffer buffer(0);
  buffer.WriteString("é");
  buffer.WriteString("");
  buffer.WriteDouble(1.0);
  buffer.WriteFloat(-2.5f);
  buffer.WriteInt16(-2);
  buffer.WriteUInt64(0x0102030405060708);
  buffer.WriteBool(true);
  const auto bytes = Written(buffer);
  // Text is a 16-bit byte count and then UTF-8, so "é" counts 2 and the empty string is two zero
  // bytes. The double 1.0 is 0x3FF0000000000000, low byte first, which makes 4 + 2 + 8 = 14 bytes.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14),
            (Bytes{0x02, 0, 0xC3, 0xA9, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(buffer.ReadString(), "é");
  EXPECT_EQ(buffer.ReadString(), "");
  EXPECT_EQ(buffer.ReadDouble(), 1.0);
  EXPECT_EQ(buffer.ReadFloat(), -2.5f);
  EXPECT_EQ(buffer.ReadInt16(), -2);
  EXPECT_EQ(buffer.ReadUInt64(), 0x0102030405060708u);
  EXPECT_TRUE(buffer.ReadBool());
  EXPECT_TRUE(buffer.LeftBuf().empty());
}

TEST(ByteBufferTest, AReadPastTheEndGivesZerosAndDoesNotMove) {
  ByteBuffer buffer(Bytes{0x34, 0x12});
  // Four bytes are wanted and two are there. Because the position stays at 0, the 16-bit read
  // after it still finds both.
  EXPECT_EQ(buffer.ReadInt32(), 0);
  EXPECT_EQ(buffer.PosRead(), 0u);
  EXPECT_EQ(buffer.ReadInt16(), 0x1234);
  EXPECT_FALSE(buffer.ReadBool());

  // A string whose count promises more than is there: the count is read, the text is zeros.
  ByteBuffer cut(Bytes{0x03, 0x00, 'a'});
  EXPECT_EQ(cut.ReadString(), std::string(3, '\0'));
  EXPECT_EQ(cut.PosRead(), 2u);

  // Positions far past the end, or below zero, never reach outside the storage.
  ByteBuffer small(Bytes{1, 2, 3, 4});
  // The position is 0xFFFFFFFE; adding the 4 bytes of the read in 32 bits would wrap to 2 and seem
  // to lie inside the storage.
  small.SetPosRead(std::numeric_limits<std::uint32_t>::max() - 1);
  EXPECT_EQ(small.ReadUInt32(), 0u);
  EXPECT_TRUE(small.LeftBuf().empty());
  EXPECT_EQ(small.GetPos(0), 0x04030201u);
  // Offset 1 would need bytes 1 to 4, one more than the storage holds, so the access is refused
  // whole and not done in part.
  EXPECT_EQ(small.GetPos(1), 0u);
  EXPECT_EQ(small.GetPos(-2), 0u);
  small.SetPos(-2, 0xFFFFFFFF);
  small.SetPos(1, 0xFFFFFFFF);
  EXPECT_EQ(small.GetPos(0), 0x04030201u);
  small.SetPos(0, 7);
  EXPECT_EQ(small.GetPos(0), 7u);
}

TEST(ByteBufferTest, ACountBeyondTheDataFailsBeforeAllocating) {
  ByteBuffer hostile(0);
  // The count promises almost 4 GiB and a single byte follows, so it must be compared with what is
  // left before any memory is reserved.
  hostile.WriteUInt32(0xFFFFFFF0);
  hostile.WriteUInt8(1);
  EXPECT_THROW(hostile.ReadStringZipped(), qm::InvalidOperationError);

  // A count taken from a frame: 4 GiB is refused without being allocated, a short read leaves
  // the position, and what is there still reads.
  ByteBuffer frame(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 7, 8});
  const std::uint32_t count = frame.ReadUInt32();
  EXPECT_THROW(frame.ReadBytes(count), qm::InvalidOperationError);
  EXPECT_THROW(frame.ReadBytes(3), qm::InvalidOperationError);
  EXPECT_EQ(frame.PosRead(), 4u);
  EXPECT_EQ(frame.ReadBytes(2), (Bytes{7, 8}));
  // Reading nothing is allowed even with the position at the very end.
  EXPECT_EQ(frame.ReadBytes(0), Bytes{});

  const auto packed = qm::archive::GzipCompress(qm::crypto::AsBytes("zipped text"));
  ByteBuffer good(0);
  // The prefix is the compressed length, not the length of the text that comes out.
  good.WriteUInt32(static_cast<std::uint32_t>(packed.size()));
  good.WriteBuf(packed);
  EXPECT_EQ(good.ReadStringZipped(), "zipped text");

  ByteBuffer broken(0);
  broken.WriteUInt32(3);
  broken.WriteBuf(Bytes{1, 2, 3});
  // Here the count is honest and the three bytes are there, so the error comes from the gzip step
  // and has another type.
  EXPECT_THROW(broken.ReadStringZipped(), qm::archive::ArchiveError);
}

TEST(ByteBufferTest, StorageDoublesOrGrowsToTheNeed) {
  ByteBuffer buffer(135);
  // Clear(135) puts the size at the end of the storage, which forces the next write to grow it.
  // One more byte needs 136, so doubling to 270 wins; 865 more need 1000, which is beyond 270 and
  // is taken exactly.
  buffer.Clear(135);
  buffer.WriteUInt8(1);
  EXPECT_EQ(buffer.Buffer().size(), 270u);
  ByteBuffer other(135);
  other.Clear(135);
  other.WriteBuf(Bytes(865, 7));
  EXPECT_EQ(other.Buffer().size(), 1000u);

  // A size set beyond the storage: what is grown is zeros, and nothing is copied from outside.
  ByteBuffer tiny(Bytes{9});
  tiny.Clear(100);
  tiny.WriteUInt8(5);
  EXPECT_EQ(tiny.Size(), 101u);
  EXPECT_EQ(tiny.Buffer()[0], 9);
  EXPECT_EQ(tiny.Buffer()[50], 0);
  EXPECT_EQ(tiny.Buffer()[100], 5);
}

TEST(ByteBufferTest, TypeTagsReadTheirTypesAndRefuseTheUnreadable) {
  // Any non-zero byte is true, 0xFF is -1 as a signed byte, and the rest is two little-endian
  // floats, 0x3F800000 for 1 and 0x40000000 for 2.
  ByteBuffer buffer(Bytes{0x02, 0xFF, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40});
  EXPECT_EQ(std::get<bool>(buffer.ReadByTypeId(12)), true);
  EXPECT_EQ(std::get<std::int8_t>(buffer.ReadByTypeId(1)), -1);
  const auto vector = std::get<qm::engine::Vector2>(buffer.ReadByTypeId(11));
  EXPECT_EQ(vector.x, 1.0f);
  EXPECT_EQ(vector.y, 2.0f);
  for (std::uint8_t tag : {10, 13, 255}) {
    try {
      buffer.ReadByTypeId(tag);
      // The tag is widened to int because a std::uint8_t would be printed as a character.
      ADD_FAILURE() << "tag " << int(tag);
    } catch (const qm::InvalidOperationError& e) {
      EXPECT_EQ(std::string(e.what()),
                "NetPack: unkown type when reading data " + std::to_string(tag));
    }
  }
}

TEST(ByteBufferTest, BoundsAreCheckedWhereCallersGiveRanges) {
  // In 32 bits 2 + 0xFFFFFFFF wraps to 1, so a check on the plain sum would let this range
  // through.
  EXPECT_THROW(ByteBuffer::ZipHelper::Compress(Bytes(4), 2, 0xFFFFFFFF), qm::ArgumentError);
  EXPECT_THROW(ByteBuffer(Bytes(4), 3, 2), qm::ArgumentError);
  Bytes array(4);
  EXPECT_THROW(ByteBuffer::Utility::WriteInt32ToBuffer(array, 1, 5), qm::ArgumentError);
  EXPECT_THROW(ByteBuffer::Utility::GetShortFromBuffer(array, -1), qm::ArgumentError);
  ByteBuffer::Utility::WriteUInt16ToBuffer(array, 2, 0xABCD);
  EXPECT_EQ(ByteBuffer::Utility::GetUint16FromBuffer(array, 2), 0xABCD);

  // Text longer than a 16-bit count is refused whole.
  ByteBuffer buffer(0);
  // 65535 is the largest count that fits. The length is checked before the count is written, so a
  // refused text leaves the buffer untouched, while the longest allowed one takes 2 + 65535 bytes.
  EXPECT_THROW(buffer.WriteString(std::string(65536, 'x')), qm::ArgumentError);
  EXPECT_EQ(buffer.Size(), 0u);
  buffer.WriteString(std::string(65535, 'x'));
  EXPECT_EQ(buffer.Size(), 65537u);

  EXPECT_EQ(ByteBuffer::ZipHelper::GZipCompressString(""), "");
  EXPECT_EQ(ByteBuffer::ZipHelper::GZipDecompressString(
                ByteBuffer::ZipHelper::GZipCompressString("文字 text")),
            "文字 text");
}

TEST(NetPackTest, AFrameShorterThanItsHeaderReadsZerosThere) {
  NetPack frame(Bytes{0x87, 0x02, 0x01});
  // Three bytes cover the type and the op code. The request index would need four more and reads
  // as 0, and the body is empty instead of having a negative length.
  EXPECT_EQ(frame.Type(), 0x87);
  EXPECT_EQ(frame.OpCode(), 0x0102);
  EXPECT_EQ(frame.ReqIdx(), 0u);
  EXPECT_TRUE(frame.Body().empty());
  EXPECT_EQ(frame.BodySize(), 0u);
  EXPECT_EQ(frame.ReadInt32(), 0);
}

TEST(RpcAnswerTest, FlagsSelectGzipOrANewLoginElseTheBytesAreTheFrame) {
  qm::testing::TestRuntime runtime;
  // An answer that starts with 0xFFFFFFFF asks for a new login and yields no frame, so callers
  // must expect a null pointer.
  EXPECT_EQ(RPCTransport::Decompress_(Bytes{0xFF, 0xFF, 0xFF, 0xFF}), nullptr);
  EXPECT_TRUE(runtime.Logged("Error: ...ReLogin..."));

  NetPack inner(4);
  inner.SetOpCode(7);
  inner.WriteInt32(42);
  // Read low byte first this is 0x80000000, the top bit, which marks the rest as gzip. The login
  // value above has that bit set too, yet it gave null and no gzip error.
  Bytes answer{0, 0, 0, 0x80};
  const auto packed = qm::archive::GzipCompress(Written(inner));
  answer.insert(answer.end(), packed.begin(), packed.end());
  const auto frame = RPCTransport::Decompress_(answer);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->OpCode(), 7);
  // The position already stands behind the 7 header bytes, so the first read gives the body.
  EXPECT_EQ(frame->PosRead(), 7u);
  EXPECT_EQ(frame->ReadInt32(), 42);

  // Three bytes cannot hold a flag word, so they are taken as the frame itself.
  const auto shortAnswer = RPCTransport::Decompress_(Bytes{1, 2, 3});
  EXPECT_EQ(shortAnswer->Size(), 3u);
  EXPECT_THROW(RPCTransport::Decompress_(Bytes{0, 0, 0, 0x80, 1, 2}), qm::archive::ArchiveError);

  // An answer is held whole, so its gzip, and a zipped text in it, inflate only as far as an
  // answer may hold: some 33 KiB of gzip would make 33 MiB.
  const auto zeros = qm::archive::GzipCompress(Bytes(qm::http::BodyStream::kWholeLimit + 1, 0));
  Bytes bomb{0, 0, 0, 0x80};
  bomb.insert(bomb.end(), zeros.begin(), zeros.end());
  ByteBuffer text(0);
  text.WriteUInt32(static_cast<std::uint32_t>(zeros.size()));
  text.WriteBuf(zeros);
  const std::function<void()> reads[] = {[&] { RPCTransport::Decompress_(bomb); },
                                         [&] { text.ReadStringZipped(); }};
  for (const auto& read : reads) {
    try {
      read();
      ADD_FAILURE() << "inflated";
    } catch (const qm::archive::ArchiveError& e) {
      // The kind is checked because damaged gzip raises the same exception type, and a broken
      // sample would otherwise pass for a size refusal.
      EXPECT_EQ(e.Kind(), qm::archive::ArchiveErrorKind::TooLarge);
    }
  }
}

}  // namespace
}  // namespace Quillmarsh::RPC
