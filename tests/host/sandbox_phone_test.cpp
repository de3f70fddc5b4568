/*
 * Builds a sandbox phone from a settings file in a temporary folder and checks the settings and
 * the gateway that result. A file without a release URL brings up a local gateway, a file with one
 * does not, and an unknown key makes the constructor throw.
 */
#include "host/sandbox_phone.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sandbox/gateway/gateway.h"
#include "support/test_runtime.h"

namespace qm::host {
namespace {

// What the host's `--settings` option does to the sandbox's settings.
class SandboxPhoneTest : public ::testing::Test {
 protected:
  HostOptions WithSettings(const std::string& json) {
    const auto file = folder_ / "settings.json";
    // The stream is a temporary: the file is flushed and closed at the end of this statement,
    // before a phone reads it.
    std::ofstream(file) << json;
    HostOptions options;
    options.settings = file;
    return options;
  }

  testing::TempFolder folder_;
};

TEST_F(SandboxPhoneTest, WithoutAReleaseUrlTheLocalGatewayIsReachedByItsPinsAndAddress) {
  const auto options = WithSettings(R"({"versionName": "2.0.1"})");
  SandboxPhone phone(options, folder_ / "phone");
  ASSERT_NE(phone.LocalGateway(), nullptr);
  const auto& settings = phone.AppSettings();
  EXPECT_EQ(settings.releaseUrl, phone.LocalGateway()->BaseUrl());
  // Only the last hash is compared, so others may stand before the gateway's own.
  EXPECT_EQ(settings.trustedRootCertHashes.back(), phone.LocalGateway()->CaSha1());
  EXPECT_EQ(settings.addressMap.count("gw.corp.test:443"), 1u);
  EXPECT_EQ(settings.versionName, "2.0.1");  // the file's keys win
  // These four are not in the file. Only their lengths are checked, so their values may change but
  // their sizes may not.
  EXPECT_EQ(settings.configKey.size(), 6u);
  EXPECT_EQ(settings.cipherIv.size(), 8u);
  EXPECT_EQ(settings.messageKey.size(), 16u);
  EXPECT_EQ(settings.orderCacheKey.size(), 8u);
  EXPECT_EQ(phone.PackageDownloads(), 0u);
}

TEST_F(SandboxPhoneTest, AReleaseUrlInTheFileStartsNoGateway) {
  const auto options = WithSettings(R"({"releaseUrl": "https://gw.example.test/api"})");
  SandboxPhone phone(options, folder_ / "phone");
  EXPECT_EQ(phone.LocalGateway(), nullptr);
  EXPECT_EQ(phone.AppSettings().releaseUrl, "https://gw.example.test/api");
  EXPECT_TRUE(phone.AppSettings().addressMap.empty());
  EXPECT_FALSE(phone.PackageDownloads());
}

TEST_F(SandboxPhoneTest, AKeyTheSettingsDoNotKnowIsRefusedWithTheFileNamed) {
  // The key ends in a capital i instead of a small L. Were it ignored, the phone would start the
  // local gateway as if no URL had been given.
  const auto options = WithSettings(R"({"releaseUrI": "https://gw.example.test"})");
  try {
    SandboxPhone phone(options, folder_ / "phone");
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("settings.json"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("releaseUrI"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace qm::host
