/*
 * Checks DES-CBC and AES-ECB against known vectors, by round trips, and by the kind of error that
 * bad input gives. Both ciphers add fill up to a whole block, so encrypted text is always longer
 * than the plain text, and decryption has to find valid fill to succeed. The DES tests hold a
 * TestRuntime for their whole length because that cipher comes from the runtime's library context,
 * while the AES test runs without one.
 */
#include "platform/crypto/cipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/encoding.h"
#include "support/test_runtime.h"

namespace qm::crypto {
namespace {

// Runs the action and gives the kind of the CryptoError it throws. If nothing is thrown the test
// is marked failed, and Io is returned just to have a value; no caller here expects Io. Other
// exception types pass through.
CryptoErrorKind KindOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CryptoError& error) {
    return error.Kind();
  }
  ADD_FAILURE() << "no error";
  return CryptoErrorKind::Io;
}

TEST(DesCbc, MatchesTheStandardVectorAndRoundTrips) {
  testing::TestRuntime runtime;
  const Bytes key = FromHex("0123456789abcdef");
  const Bytes iv = FromHex("1234567890abcdef");
  const Bytes cipher = DesCbcEncrypt(AsBytes("Now is the time for all "), key, iv);
  ASSERT_EQ(cipher.size(), 32u);  // a whole block of fill after 24 bytes
  // The known vector covers the 24 bytes of text alone, so the block of fill is left out of the
  // comparison.
  EXPECT_EQ(ToHex(Bytes(cipher.begin(), cipher.begin() + 24), HexCase::Lower),
            "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
  EXPECT_EQ(AsText(DesCbcDecrypt(cipher, key, iv)), "Now is the time for all ");
  const std::string text = "配置 {\"a\":1}";
  EXPECT_EQ(AsText(DesCbcDecrypt(DesCbcEncrypt(AsBytes(text), key, iv), key, iv)), text);
  // DES lives in the runtime's own library context; the process-wide one never gains it.
  EVP_CIPHER* fromDefault = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
  // A null result means the default context has no DES; freeing null below does nothing.
  EXPECT_EQ(fromDefault, nullptr);
  EVP_CIPHER_free(fromDefault);
}

TEST(DesCbc, RefusesBadKeysAndBadCiphertext) {
  testing::TestRuntime runtime;
  const ByteView keyText = AsBytes("k3y-t3xt");
  const Bytes key(keyText.begin(), keyText.end());
  const Bytes iv(8, 0x11);
  const Bytes cipher = DesCbcEncrypt(AsBytes("sixteen bytes!!!"), key, iv);
  // A key or an IV of the wrong length, here 7 and 9 bytes instead of 8, counts as BadKey in both
  // cases.
  EXPECT_EQ(KindOf([&] { DesCbcEncrypt(AsBytes("x"), Bytes(7, 1), iv); }), CryptoErrorKind::BadKey);
  EXPECT_EQ(KindOf([&] { DesCbcEncrypt(AsBytes("x"), key, Bytes(9, 1)); }),
            CryptoErrorKind::BadKey);
  // The 16 bytes of text became 24 with fill; dropping one leaves 23, which is not a whole number
  // of 8-byte blocks.
  EXPECT_EQ(KindOf([&] { DesCbcDecrypt(Bytes(cipher.begin(), cipher.end() - 1), key, iv); }),
            CryptoErrorKind::BadData);
  // The length is right this time, so the refusal comes from the fill found after decryption.
  EXPECT_EQ(KindOf([&] { DesCbcDecrypt(Bytes(16, 0), key, iv); }), CryptoErrorKind::BadData);
  // Weak and semi-weak keys, with and without their parity bits.
  for (const char* weak :
       {"0101010101010101", "0000000000000000", "FEFEFEFEFEFEFEFE", "1F1F1F1F0E0E0E0E",
        "E0E0E0E0F1F1F1F1", "01FE01FE01FE01FE", "E0FEE0FEF1FEF1FE", "FEE0FEE0FEF1FEF1"}) {
    // DES ignores the lowest bit of each key byte, so keys that differ only there are the same key
    // and must be judged alike.
    EXPECT_TRUE(IsWeakDesKey(FromHex(weak))) << weak;
    EXPECT_EQ(KindOf([&] { DesCbcEncrypt(AsBytes("x"), FromHex(weak), iv); }),
              CryptoErrorKind::BadKey);
  }
  EXPECT_FALSE(IsWeakDesKey(FromHex("0123456789abcdef")));
}

TEST(AesEcb, MatchesTheStandardVectorsForEachKeySize) {
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  struct Case {
    const char* key;
    const char* first;
  };
  for (const auto& c :
       {Case{"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        Case{"000102030405060708090a0b0c0d0e0f1011121314151617",
             "dda97ca4864cdfe06eaf70a0ec0d7191"},
        Case{"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
             "8ea2b7ca516745bfeafc49904b496089"}}) {
    const Bytes key = FromHex(c.key);
    const Bytes cipher = AesEcbEncrypt(plain, key);
    // One 16-byte block of text plus a whole block of fill; the vector covers the first of the
    // two.
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(ToHex(Bytes(cipher.begin(), cipher.begin() + 16), HexCase::Lower), c.first);
    EXPECT_EQ(AesEcbDecrypt(cipher, key), plain);
  }
  EXPECT_EQ(KindOf([] { AesEcbEncrypt(AsBytes("x"), Bytes(15, 1)); }), CryptoErrorKind::BadKey);
  // The key is valid here, so it is the 17 bytes, one more than a block, that are refused.
  EXPECT_EQ(KindOf([] { AesEcbDecrypt(Bytes(17, 1), Bytes(16, 1)); }), CryptoErrorKind::BadData);
}

}  // namespace
}  // namespace qm::crypto
