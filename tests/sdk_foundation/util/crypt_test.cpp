/*
 * Checks the DES, XOR and AES text ciphers, the digests and the string hash, against fixed
 * literals where the exact output matters and by round trip elsewhere. The fixture installs its
 * settings into a fresh runtime before the test body runs, and the same runtime collects the log
 * lines that the Base64 test looks up. The helpers report bad input in different ways, by
 * exception, by empty text or by null with a logged error, and the tests hold them to those
 * differences.
 */
#include <gtest/gtest.h>

#include "platform/crypto/cipher.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/encoding.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/util/crypt_util.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "sdk_foundation/util/md5.h"
#include "sdk_foundation/util/string_hash.h"
#include "sdk_foundation/util/xor_crypt.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Util {
namespace {

using Utils::StringHash;
using Utils::CommonUtils::MD5;

class CryptTest : public ::testing::Test {
 protected:
  CryptTest() {
    qm::Settings settings;
    // Eight characters, the size of one DES block.
    settings.cipherIv = "12345678";
    qm::Settings::Install(runtime_.Get(), settings);
  }
  qm::testing::TestRuntime runtime_;
};

TEST_F(CryptTest, DesMatchesTheFieldFormatAndCutsKeysToEightUnits) {
  // A file enciphered by the shipped app: "{}" under the project key's default.
  EXPECT_EQ(EncryptHandler::Encrypt(std::string("{}"), "lumen_vaultbox"), "XjRSS04xuU4=");
  // The first eight units of the longer key are exactly this one, so both decipher the same text.
  EXPECT_EQ(EncryptHandler::Decrypt(std::string("XjRSS04xuU4="), "lumen_va"), "{}");
  // Blanks and line breaks inside the Base64 text are skipped, not refused.
  EXPECT_EQ(EncryptHandler::Decrypt(std::string(" XjRS\nS04xuU4= "), "lumen_vaultbox"), "{}");

  // Short keys are filled with zero bytes; characters above 127 count as "?".
  EXPECT_EQ(EncryptHandler::PrepareKey("abc"), (qm::crypto::Bytes{'a', 'b', 'c', 0, 0, 0, 0, 0}));
  // Each character becomes one "?", not one per UTF-8 byte, so the eight units end at "e" and "fg"
  // is dropped.
  EXPECT_EQ(EncryptHandler::PrepareKey("ké密abcdefg"),
            (qm::crypto::Bytes{'k', '?', '?', 'a', 'b', 'c', 'd', 'e'}));

  // Null differs from empty: empty text enciphers to one block of fill.
  EXPECT_EQ(EncryptHandler::Encrypt(std::nullopt, "key12345"), "");
  EXPECT_EQ(EncryptHandler::Decrypt(std::nullopt, "key12345"), "");
  const auto empty = EncryptHandler::Encrypt(std::string(), "key12345");
  // One 8-byte block makes 12 Base64 characters, padding included.
  EXPECT_EQ(empty.size(), 12u);
  EXPECT_EQ(EncryptHandler::Decrypt(empty, "key12345"), "");

  const std::string text = "{\"名字\": \"值\"}";
  EXPECT_EQ(EncryptHandler::Decrypt(EncryptHandler::Encrypt(text, "k3y"), "k3y"), text);
}

TEST_F(CryptTest, EveryDecipherFailureIsOneError) {
  const auto cipher = EncryptHandler::Encrypt(std::string("{\"a\":1}"), "right-key");
  // "AAAA" is valid Base64 but holds 3 bytes, less than a block. The 7-byte JSON fills one block,
  // 12 characters, and cutting 4 leaves 6 bytes, again no whole block.
  for (const std::string& bad : {std::string("not base64!"), std::string("AAAA"), std::string(""),
                                 cipher.substr(0, cipher.size() - 4)}) {
    try {
      EncryptHandler::Decrypt(bad, "right-key");
      // Reached only when nothing was thrown; an exception of another type passes the catch below
      // and fails the test as well.
      ADD_FAILURE() << bad;
    } catch (const DecryptError& error) {
      EXPECT_STREQ(error.what(), "密钥错误,数据包解密失败.");
    }
  }
  // A weak key (all zero bytes from an empty key text) is refused on both sides.
  EXPECT_THROW(EncryptHandler::Encrypt(std::string("x"), ""), qm::crypto::CryptoError);
  EXPECT_THROW(EncryptHandler::Decrypt(cipher, ""), DecryptError);
}

TEST_F(CryptTest, XorScramblesWithThePositionTerm) {
  // Byte i ^ key ^ (i % 15) * (i % 5): positions 0..4 add 0, 1, 4, 9, 16.
  EXPECT_EQ(XorCrypt::Encrypt("AAAAA", "\x01"), "@ADIP");
  const std::string text = "hello, world";
  const auto scrambled = XorCrypt::Encrypt(text, "KEY");
  EXPECT_NE(scrambled, text);
  // The same XOR undoes itself. Text and key are ASCII, so the scrambled bytes stay below 128 and
  // none is lost to replacement on the way.
  EXPECT_EQ(XorCrypt::Decrypt(scrambled, "KEY"), text);
  EXPECT_EQ(XorCrypt::Encrypt("", ""), "");
  EXPECT_THROW(XorCrypt::Encrypt("a", ""), qm::ArgumentError);
  // Bytes that leave UTF-8 come back as U+FFFD.
  EXPECT_EQ(XorCrypt::Encrypt("\x7F", "\xC3\xBF"), "\xEF\xBF\xBD");
}

TEST_F(CryptTest, Base64UrlAesAndDecodeBase64) {
  // "-" and "_" become "+" and "/", and the 6 characters are filled with "=" to 8, the next
  // multiple of four.
  EXPECT_EQ(CryptUtil::ConvertBase64URL2Base64("ab-_cd"), "ab+/cd==");
  EXPECT_EQ(CryptUtil::ConvertBase64URL2Base64(""), "");

  // Sixteen bytes, an AES-128 key; the 5-byte key further down fits no AES key size and throws.
  const std::string key = "0123456789abcdef";
  const auto cipher =
      qm::crypto::AesEcbEncrypt(qm::crypto::AsBytes("page message"), qm::crypto::AsBytes(key));
  EXPECT_EQ(CryptUtil::DecryptAES(qm::crypto::ToBase64(cipher), key), "page message");
  const auto url = qm::crypto::ToBase64(cipher, qm::crypto::Base64Alphabet::Url);
  EXPECT_EQ(CryptUtil::DecryptAESBase64URL(url, key), "page message");
  EXPECT_THROW(CryptUtil::DecryptAES(qm::crypto::ToBase64(cipher), "short"),
               qm::crypto::CryptoError);

  EXPECT_EQ(CryptUtil::DecodeBase64("5L2g5aW9"), "你好");
  // Unlike the AES helpers, this one does not throw: it returns null and logs which of the two
  // checks failed.
  EXPECT_EQ(CryptUtil::DecodeBase64(""), std::nullopt);
  EXPECT_TRUE(runtime_.Logged("Error: 输入字符串为空或null。"));
  EXPECT_EQ(CryptUtil::DecodeBase64("@@@"), std::nullopt);
  EXPECT_TRUE(runtime_.Logged("Error: 输入的字符串不是有效的Base64格式。"));
}

TEST_F(CryptTest, DigestsKeepTheirCase) {
  // MD5 comes out in lower case and SHA-256 in upper case; a comparison of the texts depends on
  // it.
  EXPECT_EQ(CryptUtil::GetMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(CryptUtil::GetSHA256("abc"),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  // The number counts digest rounds. With 0 the text's own byte, 0x41, is written in hex and
  // filled with zeros on the left to 32 digits.
  EXPECT_EQ(MD5::GetHashFromString("A", 0), std::string(30, '0') + "41");
  EXPECT_EQ(MD5::GetHashFromString("abc", 1), CryptUtil::GetMD5("abc"));
  // The second round digests the 16 raw bytes of the first, not its hex text.
  EXPECT_EQ(MD5::GetHashFromString("abc", 2),
            CryptUtil::GetMD5(qm::crypto::AsText(qm::crypto::FromHex(CryptUtil::GetMD5("abc")))));
  // The last argument is how many characters to cut from the end: 24 less 2 drops the "==" here,
  // and 25 is more than there are.
  const auto base64 = MD5::GetBase64HashFromString("abc", 1, 2);
  EXPECT_EQ(base64, "kAFQmDzST7DWlj99KOF/cg");
  EXPECT_THROW(MD5::GetBase64HashFromString("abc", 1, 25), qm::ArgumentError);
  EXPECT_EQ(MD5::GetHashFromFile("/data/data/none/files/missing", 1), "");

  // The signature digests the entries in insertion order, then the key's digest.
  OrderedMap<std::string> parameters;
  parameters.Set("b", "2");
  parameters.Set("a", "1");
  parameters.Set("c", "");
  // An entry with an empty value still adds "c=&", and the key's digest follows the last "&"
  // without a name.
  EXPECT_EQ(CryptUtil::GetSignDefault(parameters, "secret"),
            CryptUtil::GetMD5("b=2&a=1&c=&" + CryptUtil::GetMD5("secret")));
}

TEST(StringHashTest, PairsAnMsbFirstTableWithALowByteUpdate) {
  constexpr auto table = StringHash::InitCRCTable();
  // The entry for 1 is the CRC-32 polynomial itself, as in any table built from the most
  // significant bit.
  EXPECT_EQ(table[1], 0x04C11DB7u);
  EXPECT_EQ(table[255], 0xB1F740B4u);
  // The mixed table and update give a value other than the standard CRC-32 of "abc", 0x352441C2,
  // so a library CRC cannot replace this hash.
  EXPECT_EQ(StringHash::Hash("abc"), 0xF5D3E796u);
  EXPECT_EQ(StringHash::Hash(""), 0u);
  const std::uint8_t bytes[] = {'a', 'b', 'c'};
  EXPECT_EQ(StringHash::Hash(bytes), 0xF5D3E796u);
  // Only the low byte of each UTF-16 unit counts: U+0161 hashes as "a" (0x61).
  EXPECT_EQ(StringHash::Hash("\xC5\xA1"), StringHash::Hash("a"));
}

}  // namespace
}  // namespace ZaraDuz::Util
