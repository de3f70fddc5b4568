#pragma once

// The accounts facade on the sandbox: a distribution with guest, TapTap and password logins and
// the TapTap and Google agents of the Java stand-in, a login window and account UI that record
// what they were asked, and the login, renew and logout events as text in order.

#include <gtest/gtest.h>

#include <fstream>

#include "accounts/account_sdk.h"
#include "accounts/account_ui.h"
#include "accounts_fixture.h"
#include "platform/files/device_files.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/channel_accounts_stand_in.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/async_pump.h"

namespace Quillmarsh::Services::Accounts::testing {

using Sdk::SdkEvents;

inline constexpr const char* kDistro = R"({"id": "g1", "version": "2.0", "distro": {"id": "d1",
  "grantTypes": [{"type": "Guest"}, {"type": "TapTap"},
                 {"type": "Password", "allowLogin": 2, "allowRegister": {"accountType": 2}}],
  "buildConfig": {"appParams": {"accessToken": "fusion-secret"}, "accountAgentConfigs": [{"nuvraAgent": "AndroidAccountAgent",
    "universalType": "TapTap", "androidAgentInfo": {"androidAgent": "TapTapAccount"}},
    {"nuvraAgent": "AndroidAccountAgent", "universalType": "Google",
     "androidAgentInfo": {"androidAgent": "GoogleAccount"}}]}}})";

// A login window that records what it was asked.
class RecordingWindow : public IAccountSdkUIFacade {
 public:
  void Show() override { calls.push_back("Show"); }
  void Hide() override { calls.push_back("Hide"); }
  void ShowPasswordLoginUI() override { calls.push_back("ShowPasswordLoginUI"); }
  void ShowCommonPhoneVerifyView(std::function<void()> callback) override {
    calls.push_back("PhoneVerify");
    verified = std::move(callback);
  }
  std::function<void()> verified;
  void ClickInfoBtn() override { calls.push_back("Info"); }
  void ClickDataBtn() override { calls.push_back("Data"); }
  void ShowRightBottom() override {}
  void HideRightBottom() override {}
  void SetAccountInformationBtnActive(bool) override {}
  std::vector<std::string> calls;
};

class RecordingUi : public IAccountUi {
 public:
  Utils::UiParent GetCloudSaveCanvas() override { return std::string("canvas"); }
  std::shared_ptr<IAccountSdkUIFacade> GetAccountSdkUIFacade() override { return window; }
  void SetCanvasSortingOrder(int) override {}
  void ShowLoadingWindow(const Utils::UiParent&, float seconds) override {
    shown.push_back("loading " + std::to_string(static_cast<int>(seconds)));
  }
  void HideLoadingWindow(const Utils::UiParent&) override { shown.push_back("loading gone"); }
  void ShowDialogWindow(const Utils::UiParent&, const std::string& title, const std::string&,
                        const Utils::UiAction&, const Utils::UiAction&,
                        Utils::CommonUiUtil::DialogOption) override {
    shown.push_back("dialog " + title);
  }
  void ShowDialogWindow(const Utils::UiParent&, const std::string& title, const std::string&,
                        const Utils::CommonUiUtil::LabelledAction& ok,
                        const Utils::CommonUiUtil::LabelledAction&) override {
    shown.push_back("dialog " + title);
    confirm = ok.second;
  }
  Utils::UiAction confirm;
  void ShowTmpMsg(const Utils::UiParent&, const std::string& message, float) override {
    shown.push_back("toast " + message);
  }
  std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
  std::vector<std::string> shown;
};

class AccountSdkTest : public AccountsTest {
 protected:
  AccountSdkTest()
      : agents(*bridge, {.agentTypes = {"TapTapAccount", "GoogleAccount"}}), channel(agents) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(kDistro, "qmtest");
    SetAccountUi(ui);
    ZaraDuz::Agent::AgentHub::Instance();
    agents.AnnounceAgents();
    qm::testing::DrainMainThread();
    Start();
    // What each event carried, in order, beside the results.
    SdkEvents::All().LoginResultAction.Add([this](const Sdk::AccountResult& r) {
      events.push_back(r->IsOk() ? "login ok"
                                 : "login " + std::to_string(r->Error().Error.ErrCode));
    });
    SdkEvents::All().RenewResultAction.Add([this](const Sdk::AccountResult& r) {
      events.push_back(r->IsOk() ? "renew ok"
                                 : "renew " + std::to_string(r->Error().Error.ErrCode));
    });
    SdkEvents::All().LogoutAction.Add([this](bool) { events.push_back("logout"); });
  }
  ~AccountSdkTest() override { sdk.reset(); }

  void Start() {
    if (!core) core = MakeCore(kDistro);
    sdk = AccountSdk::Bootstrap({core, core->GameConfig()});
    manager = sdk->StateManager;
  }

  StateResult Run(const qm::Observable<StateResult>& login) {
    auto task = login.ToTask();
    Await(task, std::chrono::milliseconds(0));
    return task.Get();
  }

  std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>();
  qm::sandbox::AgentStandIn agents;
  qm::sandbox::ChannelAccountsStandIn channel;
  std::shared_ptr<AccountSdk> sdk;
  std::vector<std::string> events;
};

}  // namespace Quillmarsh::Services::Accounts::testing
