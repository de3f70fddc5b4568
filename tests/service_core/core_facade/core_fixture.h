#pragma once

// The service core on a phone: the facade fixture plus a started engine, the UI templates, the
// web-view stand-in and an agent hub over an empty distribution (ready at once). `MakeCore`
// builds the core on the gateway as the bootstrap does, and `Await` runs the main thread (and
// steps the clock) until a task is done.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/http/http_environment.h"
#include "platform/json/binder.h"
#include "platform/ports/web_view_port.h"
#include "platform/ui/template_loader.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "service_core/core_facade/facade_fixture.h"
#include "service_core/core_facade/quillmarsh_service_core.h"
#include "support/async_pump.h"
#include "support/outside_work.h"

namespace Quillmarsh::Services::Core::testing {

// A hub stand-in whose flag turns true at a chosen attempt (never, for 0).
class ScriptedAdaptor : public AgentAdaptor {
 public:
  explicit ScriptedAdaptor(int readyAt, std::string channel = "")
      : readyAt_(readyAt), channel_(std::move(channel)) {}
  bool HubInited() override {
    ++attempts;
    return readyAt_ != 0 && attempts >= readyAt_;
  }
  std::string ChannelId() override { return channel_; }
  int attempts = 0;

 private:
  int readyAt_;
  std::string channel_;
};

class CoreTest : public FacadeTest {
 protected:
  CoreTest() {
    auto& rt = runtime.Get();
    auto port = std::make_unique<qm::sandbox::WebViewStandIn>();
    webViews = port.get();
    rt.Set<qm::ports::WebViewPort>(std::move(port));
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    ZaraDuz::Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(R"({"distro": {"id": "d1"}})", "qmtest");
    runtime.Engine().RegisterScene("game", [](qm::engine::Scene&) {});
    runtime.Engine().Start("game");
  }

  static QuillmarshServiceCore::GameConfigPtr Config(const std::string& json) {
    return std::make_shared<ZaraDuz::Config::GameConfig>(
        qm::json::Read<ZaraDuz::Config::GameConfig>(json));
  }

  // As the bootstrap: the core, the shared client attached with its 10 s time-out.
  std::shared_ptr<QuillmarshServiceCore> MakeCore(
      const std::string& configJson = R"({"id": "g1", "version": "2.0", "distro": {"id": "d1"}})",
      std::string endpoint = "") {
    auto core = std::make_shared<QuillmarshServiceCore>(
        endpoint.empty() ? gateway->BaseUrl() + "/api" : endpoint, "Chinese", Config(configJson));
    auto http = core->Client()->Client->AsHttpClient();
    core->Context()->PrepareHttpClient(http);
    http->SetTimeout(std::chrono::seconds(10));
    return core;
  }

  // Runs the main thread until `task` is done (`qm::testing::AwaitTask`).
  template <class T>
  void Await(const qm::Task<T>& task,
             std::chrono::milliseconds step = std::chrono::milliseconds(0)) {
    qm::testing::AwaitTask(runtime, task, step);
  }

  // A gift exchange at the company host "other.corp.test", whose connections go to `port`.
  QuillmarshServiceCore::GiftCodeResult ExchangeAtOtherCorp(std::uint16_t port) {
    auto map = gateway->AddressMap();
    map["other.corp.test:443"] = "127.0.0.1:" + std::to_string(port);
    runtime.Get().Get<qm::http::HttpEnvironment>().SetAddressMap(map);
    auto core = MakeCore(R"({"id": "g1", "distro": {"id": "d1"}})", "https://other.corp.test");
    auto task = core->ExchangeAsync("C").ToTask();
    Await(task);
    return task.Get();
  }

  int CountLogged(const std::string& fragment) const { return runtime.CountLogged(fragment); }

  qm::sandbox::WebViewStandIn* webViews = nullptr;
};

}  // namespace Quillmarsh::Services::Core::testing
