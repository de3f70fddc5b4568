#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "payments/agents/pay_agent_registry.h"
#include "payments/clients/payment_accounts_link.h"
#include "payments/payment.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/files/preferences.h"
#include "platform/http/http_client.h"
#include "platform/java/java_bridge.h"
#include "platform/settings/settings.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/google_play_pay_stand_in.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "service_core/core/concrete_data_file_agent.h"
#include "service_core/core/concrete_log.h"
#include "service_core/core/data_helper.h"
#include "service_core/core/json_helper.h"
#include "service_core/core/log_helper.h"
#include "service_core/core/sdk_cache.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"

namespace payments_test {
namespace {

using namespace Quillmarsh::Services::Accounts::Features;
namespace Libs = Quillmarsh::Services::Core::Libs;

constexpr const char* kKey = "qmtest";
constexpr const char* kStoreFile = "/data/data/com.android.vending/files/purchases.json";

std::shared_ptr<qm::http::HttpClient> ClientOf(const qm::sandbox::Gateway& gateway) {
  auto options = gateway.ClientOptions();
  auto client = qm::http::HttpClient::Create(std::move(options));
  client->SetDefaultHeader("Authorization", "Bearer player-1");
  client->SetDefaultHeader("x-distro-id", "sample-global");
  return client;
}

// One start of the app on the phone's folder: its own runtime, the Android side with the store
// app (which keeps its unconsumed purchases in the phone's files), the agent hub with the Google
// Play agent, the signed-in player, and a `Payment` on the gateway.
class AppStart {
 public:
  AppStart(const std::filesystem::path& device, const qm::sandbox::Gateway& gateway)
      : runtime(device),
        bridge(static_cast<qm::sandbox::FakeJavaBridge&>(runtime.Get().Set<qm::java::JavaBridge>(
            std::make_unique<qm::sandbox::FakeJavaBridge>()))),
        android(bridge, {.agentTypes = {"GooglePlayPay"}}),
        store(bridge, android) {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = kKey;
    settings.orderCacheKey = "qmorders";
    qm::Settings::Install(runtime.Get(), settings);
    ZaraDuz::Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    ZaraDuz::Agent::RegisterPayAgents(qm::engine::TypeRegistry::Current());
    runtime.Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    runtime.Engine().Start("first");
    Libs::LogHelper::Instance().Init(std::make_shared<Libs::ConcreteLog>(), false);
    Libs::JsonHelper::Instance().Inject(std::make_shared<Libs::ConcreteJson>());
    auto files = std::make_shared<Libs::ConcreteDataFileAgent>();
    Libs::DataHelper::Instance().Init(files, files, false);
    auto& link = PaymentAccountsLink::Current();
    link.SignedInUserId = [] { return std::optional<std::int64_t>(777); };
    link.Cache = [cache = cache] { return cache; };
    link.HasCloudSaveParent = [] { return true; };

    store.Get().products = qm::sandbox::GooglePlayPayStandIn::SampleCatalogue();
    store.KeepIn(qm::files::DeviceFiles::Current().ToHost(kStoreFile));
    const auto assets = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(assets);
    std::ofstream(assets / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(
               R"({"id": "sample", "distro": {"id": "sample-global",
                   "payTypes": [{"type": "GooglePlay"}], "buildConfig": {"payAgentConfigs": [
                   {"universalType": "GooglePlay", "nuvraAgent": "GooglePlayPayAgent",
                    "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}]}}})",
               kKey);
    ZaraDuz::Agent::AgentHub::Instance();
    android.AnnounceAgents();
    runtime.Frame();
    runtime.Frame();
    http = ClientOf(gateway);
    payment = std::make_unique<Payment>(http, false);
  }

  bool Until(const std::function<bool()>& done) {
    return qm::testing::PumpUntil([&] {
      runtime.Engine().Frame();
      return done();
    });
  }

  qm::testing::EngineRuntime runtime;
  qm::sandbox::FakeJavaBridge& bridge;
  qm::sandbox::AgentStandIn android;
  qm::sandbox::GooglePlayPayStandIn store;
  std::shared_ptr<Libs::SdkCache> cache = std::make_shared<Libs::SdkCache>("sample");
  std::shared_ptr<qm::http::HttpClient> http;
  std::unique_ptr<Payment> payment;
  std::vector<qm::Subscription> subscriptions;
};

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct StopCase {
  const char* name;
  // The claim reached the gateway, which claimed the order, and its answer never came back.
  bool claimedByTheServer;
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class RecoveryTest : public ::testing::TestWithParam<StopCase> {
 protected:
  std::shared_ptr<qm::sandbox::Gateway> StartGateway() {
    qm::sandbox::Gateway::Options options;
    options.dataFolder = folder_.Path() / "gateway";
    return qm::sandbox::Gateway::Start(std::move(options));
  }

  qm::testing::TempFolder folder_;
  std::filesystem::path device_ = folder_.Path() / "phone";
};

// The app stops after the store took the payment, before its claim or while it runs; the next
// start of the app on the same phone, against the gateway restarted from its data, finds the
// paid order and ends with it claimed and the store's purchase confirmed.
TEST_P(RecoveryTest, APaidOrderIsRecoveredByTheNextStartOnThePhone) {
  std::int64_t orderId = 0;
  auto gateway = StartGateway();
  {
    AppStart app(device_, *gateway);
    std::optional<Payment::ListSkuOutcome> list;
    app.subscriptions.push_back(
        app.payment->ListSku(false).Subscribe([&](const auto& got) { list = got; }));
    ASSERT_TRUE(app.Until([&] { return list.has_value(); }));
    ASSERT_TRUE(list->IsOk()) << list->Error().ToString();
    // The app's claims never leave the phone from here on.
    app.runtime.Device().SetReachability(qm::engine::NetworkReachability::NotReachable);
    app.subscriptions.push_back(app.payment->Purchase(list->Data().at(0).Id, 1).Subscribe());
    ASSERT_TRUE(app.Until([&] { return app.runtime.Logged("claimOrder retrying"); }));
    ASSERT_EQ(app.store.Get().unconsumed.size(), 1u);
    orderId = std::stoll(app.store.Get().unconsumed[0].orderId);

    if (GetParam().claimedByTheServer) {
      qm::http::HttpRequest claim;
      claim.method = "POST";
      claim.url = "/v1/Pay/Claim";
      claim.headers.Set("Content-Type", "application/json");
      claim.body = R"({"order_id": ")" + std::to_string(orderId) + R"("})";
      ASSERT_EQ(ClientOf(*gateway)->Send(std::move(claim)).statusCode, 200);
    }
    // Before the app stops, the paid order is already in the phone's files.
    const auto preferences = FileText(qm::files::Preferences::Current().File());
    EXPECT_NE(preferences.find(std::to_string(orderId)), std::string::npos);
  }  // the app stops here, and the gateway after it
  gateway->Stop();

  gateway = StartGateway();
  AppStart next(device_, *gateway);
  ASSERT_EQ(next.store.Get().unconsumed.size(), 1u) << "the store app kept the purchase";
  std::optional<Payment::RestoreOrdersOutcome> restored;
  next.subscriptions.push_back(
      next.payment->RestoreOrders().Subscribe([&](const auto& got) { restored = got; }));
  ASSERT_TRUE(next.Until([&] { return restored.has_value(); }));
  ASSERT_TRUE(restored->IsOk()) << restored->Error().ToString();
  const auto& orders = restored->Data().Orders;
  const auto found = std::find_if(orders.begin(), orders.end(),
                                  [&](const auto& each) { return each.Order.Id == orderId; });
  ASSERT_NE(found, orders.end());
  EXPECT_EQ(found->Order.Status, OrderStatus::Claimed);
  EXPECT_FALSE(found->Received) << "this phone's own order, to be granted here";
  EXPECT_TRUE(next.store.Get().unconsumed.empty()) << "the store's purchase is confirmed";
  EXPECT_TRUE(restored->Data().LegacyOrders.empty());
  EXPECT_TRUE(next.runtime.Logged(GetParam().claimedByTheServer
                                      ? "its store purchase is confirmed now"
                                      : "recovered and claimed"));
}

INSTANTIATE_TEST_SUITE_P(StoppedApps, RecoveryTest,
                         ::testing::Values(StopCase{"BeforeTheClaim", false},
                                           StopCase{"DuringTheClaim", true}));

}  // namespace
}  // namespace payments_test
