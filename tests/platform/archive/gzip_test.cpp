/*
 * Checks packing and unpacking with the gzip, zlib and raw wrappers: round trips, streaming in
 * small pieces, joined members and the refusal of bad input. Sample supplies repeatable data, and
 * KindOf turns a thrown ArchiveError into a value to compare.
 */
#include "platform/archive/gzip.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/archive/archive_error.h"

namespace qm::archive {
namespace {

Bytes Sample(std::size_t size) {
  Bytes bytes(size);
  // The fixed seed gives the same bytes in each run, so the size comparisons are repeatable.
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    // Unsigned arithmetic wraps, so the generator needs no mask. Its low bits repeat quickly,
    // which is why the bytes are taken from bit 16 and up.
    state = state * 1103515245 + 12345;
    // Half random, half repeating, so that every level has work to do.
    byte = (state >> 16) % 4 == 0 ? static_cast<std::uint8_t>(state >> 24) : 'a';
  }
  return bytes;
}

ArchiveErrorKind KindOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ArchiveError& error) {
    return error.Kind();
  }
  // The failure is recorded here; the value after it only satisfies the return type.
  ADD_FAILURE() << "no error";
  return ArchiveErrorKind::Io;
}

TEST(Gzip, RoundTripsAtEveryLevelAndWrapper) {
  const Bytes data = Sample(300 * 1024);
  for (const int level : {kFastest, kDefaultLevel, kSmallest}) {
    const Bytes packed = GzipCompress(data, level);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x1f);
    EXPECT_EQ(packed[1], 0x8b);
    EXPECT_LT(packed.size(), data.size());
    EXPECT_EQ(GzipDecompress(packed), data) << level;
    EXPECT_EQ(Inflate(packed, Wrapper::Auto), data);
  }
  // Equal sizes would mean that the level never reached the compressor.
  EXPECT_GT(GzipCompress(data, kFastest).size(), GzipCompress(data, kSmallest).size());
  for (const auto wrapper : {Wrapper::Zlib, Wrapper::Raw}) {
    Bytes packed;
    Deflater deflater(
        [&](ByteView piece) { packed.insert(packed.end(), piece.begin(), piece.end()); },
        kDefaultLevel, wrapper);
    deflater.Write(data);
    deflater.Finish();
    EXPECT_EQ(Inflate(packed, wrapper), data);
    // Raw data is left out, as it has no header by which Auto could recognise it.
    if (wrapper == Wrapper::Zlib) EXPECT_EQ(Inflate(packed, Wrapper::Auto), data);
  }
  EXPECT_EQ(GzipDecompress(GzipCompress({})), Bytes{});
}

TEST(Gzip, StreamsInPiecesAndReadsConcatenatedMembers) {
  const Bytes data = Sample(200 * 1024);
  Bytes packed;
  Deflater deflater(
      [&](ByteView piece) { packed.insert(packed.end(), piece.begin(), piece.end()); }, kFastest);
  // 204800 bytes in steps of 777 make 263 full pieces and a last one of 449, which min cuts to
  // size.
  for (std::size_t at = 0; at < data.size(); at += 777) {
    deflater.Write(ByteView(data).subspan(at, std::min<std::size_t>(777, data.size() - at)));
  }
  deflater.Finish();
  const Bytes second = GzipCompress(data);
  packed.insert(packed.end(), second.begin(), second.end());
  Bytes out;
  std::size_t pieces = 0;
  Inflater inflater([&](ByteView piece) {
    out.insert(out.end(), piece.begin(), piece.end());
    ++pieces;
  });
  // Single bytes put a break inside each header, each trailer and the join of the two members, so
  // the inflater has to carry its state across writes.
  for (const auto byte : packed)
    inflater.Write(ByteView(&byte, 1));
  inflater.Finish();
  Bytes twice = data;
  twice.insert(twice.end(), data.begin(), data.end());
  EXPECT_EQ(out, twice);
  // More than two pieces shows that output is not held back and given once per member.
  EXPECT_GT(pieces, 2u);
}

TEST(Gzip, RefusesDamagedCutAndOversizedData) {
  const Bytes data = Sample(64 * 1024);
  const Bytes packed = GzipCompress(data);
  Bytes flipped = packed;
  flipped[packed.size() / 2] ^= 0x55;
  Bytes badCrc = packed;
  // A gzip member ends with four checksum bytes and four length bytes. Size - 6 is the third
  // checksum byte, so the compressed data stays intact and only the checksum can tell.
  badCrc[packed.size() - 6] ^= 0x01;
  EXPECT_EQ(KindOf([&] { GzipDecompress(flipped); }), ArchiveErrorKind::Damaged);
  EXPECT_EQ(KindOf([&] { GzipDecompress(badCrc); }), ArchiveErrorKind::Damaged);
  EXPECT_EQ(KindOf([&] { GzipDecompress(ByteView(packed).first(packed.size() - 3)); }),
            ArchiveErrorKind::Damaged);
  EXPECT_EQ(KindOf([&] { GzipDecompress(Bytes{'n', 'o', 't', ' ', 'g', 'z'}); }),
            ArchiveErrorKind::Damaged);
  // No bytes at all are refused, unlike a packed empty array, which has a header and trailer.
  EXPECT_EQ(KindOf([&] { GzipDecompress({}); }), ArchiveErrorKind::Damaged);
  // The limit is inclusive: 65535 refuses an output of 65536 bytes, 65536 accepts it.
  EXPECT_EQ(KindOf([&] { GzipDecompress(packed, data.size() - 1); }), ArchiveErrorKind::TooLarge);
  EXPECT_EQ(GzipDecompress(packed, data.size()), data);
}

}  // namespace
}  // namespace qm::archive
