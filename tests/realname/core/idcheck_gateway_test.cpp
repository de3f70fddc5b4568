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

}  // namespace
