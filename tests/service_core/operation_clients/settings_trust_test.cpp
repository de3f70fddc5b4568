// The gateway reached the way the app reaches it: settings alone, through the shared client of
// the transport with the strict company check, no CA file and no store change.

#include "gateway_fixture.h"
#include "platform/http/http_environment.h"
#include "platform/http/http_errors.h"
#include "platform/settings/settings.h"
#include "sandbox/java/fake_java_bridge.h"
#include "service_core/clients/configurator_client.h"
#include "service_core/transport/rpc_client.h"

namespace Quillmarsh::Services::Clients {
namespace {

using RPC::RPCClient;

class SettingsTrustTest : public GatewayTest {
 protected:
  std::shared_ptr<qm::http::HttpClient> AppClient(qm::Settings settings) {
    qm::Settings::Install(runtime.Get(), settings);
    runtime.Get().Set<qm::java::JavaBridge>(std::make_unique<qm::sandbox::FakeJavaBridge>());
    // What the composition root does with the settings.
    auto& environment = runtime.Get().Get<qm::http::HttpEnvironment>();
    environment.SetAddressMap(settings.addressMap);
    RPCClient::InstallGlobalStrictQuillmarshCertificateValidation();
    return RPCClient::Builder()
        .WithServerOverride(gateway->Host())
        .WithHttpsTransport()
        .WithCertificateValidationPolicy(
            RPCClient::CertificateValidationPolicy::ValidateQuillmarshHosts)
        .Build()
        ->AsHttpClient();
  }
};

TEST_F(SettingsTrustTest, ThePinnedCaAloneLetsTheCompanyHostThrough) {
  qm::Settings settings;
  gateway->FillSettings(settings);
  settings.caFile.clear();  // the pin replaces the trust store for company hosts
  auto client = std::make_shared<Configurator::V1::ConfiguratorClient>("", AppClient(settings));
  auto task = client->ConfigurationsGetAsync();
  if (const auto failure = FailureOf(task)) {
    const auto api = ApiFailureOf(task);
    FAIL() << qm::DescribeException(
        qm::http::InnermostOf(api && api->Inner() ? api->Inner() : failure));
  }
  EXPECT_EQ(task.Get().Configurations, "{}");
  EXPECT_EQ(gateway->Requests().at(0).Header("Host"), "gw.corp.test");
}

TEST_F(SettingsTrustTest, WithoutThePinTheGatewayIsRefused) {
  qm::Settings settings;
  gateway->FillSettings(settings);
  settings.trustedRootCertHashes.clear();
  auto client = std::make_shared<Configurator::V1::ConfiguratorClient>("", AppClient(settings));
  const auto failure = ApiFailureOf(client->ConfigurationsGetAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Result().Error, 32);
  EXPECT_TRUE(gateway->Requests().empty());
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients
