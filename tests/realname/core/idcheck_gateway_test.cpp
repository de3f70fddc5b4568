#include "realname/core/idcheck_gateway.h"

#include <gtest/gtest.h>

#include "platform/settings/settings.h"
#include "support/test_runtime.h"

namespace {

using Quillmarsh::RealName::Utils::IdcheckGateway;
using Quillmarsh::RealName::Utils::IdcheckRegion;

TEST(IdcheckGatewayTest, TheTierOfTheWholeUrlPicksTheRegionsGatewayAndAnUrlWins) {
  qm::testing::TestRuntime runtime;
  qm::Settings settings;
  settings.chinaExternalGatewayUrl = "https://idcheck-cn.example.com";
  settings.vietnamExternalGatewayUrl = "https://idcheck-vn.example.com";
  settings.internalGatewayUrl = "https://idcheck.example.corp";
  settings.testGatewayUrl = "https://idcheck.example.tech";
  qm::Settings::Install(runtime.Get(), settings);
  const auto china = IdcheckRegion::China;
  const auto vietnam = IdcheckRegion::Vietnam;
  const struct {
    const char* from;
    IdcheckRegion region;
    const char* to;
  } cases[] = {
      {"https://gw.example.com", china, "https://idcheck-cn.example.com"},
      {"https://idcheck-cn.example.com", vietnam, "https://idcheck-vn.example.com"},
      {"https://gw.example.corp", china, "https://idcheck.example.corp"},
      {"https://gw.example.corp", vietnam, "https://idcheck.example.corp"},
      {"https://gw.example.tech", vietnam, "https://idcheck.example.tech"},
      {"https://gw.example.com/", china, "https://gw.example.com/"},
      {"https://gw.example.com/api", vietnam, "https://gw.example.com/api"},
      {"https://127.0.0.1:8443", china, "https://127.0.0.1:8443"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IdcheckGateway::Choose(c.from, c.region, std::nullopt), c.to) << c.from;
    EXPECT_EQ(IdcheckGateway::Choose(c.from, c.region, ""), c.to) << c.from;
    EXPECT_EQ(IdcheckGateway::Choose(c.from, c.region, "https://mine"), "https://mine");
  }
}

// A gateway setting with a trailing "/" is taken without it, so the next switch still reads the
// tier: a second region moves the client on instead of leaving it on the first one.
TEST(IdcheckGatewayTest, AGatewaySettingWithATrailingSlashDoesNotPinTheFirstRegion) {
  qm::testing::TestRuntime runtime;
  const auto settings = qm::Settings::FromJson(R"({
    "chinaExternalGatewayUrl": "https://idcheck-cn.example.com/",
    "vietnamExternalGatewayUrl": "https://idcheck-vn.example.com//",
    "internalGatewayUrl": "https://idcheck.example.corp/",
    "testGatewayUrl": "https://idcheck.example.tech"})");
  qm::Settings::Install(runtime.Get(), settings);
  std::string url = "https://gw.example.com";
  const std::pair<IdcheckRegion, const char*> steps[] = {
      {IdcheckRegion::China, "https://idcheck-cn.example.com"},
      {IdcheckRegion::Vietnam, "https://idcheck-vn.example.com"},
      {IdcheckRegion::Vietnam, "https://idcheck-vn.example.com"},
      {IdcheckRegion::China, "https://idcheck-cn.example.com"},
  };
  for (const auto& [region, to] : steps) {
    url = IdcheckGateway::Choose(url, region, std::nullopt);
    EXPECT_EQ(url, to);
  }
  EXPECT_EQ(IdcheckGateway::Choose("https://gw.example.corp", IdcheckRegion::China, std::nullopt),
            "https://idcheck.example.corp");
}

// Settings and the switch agree: a gateway address that is not "https://" and a lower-case host
// of its tier is refused when the settings are read, not found out at the second region.
TEST(IdcheckGatewayTest, SettingsRefuseAGatewayAddressThatDoesNotEndWithItsHost) {
  const std::pair<const char*, const char*> refused[] = {
      {"chinaExternalGatewayUrl", "https://idcheck-cn.example.com/api"},
      {"vietnamExternalGatewayUrl", "https://idcheck-vn.example.com:8443"},
      {"internalGatewayUrl", "https://idcheck.example.com"},
      {"testGatewayUrl", "https://idcheck.example.tech/v1/"},
      // A path, a query or user information can end with the suffix too.
      {"chinaExternalGatewayUrl", "https://idcheck.example.tech/cn.com"},
      {"vietnamExternalGatewayUrl", "https://idcheck.example.tech?.com"},
      {"chinaExternalGatewayUrl", "https://idcheck.example.tech#.com"},
      {"internalGatewayUrl", "https://user@idcheck.example.corp"},
      // Capitals would not match the switch's suffix, which pins the first region.
      {"chinaExternalGatewayUrl", "https://IDCHECK-CN.EXAMPLE.COM"},
      {"testGatewayUrl", "https://idcheck.example.Tech/"},
      {"chinaExternalGatewayUrl", "HTTPS://idcheck-cn.example.com"},
      {"chinaExternalGatewayUrl", "idcheck-cn.example.com"},
      {"chinaExternalGatewayUrl", "http://idcheck-cn.example.com"},
      {"chinaExternalGatewayUrl", "https://.com"},
      {"chinaExternalGatewayUrl", " https://idcheck-cn.example.com"},
  };
  for (const auto& [key, value] : refused) {
    const std::string json = std::string("{\"") + key + "\": \"" + value + "\"}";
    try {
      qm::Settings::FromJson(json, "settings.json");
      ADD_FAILURE() << json;
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(key), std::string::npos) << error.what();
    }
  }
  EXPECT_NO_THROW(qm::Settings::FromJson(R"({"testGatewayUrl": ""})"));
  EXPECT_NO_THROW(qm::Settings::FromJson(
      R"({"chinaExternalGatewayUrl": "https://idcheck-cn-2.example.com///"})"));
}

}  // namespace
