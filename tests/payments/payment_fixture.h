#pragma once

// A phone for the payment tests: the agent hub on the Android stand-in with a distribution whose
// pay agent the test names, the sandbox gateway with its payment service, the accounts link
// filled with a signed-in user, a per-game cache and UI actions that record what they show.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "payments/clients/payment_accounts_link.h"
#include "payments/payment.h"
#include "platform/async/observable_sources.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/http/http_client.h"
#include "platform/java/java_bridge.h"
#include "platform/settings/settings.h"
#include "sandbox/android/agent_stand_in.h"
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

using namespace Quillmarsh::Services::Accounts::Features;
using qm::sandbox::GatewayReply;
using qm::sandbox::GatewayRequest;

// What the account UI was asked to show, in order: "overlay 30", "hide", "toast <text> 4".
struct UiRecord {
  std::vector<std::string> shown;
};

inline std::string PayDistro(const std::string& payType, const std::string& payAgents) {
  return R"({"id": "sample", "distro": {"id": "sample-global", "payTypes": [{"type": ")" + payType +
         R"("}], "buildConfig": {"payAgentConfigs": )" + payAgents + "}}}";
}

inline constexpr const char* kConfigKey = "qmtest";

class PaymentTest : public ::testing::Test {
 protected:
  explicit PaymentTest(std::vector<std::string> javaAgents = {"GooglePlayPay"})
      : bridge_(static_cast<qm::sandbox::FakeJavaBridge&>(runtime_.Get().Set<qm::java::JavaBridge>(
            std::make_unique<qm::sandbox::FakeJavaBridge>()))),
        phone_(bridge_, {.agentTypes = std::move(javaAgents)}) {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
    settings.orderCacheKey = "qmorders";
    qm::Settings::Install(runtime_.Get(), settings);
    ZaraDuz::Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    runtime_.Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    runtime_.Engine().Start("first");
    // What the service core sets up when it is made: the preferences behind the cache.
    namespace Libs = Quillmarsh::Services::Core::Libs;
    Libs::LogHelper::Instance().Init(std::make_shared<Libs::ConcreteLog>(), false);
    Libs::JsonHelper::Instance().Inject(std::make_shared<Libs::ConcreteJson>());
    auto files = std::make_shared<Libs::ConcreteDataFileAgent>();
    Libs::DataHelper::Instance().Init(files, files, false);
    auto& link = PaymentAccountsLink::Current();
    link.SignedInUserId = [] { return std::optional<std::int64_t>(777); };
    link.Cache = [cache = cache] { return cache; };
    link.HasCloudSaveParent = [] { return true; };
    link.ShowLoadingWindow = [ui = ui](float seconds, const std::string&) {
      ui->shown.push_back("overlay " + std::to_string(static_cast<int>(seconds)));
    };
    link.HideLoadingWindow = [ui = ui] { ui->shown.push_back("hide"); };
    link.ShowMsg = [ui = ui](const std::string& text, float seconds) {
      ui->shown.push_back("toast " + text + " " + std::to_string(static_cast<int>(seconds)));
    };
    link.ShowMsgOnTransformParent = link.ShowMsg;
    http->SetDefaultHeader("Authorization", "Bearer player-1");
    http->SetDefaultHeader("x-distro-id", "sample-global");
  }

  static void PutDistro(const std::string& json) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(json, kConfigKey);
  }
  ZaraDuz::Agent::AgentHub& Hub() { return ZaraDuz::Agent::AgentHub::Instance(); }
  void Frame() { runtime_.Frame(); }
  int CountLogged(const std::string& fragment) const {
    int count = 0;
    for (const auto& line : runtime_.Lines())
      count += line.find(fragment) != std::string::npos ? 1 : 0;
    return count;
  }
  // The string arguments of each call of `member`, in order.
  std::vector<std::vector<std::string>> ArgsOf(const std::string& member) const {
    std::vector<std::vector<std::string>> all;
    for (const auto& call : bridge_.CallsTo(member)) {
      std::vector<std::string> args;
      for (const auto& arg : call.args)
        args.push_back(arg.Type() == qm::java::JavaType::String ? arg.As<std::string>()
                                                                : arg.Describe());
      all.push_back(std::move(args));
    }
    return all;
  }

  // Makes the hub from `distro` and links its agents to the Java side.
  void StartHub(const std::string& distro) {
    PutDistro(distro);
    Hub();
    phone_.AnnounceAgents();
    Frame();
    Frame();
    bridge_.ClearCalls();
  }

  std::shared_ptr<qm::http::HttpClient> SharedClient() {
    auto options = gateway->ClientOptions();
    return qm::http::HttpClient::Create(std::move(options));
  }

  // Runs frames (without moving the clock) until `done`; engine messages and replies arrive.
  bool Until(const std::function<bool()>& done) {
    return qm::testing::PumpUntil([&] {
      runtime_.Engine().Frame();
      return done();
    });
  }

  template <class T>
  struct Collected {
    std::vector<T> items;
    std::exception_ptr error;
    bool completed = false;
    bool Ended() const { return completed || error; }
  };
  template <class T>
  std::shared_ptr<Collected<T>> Collect(const qm::Observable<T>& source) {
    auto collected = std::make_shared<Collected<T>>();
    subscriptions_.push_back(
        source.Subscribe([collected](const T& item) { collected->items.push_back(item); },
                         [collected](std::exception_ptr error) { collected->error = error; },
                         [collected] { collected->completed = true; }));
    return collected;
  }

  // The claim and web-page requests of the gateway's payment service.
  std::size_t Requests(const std::string& path) const { return gateway->RequestsTo(path).size(); }

  std::vector<Order> CachedOrders() {
    return cache->GetObject<std::vector<Order>>("Orders").value_or(std::vector<Order>{});
  }

  // Made first and so stopped last, once the runtime has ended and with it every client: a stop
  // that a client's kept connection outlived would wait out the connection's keep-alive.
  std::shared_ptr<qm::sandbox::Gateway> gateway = qm::sandbox::Gateway::Start();
  qm::testing::EngineRuntime runtime_;
  qm::sandbox::FakeJavaBridge& bridge_;
  qm::sandbox::AgentStandIn phone_;
  std::shared_ptr<Quillmarsh::Services::Core::Libs::SdkCache> cache =
      std::make_shared<Quillmarsh::Services::Core::Libs::SdkCache>("sample");
  std::shared_ptr<UiRecord> ui = std::make_shared<UiRecord>();
  std::shared_ptr<qm::http::HttpClient> http = SharedClient();
  std::vector<qm::Subscription> subscriptions_;
};

}  // namespace payments_test
