// The sandbox gateway itself: reached through settings alone, overridable and inspectable.

#include "sandbox/gateway/gateway.h"

#include "gateway_fixture.h"
#include "platform/settings/settings.h"
#include "service_core/clients/time_client.h"

namespace Quillmarsh::Services::Clients {
namespace {

using ServerTime::V1::TimeClient;

class SandboxGatewayTest : public GatewayTest {};

TEST_F(SandboxGatewayTest, SettingsCarryTheCaThePinAndTheAddressMap) {
  qm::Settings settings;
  settings.trustedRootCertHashes = {"AA"};
  gateway->FillSettings(settings);
  EXPECT_EQ(settings.companyDomain, "corp.test");
  EXPECT_EQ(settings.trustedRootCertHashes, (std::vector<std::string>{"AA", gateway->CaSha1()}));
  EXPECT_EQ(settings.caFile, gateway->CaFile().string());
  EXPECT_EQ(settings.addressMap.at("gw.corp.test:443"),
            "127.0.0.1:" + std::to_string(gateway->Port()));
  gateway->FillSettings(settings);
  EXPECT_EQ(settings.trustedRootCertHashes.size(), 2u);
}

TEST_F(SandboxGatewayTest, TheChainIsPinnedAndTheNameChecked) {
  // Another CA's pin: the chain the gateway sends does not hold it.
  qm::http::HttpClientOptions options;
  options.addressMap = gateway->AddressMap();
  options.caFile = gateway->CaFile();
  options.pins = {std::string(40, 'A')};
  options.timeout = std::chrono::seconds(10);
  auto pinnedElsewhere =
      std::make_shared<TimeClient>(gateway->BaseUrl(), qm::http::HttpClient::Create(options));
  EXPECT_EQ(ApiFailureOf(pinnedElsewhere->UtcNowAsync())->Result().Error, 32);

  // A name the certificate does not carry, though it reaches the same port.
  options.pins = {gateway->CaSha1()};
  options.addressMap = {{"other.corp.test:443", "127.0.0.1:" + std::to_string(gateway->Port())}};
  auto wrongName = std::make_shared<TimeClient>("https://other.corp.test",
                                                qm::http::HttpClient::Create(options));
  EXPECT_EQ(ApiFailureOf(wrongName->UtcNowAsync())->Result().Error, 32);
  EXPECT_TRUE(gateway->Requests().empty());
}

TEST_F(SandboxGatewayTest, ATestOverridesARouteUntilCleared) {
  auto time = std::make_shared<TimeClient>("", http);
  gateway->Override("GET", "/Time/UtcNow", [](const GatewayRequest&) {
    GatewayReply reply = GatewayReply::Json(R"({"time":"42"})");
    reply.gzip = true;
    return reply;
  });
  EXPECT_EQ(time->UtcNowAsync().Get().Time, "42");
  gateway->ClearOverrides();
  EXPECT_NE(time->UtcNowAsync().Get().Time, "42");
}

TEST_F(SandboxGatewayTest, ADelayedAnswerWaitsAndStoppingEndsTheWait) {
  auto time = std::make_shared<TimeClient>("", http);
  gateway->Delay("/Time/UtcNow", std::chrono::hours(1));
  qm::CancellationSource cancel;
  auto task = time->UtcNowAsync(cancel.Token());
  ASSERT_TRUE(gateway->WaitForRequests(1));
  EXPECT_FALSE(task.IsDone());
  cancel.Cancel();
  EXPECT_EQ(ApiFailureOf(task)->Result().Error, 31);
  gateway->Stop();  // returns although the handler was still waiting
}

TEST_F(SandboxGatewayTest, UnknownPathsAreTheGatewaysOwn404) {
  const auto reply = http->GetAsync("/No/Such").Get();
  EXPECT_EQ(reply.statusCode, 404);
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients
