#include "consent/privacy_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "consent_fixture.h"

namespace Quillmarsh::Privacy::testing {
namespace {

// The second reader agrees with the configuration manager, falls back to "abo.bytes", and reads
// anything it cannot decipher as the switch being off.
TEST_F(ConsentTest, TheSecondReaderFindsThePrivacySwitch) {
  const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
  EXPECT_FALSE(GameConfigParse::GetPrivacySwitch());
  PutDistro(true);
  EXPECT_TRUE(GameConfigParse::GetPrivacySwitch());
  std::filesystem::rename(folder / "distroConfig.bytes", folder / "abo.bytes");
  EXPECT_TRUE(GameConfigParse::GetPrivacySwitch());
  std::ofstream(folder / "abo.bytes") << "not enciphered";
  EXPECT_FALSE(GameConfigParse::GetPrivacySwitch());
  PutDistro(false);
  EXPECT_FALSE(GameConfigParse::GetPrivacySwitch());
  EXPECT_EQ(GameConfigParse::GetDistroId(), "");
  EXPECT_EQ(PrivacyConfig::GetConfig(), std::nullopt);
}

}  // namespace
}  // namespace Quillmarsh::Privacy::testing
