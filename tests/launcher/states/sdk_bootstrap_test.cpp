// The SDK bootstrap facade and the launcher's SDK handle, against the sandbox gateway.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "consent/privacy_view_manager.h"
#include "launcher/hotfix/hotfix_data.h"
#include "launcher/states/builtin_sdk_manager.h"
#include "launcher/states/morvel_sdk.h"
#include "launcher/states/quillmarsh_service.h"
#include "launcher_fixture.h"
#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/http/http_client.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "service_core/clients/agreement_client.h"
#include "support/tls_server.h"

namespace Builtin::testing {
namespace {

using Generated::QuillmarshSdkClient::QuillmarshService;
using qm::engine::SystemLanguage;

// Gives each test an installed phone and a running engine with an empty scene, but no facade. A
// test that needs one calls `Boot`, which leaves room to look at the state before the first
// bootstrap or to rewrite the distribution file first.
class SdkBootstrapTest : public LauncherTest {
 protected:
  void SetUp() override {
    InstallPhone();
    runtime().Engine().RegisterScene("boot", [](qm::engine::Scene&) {});
    runtime().Engine().Start("boot");
  }

  // `Await` runs with its default step of 0 ms here, which is enough for a configuration without
  // pay agents. A bootstrap that has to wait for a silent agent needs a step of its own, as in the
  // first test.
  std::shared_ptr<QuillmarshService> Boot(SystemLanguage language = SystemLanguage::English) {
    auto task = QuillmarshService::Bootstrap(gateway->BaseUrl(), language);
    Await(task);
    return task.Get();
  }
};

TEST_F(SdkBootstrapTest, TheFirstBootstrapStoresTheFacadeBeforeItWaitsAndLaterOnesYieldIt) {
  // A pay agent whose Java side never answers: the hub stays not ready.
  WriteDistribution(R"({"id": "g1", "distro": {"id": "d1", "buildConfig": {"payAgentConfigs": [
      {"universalType": "GooglePlay", "nuvraAgent": "AndroidPayAgent",
       "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}]}}})");
  // Before any bootstrap there is no facade to hand out, so the getter throws and logs instead of
  // returning null.
  EXPECT_THROW(QuillmarshService::GetSdk(), std::runtime_error);
  EXPECT_TRUE(runtime().Logged("Error: 先调用初始化"));

  auto first = QuillmarshService::Bootstrap(gateway->BaseUrl(), SystemLanguage::English);
  // Draining without moving the clock brings the bootstrap to its first wait and no further. The
  // facade must be available from that point on, although the task itself is still open.
  qm::testing::DrainMainThread();
  ASSERT_FALSE(first.IsDone());
  const auto facade = QuillmarshService::GetSdk();
  ASSERT_TRUE(facade);

  // Another URL and language change nothing: the one facade is handed out at once.
  auto second = QuillmarshService::Bootstrap("https://other.corp.test", SystemLanguage::Chinese);
  // Nothing was drained since the call, so a finished task here proves that the second bootstrap
  // did not wait for the hub, which is still not ready.
  ASSERT_TRUE(second.IsDone());
  EXPECT_EQ(second.Get(), facade);

  // The hub gets 30 looks, 500 ms apart; then start-up goes on without it.
  Await(first, std::chrono::milliseconds(100));
  EXPECT_EQ(first.Get(), facade);
  EXPECT_EQ(CountLogged("agentHub not ready"), 30);
  // Endpoint and language are those of the first call; the second call's URL and Chinese have left
  // no trace.
  EXPECT_EQ(facade->core->Endpoint(), gateway->BaseUrl());
  EXPECT_EQ(facade->core->Context()->GameLang(), "English");
}

TEST_F(SdkBootstrapTest, TheConfigurationMayComeFromATextResource) {
  // The resource is asked for as "Config/game", without the extension of the file. Its ids g7 and
  // d7 differ from the g1 and d1 of the streaming assets, so the checks below tell which of the
  // two sources was read.
  fs::create_directories(resources / "Config");
  std::ofstream(resources / "Config/game.json") << R"({"id": "g7", "distro": {"id": "d7"}})";
  auto task =
      QuillmarshService::Bootstrap(gateway->BaseUrl(), "Config/game", SystemLanguage::Chinese);
  Await(task);
  EXPECT_EQ(task.Get()->config->Id, "g7");
  EXPECT_EQ(task.Get()->core->Context()->DistroId(), "d7");
  EXPECT_EQ(task.Get()->core->Context()->GameLang(), "Chinese");
}

TEST_F(SdkBootstrapTest, TheSharedClientCarriesTheContextWithATenSecondTimeOut) {
  const auto facade = Boot();
  // Both sides must be the same object, not equal copies: a header added through the facade has to
  // show up in the requests of the core's client.
  EXPECT_EQ(facade->httpClient, facade->core->Client()->Client->AsHttpClient());
  EXPECT_EQ(facade->httpClient->Timeout(), std::chrono::seconds(10));

  // The bootstrap has already set this header from the language. Comparing the whole list of
  // values below shows that adding a name again replaces its value and does not append a second
  // one.
  facade->AddContext("x-game-lang", "Klingon");
  facade->AddContext("x-extra", "1");
  auto headers = facade->httpClient->DefaultHeaders();
  EXPECT_EQ(headers.GetAll("x-game-lang"), std::vector<std::string>{"Klingon"});
  EXPECT_EQ(headers.GetAll("x-extra"), std::vector<std::string>{"1"});

  // A request that starts while the header is replaced copies it once, old or new.
  std::atomic<bool> done{false};
  // Replaces the header 2000 times while the main thread keeps copying the header set. If removing
  // and adding were two visible steps, a copy could hold no value or two, and the loop below would
  // count it.
  std::thread replacing([&] {
    for (int i = 0; i < 2000; ++i)
      facade->AddContext("x-extra", std::to_string(i));
    done = true;
  });
  int incomplete = 0;
  while (!done.load()) {
    if (facade->httpClient->DefaultHeaders().GetAll("x-extra").size() != 1) ++incomplete;
  }
  replacing.join();
  EXPECT_EQ(incomplete, 0);
  // A value with a line break is refused, and the value held before is gone as well, so the header
  // is absent afterwards rather than stale.
  EXPECT_THROW(facade->AddContext("x-extra", "a\r\nInjected: 1"), qm::ArgumentError);
  EXPECT_FALSE(facade->httpClient->DefaultHeaders().Contains("x-extra"));

  // Returns the facade itself by reference, so calls can be chained. The switch also rewrites the
  // header and so overrides the "Klingon" set by hand above.
  EXPECT_EQ(&facade->SwitchCoreLanguage(SystemLanguage::Chinese), facade.get());
  EXPECT_EQ(facade->core->Context()->GameLang(), "Chinese");
  headers = facade->httpClient->DefaultHeaders();
  EXPECT_EQ(headers.GetAll("x-game-lang"), std::vector<std::string>{"Chinese"});
}

TEST_F(SdkBootstrapTest, TheBootstrapInstallsTheStrictCompanyCheckForEveryClient) {
  // A company host whose chain the CA file trusts but no pin names: the standard validation
  // accepts it, the strict company check refuses it.
  const auto otherCa = qm::testing::TestPki::MakeCa("Public CA");
  qm::testing::TestPki::LeafOptions leaf;
  leaf.names = {"cdn.corp.test"};
  qm::testing::TestServer::Options options;
  // The leaf comes first and its issuer after it, the order in which a TLS server presents its
  // chain.
  options.chain = {qm::testing::TestPki::MakeLeaf(otherCa, leaf), otherCa};
  qm::testing::TestServer server(options);
  server.Reply("GET", "/probe", 200, "ok");
  const auto caFile = runtime().Get().DeviceFolder() / "other-ca.pem";
  otherCa.WritePem(caFile);
  // Makes a new client with the same options on each call, so the bootstrap between the two calls
  // is the only difference. The options say nothing of a company check; it has to come from what
  // the bootstrap installed.
  const auto get = [&] {
    qm::http::HttpClientOptions clientOptions;
    clientOptions.caFile = caFile;
    // The name stays "cdn.corp.test" for the certificate check, while the connection goes to the
    // local server on the port it was given.
    clientOptions.addressMap = {
        {"cdn.corp.test:443", "127.0.0.1:" + std::to_string(server.Port())}};
    auto task =
        qm::http::HttpClient::Create(clientOptions)->GetAsync("https://cdn.corp.test/probe");
    qm::testing::PumpUntilDone(task);
    return task;
  };
  auto before = get();
  ASSERT_TRUE(before.IsDone());
  EXPECT_EQ(before.Get().statusCode, 200);

  Boot();
  auto after = get();
  ASSERT_TRUE(after.IsDone());
  // The failed request still completes its task; the error comes out when the result is taken.
  EXPECT_THROW(after.Get(), std::exception);
}

TEST(SdkConvertersTest, TheEssentialConvertersWriteLongsAsTextAndReadMapsWithNumericKeys) {
  qm::json::Options options;
  QuillmarshService::AddEssentialConverters<std::map<std::int32_t, std::string>>(options);
  // The number is 2^53 + 1, the first whole number a double cannot hold. Written as text it keeps
  // its last digit even for readers that parse numbers as doubles.
  EXPECT_EQ(qm::json::Write(std::int64_t{9007199254740993}, options), R"("9007199254740993")");
  const auto map = qm::json::Read<std::map<std::int32_t, std::string>>(R"({"7": "a"})", options);
  EXPECT_EQ(map.at(7), "a");
}

TEST_F(SdkBootstrapTest, TheRemoteConfigurationIsReadAsTheAskedTypeOrIsNone) {
  using Map = std::map<std::string, Common::HotfixData>;
  Common::MorvelSdk sdk(Boot());
  struct Case {
    std::string what;
    int status;
    std::string configurations;  // the document
    // No value means that the fetch yields none, while 0 means a map that was read and is empty.
    // The two must stay apart: "{}" is a valid answer and "null" is not.
    std::optional<std::size_t> entries;
  };
  const std::vector<Case> cases = {
      {"an empty map", 200, "{}", 0},
      {"a package list", 200, R"({"Hotfix": {"configs": [{"type": "all", "versionCode": 124}]}})",
       1},
      {"null", 200, "null", std::nullopt},
      {"a shape of its own", 200, R"({"Hotfix": {"configs": 5}})", std::nullopt},
      {"a server error", 500, "{}", std::nullopt},
  };
  for (const auto& c : cases) {
    // Drops the override of the case before, which would otherwise answer in place of the document
    // set next.
    gateway->ClearOverrides();
    gateway->SetDocument("configurations", c.configurations);
    if (c.status != 200) Reply("/Configurator/Configurations", c.status, "{}");
    auto task = sdk.FetchServerDynamicConfig<Map>();
    Await(task);
    const auto map = task.Get();
    // Has to be an ASSERT: the lines below dereference both optionals and rely on them agreeing.
    ASSERT_EQ(map.has_value(), c.entries.has_value()) << c.what;
    if (!map) continue;
    EXPECT_EQ(map->size(), *c.entries) << c.what;
    if (*c.entries == 1) EXPECT_EQ(map->at("Hotfix").configs.at(0).versionCode, 124) << c.what;
  }
}

TEST_F(SdkBootstrapTest, ARefusedCertificateSaysWhyOnceForEachFetch) {
  using Map = std::map<std::string, Common::HotfixData>;
  Common::MorvelSdk sdk(Boot());
  // The gateway's certificate ends with 2099.
  runtime().Clock().SetUtc(std::chrono::sys_days{std::chrono::year{2100} / 6 / 1});
  // The count must equal the number of fetches after each round: 1 after the first, 2 after the
  // second. A line logged twice, or only for the first refusal, breaks this. The clock is moved
  // after `Boot`, so the bootstrap itself still sees a valid certificate.
  for (int fetch = 1; fetch <= 2; ++fetch) {
    auto task = sdk.FetchServerDynamicConfig<Map>();
    Await(task);
    EXPECT_FALSE(task.Get().has_value());
    EXPECT_EQ(CountLogged("was refused"), fetch);
    EXPECT_EQ(CountLogged("The certificate of gw.corp.test was refused: expired"), fetch);
  }
}

TEST_F(SdkBootstrapTest, TheAgreementIntegrationIsMadeOnceAndWithoutItConsentFails) {
  auto sdk = std::make_shared<Common::MorvelSdk>(Boot());
  // Without the integration the step ends with false and does not throw.
  auto noIntegration = sdk->AgreementSetup();
  Await(noIntegration);
  EXPECT_FALSE(noIntegration.Get());

  sdk->AddAgreementIntegration(gateway->BaseUrl());
  const auto first = Quillmarsh::Privacy::PrivacyViewManager::Instance().AgreementClient();
  ASSERT_TRUE(first);
  // The facade's table and the privacy view manager must share one client.
  EXPECT_EQ(sdk->sdk->integrations.at("Agreement"), first);
  EXPECT_EQ(Quillmarsh::Privacy::PrivacyViewManager::Instance().GetWebviewClient(),
            sdk->sdk->core->WebViewClient());

  // A second handle on the same facade finds the integration there.
  Common::MorvelSdk again(sdk->sdk);
  again.AddAgreementIntegration("https://elsewhere.corp.test");
  // The second URL is ignored: the entry under "Agreement" is kept, and the manager still holds
  // the first client.
  EXPECT_EQ(sdk->sdk->integrations.size(), 1u);
  EXPECT_EQ(Quillmarsh::Privacy::PrivacyViewManager::Instance().AgreementClient(), first);
}

TEST_F(SdkBootstrapTest, TheDistributionAnswersComeFromItsBuildConfiguration) {
  using Common::BuiltinSdkManager;
  using ZaraDuz::Config::ChannelType;
  WriteDistribution(R"({"id": "g1", "distro": {"id": "d1", "buildConfig": {
      "tags": ["ShowMainlandCompliance"], "appParams": {"isConsole": "TRUE", "empty": ""}}}})");
  // The marker shows whether the output was written. A parameter that is present but empty returns
  // true and clears it; a missing one returns false and leaves it alone.
  std::string value = "unchanged";
  EXPECT_TRUE(BuiltinSdkManager::TryGetParams("isConsole", value));
  EXPECT_EQ(value, "TRUE");
  EXPECT_TRUE(BuiltinSdkManager::TryGetParams("empty", value));
  EXPECT_EQ(value, "");
  value = "unchanged";
  EXPECT_FALSE(BuiltinSdkManager::TryGetParams("remoteDebug", value));
  EXPECT_EQ(value, "unchanged");
  EXPECT_TRUE(BuiltinSdkManager::HasTag(Common::ChannelTag::ShowMainlandCompliance));
  EXPECT_FALSE(BuiltinSdkManager::HasTag(Common::ChannelTag::HideMainlandCompliance));

  struct Case {
    ChannelType channel;
    bool iOS, googlePlay, mainland;
  };
  // The tag ShowMainlandCompliance is set for all of these channels, yet only PingXX is expected
  // to show the compliance parts, so the tag alone does not turn them on.
  const std::vector<Case> cases = {
      {ChannelType::IOS, true, false, false},    {ChannelType::GooglePlay, false, true, false},
      {ChannelType::PingXX, false, false, true}, {ChannelType::IOSVn, false, false, false},
      {ChannelType::None, false, false, false},
  };
  // Readers share the one configuration and may change it in place.
  auto& build = *ZaraDuz::Config::SdkConfigManager::gameConfig()->Distro->BuildConfig;
  for (const auto& c : cases) {
    // Works only because `build` is a reference into the shared configuration; a copy would leave
    // the answers unchanged.
    build.channelType = c.channel;
    EXPECT_EQ(BuiltinSdkManager::IsiOS(), c.iOS) << qm::EnumName(c.channel);
    EXPECT_EQ(BuiltinSdkManager::IsGooglePlay(), c.googlePlay) << qm::EnumName(c.channel);
    EXPECT_EQ(BuiltinSdkManager::IsChinaMainland(), c.mainland) << qm::EnumName(c.channel);
    EXPECT_EQ(BuiltinSdkManager::ShowMainlandCompliance(), c.mainland) << qm::EnumName(c.channel);
  }
}

}  // namespace
}  // namespace Builtin::testing
