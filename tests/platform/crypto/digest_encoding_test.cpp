/*
 * Checks digests, Base64, hex and random bytes against known values and by refusals. Digests are
 * taken in one call, in pieces and from a file, and all the ways must agree. Both encodings are
 * tested in each direction, and malformed text must throw a CryptoError instead of giving partial
 * bytes.
 */
#include <gtest/gtest.h>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/encoding.h"
#include "platform/crypto/random.h"
#include "platform/files/atomic_file.h"
#include "support/test_runtime.h"

namespace qm::crypto {
namespace {

TEST(Digest, KnownValuesInBothCases) {
  EXPECT_EQ(HashHex(DigestKind::Md5, "abc", HexCase::Lower), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(HashHex(DigestKind::Md5, "", HexCase::Upper), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(HashHex(DigestKind::Sha1, "abc", HexCase::Upper),
            "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(HashHex(DigestKind::Sha256, "abc", HexCase::Upper),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  // Fed in pieces, and reused after Finish.
  Digest digest(DigestKind::Sha256);
  digest.Update("a");
  digest.Update("bc");
  // Finish also resets the digest, so the second round below starts afresh and gives the same
  // value, not the hash of "abcabc".
  EXPECT_EQ(digest.Finish(), Hash(DigestKind::Sha256, "abc"));
  digest.Update("abc");
  EXPECT_EQ(digest.Finish(), Hash(DigestKind::Sha256, "abc"));
}

TEST(Digest, HashesAFileInPieces) {
  testing::TempFolder folder;
  // The odd 3 bytes leave a short last piece for any read size that is a power of two above them.
  std::string big(5 * 1024 * 1024 + 3, '\0');
  // Varied content, so that a piece read twice, skipped or out of order would change the hash; a
  // file of equal bytes could hide a swap.
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>((i * 31) >> 3);
  files::ReplaceFile(folder / "package.zip", big);
  EXPECT_EQ(HashFile(DigestKind::Md5, folder / "package.zip"), Hash(DigestKind::Md5, big));
  try {
    HashFile(DigestKind::Md5, folder / "missing.zip");
    ADD_FAILURE() << "a missing file hashed";
  } catch (const CryptoError& error) {
    EXPECT_EQ(error.Kind(), CryptoErrorKind::Io);
    // The message has to name the file, so a failed hash can be traced to its path.
    EXPECT_NE(std::string(error.what()).find("missing.zip"), std::string::npos);
  }
}

TEST(Base64, EncodesAndReadsPastWhiteSpace) {
  struct Case {
    std::string plain, standard, url;
  };
  // The last row gives the 6-bit values 62, 63, 63, 62, the two places where the alphabets differ.
  // The standard form is padded with '=' and the URL form is not.
  const Case cases[] = {{"", "", ""},
                        {"f", "Zg==", "Zg"},
                        {"fo", "Zm8=", "Zm8"},
                        {"foo", "Zm9v", "Zm9v"},
                        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
                        {"\xfb\xff\xfe", "+//+", "-__-"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ToBase64(AsBytes(c.plain)), c.standard);
    EXPECT_EQ(ToBase64(AsBytes(c.plain), Base64Alphabet::Url), c.url);
    EXPECT_EQ(AsText(FromBase64(c.standard)), c.plain);
    EXPECT_EQ(AsText(FromBase64(c.url, Base64Alphabet::Url)), c.plain);
  }
  EXPECT_EQ(AsText(FromBase64(" Zm9v\r\nYm\tFy \n")), "foobar");
  // Padding is optional when reading the URL alphabet, though it is never written there.
  EXPECT_EQ(AsText(FromBase64("Zm8=", Base64Alphabet::Url)), "fo");
  // In turn: padding missing, too short, and too long; a character outside the alphabet; data
  // after padding; URL characters under the standard alphabet; and one character left over, whose
  // 6 bits cannot make a byte.
  for (const char* bad : {"Zm9", "Zg=", "Z===", "Zm9v!", "Zg==Zg==", "-__-", "Zm9vY"}) {
    try {
      FromBase64(bad);
      ADD_FAILURE() << bad << " was read";
    } catch (const CryptoError& error) {
      EXPECT_EQ(error.Kind(), CryptoErrorKind::BadEncoding) << bad;
    }
  }
}

TEST(Hex, BothWaysAndRefusals) {
  const Bytes bytes = {0x00, 0xAB, 0x0F, 0xF0};
  EXPECT_EQ(ToHex(bytes, HexCase::Lower), "00ab0ff0");
  EXPECT_EQ(ToHex(bytes, HexCase::Upper), "00AB0FF0");
  EXPECT_EQ(FromHex("00Ab0fF0"), bytes);
  // An odd number of digits leaves half a byte, and "zz" has the right length but no hex digits.
  EXPECT_THROW(FromHex("abc"), CryptoError);
  EXPECT_THROW(FromHex("zz"), CryptoError);
}

TEST(RandomBytes, GivesTheCountAskedAndDiffers) {
  EXPECT_EQ(RandomBytes(0).size(), 0u);
  // Two equal draws of 32 bytes have a chance of 1 in 2^256, so this does not fail by accident.
  EXPECT_NE(RandomBytes(32), RandomBytes(32));
}

}  // namespace
}  // namespace qm::crypto
