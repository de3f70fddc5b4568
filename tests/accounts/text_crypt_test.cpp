/*
 * Checks the account code's text ciphers, DES, RSA and XOR, mostly by sealing a text and opening
 * it again, and the resource helper's lookup of templates by path and type. The DES test also
 * seals raw bytes with the platform's own primitive, to feed the decryptor input that its text
 * interface would not produce. The fixture installs a logger, through which the log line of a
 * failed decryption can be looked up in the engine runtime.
 */
#include "accounts/text_crypt.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "accounts/resources_helper.h"
#include "platform/crypto/cipher.h"
#include "platform/crypto/encoding.h"
#include "platform/engine/templates.h"
#include "service_core/core/concrete_log.h"
#include "service_core/core/log_helper.h"
#include "support/engine_fixture.h"

namespace Quillmarsh::Services::Accounts::Utils {
namespace {

// A fresh key pair in its XML form, made for the test.
std::pair<std::string, std::string> XmlKeys() {
  EVP_PKEY* key = EVP_RSA_gen(1024);
  // `number` starts null so that OpenSSL allocates it, which leaves the freeing to us. The bytes
  // are big-endian without leading zeros: the usual exponent 65537 becomes 01 00 01, which is
  // "AQAB" in base64.
  auto field = [key](const char* name) {
    BIGNUM* number = nullptr;
    EVP_PKEY_get_bn_param(key, name, &number);
    qm::crypto::Bytes bytes(BN_num_bytes(number));
    BN_bn2bin(number, bytes.data());
    BN_free(number);
    return qm::crypto::ToBase64(bytes);
  };
  const auto pub = "<Modulus>" + field(OSSL_PKEY_PARAM_RSA_N) + "</Modulus><Exponent>" +
                   field(OSSL_PKEY_PARAM_RSA_E) + "</Exponent>";
  // The pairing matters: InverseQ is the inverse of Q modulo P, so swapping the two factors alone
  // would make the key inconsistent.
  const auto priv = pub + "<P>" + field(OSSL_PKEY_PARAM_RSA_FACTOR1) + "</P><Q>" +
                    field(OSSL_PKEY_PARAM_RSA_FACTOR2) + "</Q><DP>" +
                    field(OSSL_PKEY_PARAM_RSA_EXPONENT1) + "</DP><DQ>" +
                    field(OSSL_PKEY_PARAM_RSA_EXPONENT2) + "</DQ><InverseQ>" +
                    field(OSSL_PKEY_PARAM_RSA_COEFFICIENT1) + "</InverseQ><D>" +
                    field(OSSL_PKEY_PARAM_RSA_D) + "</D>";
  // `field` holds this pointer and must not be called from here on; the strings already built are
  // copies.
  EVP_PKEY_free(key);
  return {"<RSAKeyValue>" + pub + "</RSAKeyValue>", "<RSAKeyValue>" + priv + "</RSAKeyValue>"};
}

class TextCryptTest : public ::testing::Test {
 protected:
  TextCryptTest() {
    Core::Libs::LogHelper::Instance().Init(std::make_shared<Core::Libs::ConcreteLog>(), false);
    Core::Libs::LogHelper::SetIsShowLog(true);
  }
  qm::testing::EngineRuntime runtime;
};

TEST_F(TextCryptTest, DesUsesTheFirstEightCharactersAndRefusesWhatDoesNotDecrypt) {
  DESCrypt des;
  const std::string text = "芦苇 reed";
  const auto sealed = des.Encrypt(text, "abcdefghXYZ", "12345678");
  EXPECT_EQ(des.Decrypt(sealed, "abcdefgh", "12345678"), text);
  // A short key or IV is filled up with zero bytes to eight. The explicit length 8 keeps those
  // zeros, as a string built from the bare literal would stop at the first one.
  EXPECT_EQ(des.Encrypt(text, "abcde", "1234"),
            des.Encrypt(text, std::string("abcde\0\0\0", 8), std::string("1234\0\0\0\0", 8)));
  EXPECT_EQ(des.Encrypt(std::nullopt, "k", "i"), "");
  // Caught by hand because the message is checked too; the log receives its own line.
  try {
    des.Decrypt("not base64!", "abcdefgh", "12345678");
    ADD_FAILURE() << "decrypted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "密钥错误,数据包解密失败.");
  }
  EXPECT_TRUE(runtime.Logged("Decrypt err "));
  EXPECT_ANY_THROW(des.Encrypt(text, std::string(8, '\x01'), "12345678"));  // a weak key

  // A byte-order mark names the plain text's encoding; the mark itself is not text.
  const qm::crypto::Bytes key{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  const qm::crypto::Bytes iv{'1', '2', '3', '4', '5', '6', '7', '8'};
  const auto sealedAs = [&](const qm::crypto::Bytes& plain) {
    return qm::crypto::ToBase64(qm::crypto::DesCbcEncrypt(plain, key, iv));
  };
  // Little-endian: A6 82 reads as U+82A6, which is 芦. The next line has the same text with each
  // pair of bytes swapped.
  EXPECT_EQ(des.Decrypt(sealedAs({0xFF, 0xFE, 0xA6, 0x82, 'r', 0}), "abcdefgh", "12345678"), "芦r");
  EXPECT_EQ(des.Decrypt(sealedAs({0xFE, 0xFF, 0x82, 0xA6, 0, 'r'}), "abcdefgh", "12345678"), "芦r");
  EXPECT_EQ(des.Decrypt(sealedAs({0xEF, 0xBB, 0xBF, 'r'}), "abcdefgh", "12345678"), "r");
}

TEST_F(TextCryptTest, RsaRoundTripsThroughXmlKeys) {
  RSACrypt rsa;
  const auto [pub, priv] = XmlKeys();
  const auto sealed = rsa.Encrypt("marsh", pub, "");
  EXPECT_EQ(rsa.Decrypt(sealed, priv, ""), "marsh");
  EXPECT_ANY_THROW(rsa.Encrypt("x", "<nope/>", ""));
}

TEST_F(TextCryptTest, XorIsItsOwnInverseAndKeepsNonAsciiBytes) {
  XORCrypt x;
  // The third argument differs between the two calls, yet the text comes back, so it takes no part
  // in the result.
  EXPECT_EQ(x.Decrypt(x.Encrypt("hello marsh", "key", ""), "key", "other"), "hello marsh");
  EXPECT_EQ(x.Decrypt(x.Encrypt("芦苇荡", "钥匙", ""), "钥匙", ""), "芦苇荡");
  EXPECT_THROW(x.Encrypt("a", "", ""), qm::ArgumentError);
}

TEST_F(TextCryptTest, ResourcesLoadTemplatesOnlyAsWhatTheyAre) {
  // Must run before `Inject`: without a loader the helper throws, whereas afterwards a wrong type
  // or an unknown path gives null.
  EXPECT_THROW(ResourcesHelper::Instance().Load<qm::engine::GameObject>("AccountSdkPrefabs/x"),
               qm::MissingObjectError);
  ResourcesHelper::Instance().Inject(std::make_shared<ConcreteResources>());
  auto& templates = qm::engine::Templates::Current();
  templates.Add("AccountSdkPrefabs/temp_message", templates.CreateRoot("temp_message"));
  EXPECT_NE(
      ResourcesHelper::Instance().Load<qm::engine::GameObject>("AccountSdkPrefabs/temp_message"),
      nullptr);
  EXPECT_EQ(ResourcesHelper::Instance().Load<std::string>("AccountSdkPrefabs/temp_message"),
            nullptr);
  EXPECT_EQ(ResourcesHelper::Instance().Load<qm::engine::GameObject>("AccountSdkPrefabs/none"),
            nullptr);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Utils
