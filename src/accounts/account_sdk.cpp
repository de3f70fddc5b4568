#include "accounts/account_sdk.h"

#include <chrono>

#include "accounts/account_sdk_controller.h"
#include "accounts/account_ui.h"
#include "accounts/account_ui_parents.h"
#include "accounts/cache.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/fusion_auth_bridge.h"
#include "accounts/localization.h"
#include "accounts/resources_helper.h"
#include "platform/async/observable_sources.h"
#include "platform/async/observable_time.h"
#include "platform/async/observable_transforms.h"
#include "platform/async/subject.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/localization.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/base_account_agent.h"
#include "service_core/core_facade/sdk_context.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Localize::Localization;
using Utils::CommonUiUtil;

std::string Term(const std::string& key, const std::string& fallback) {
  return Localization::Instance().GetNetLocalization(key, fallback);
}

// The bootstrap's one privacy-refusal handler, whichever facade attached it last.
struct PrivacyHandlerSlot {
  qm::Subscription subscription;
};

void OnDisAgreePrivacy(const std::string& extra) {
  AccountSdkController::LogoutAll();
  // The app quits before a channel agent can report its logout, and a restored session that was
  // never renewed is not signed in: either way the cached session must not survive.
  auto manager = Sdk::AccountStateManager::Instance();
  if (manager) {
    manager->ExternalLogout();
    manager->Events->DisAgreePrivacy(extra);
  }
  qm::engine::Engine::Current().RequestQuit();
}

}  // namespace

AccountSdk::AccountSdk(std::shared_ptr<Core::QuillmarshServiceCore> core) : core_(std::move(core)) {
  auto ui = GetAccountUi();
  Root = ui ? ui->GetCloudSaveCanvas() : Utils::UiParent{};
  auto& parents = Utils::AccountUiParents::Current();
  parents.ShowLoadingTransformParent = Root;
  parents.ShowLoadingCloudSaveParent = Root;

  auto& actions = CommonUiUtil::Actions();
  // Handlers reach the UI that is registered when they run.
  actions.ShowLoadingAction.Add(
      [](const Utils::UiParent& parent, float seconds, const std::string&) {
        if (auto current = GetAccountUi()) current->ShowLoadingWindow(parent, seconds);
      });
  actions.HideLoadingAction.Add([](const Utils::UiParent& parent) {
    if (auto current = GetAccountUi()) current->HideLoadingWindow(parent);
  });
  actions.ShowDialogAction.Add([](const Utils::UiParent& parent, const std::string& title,
                                  const std::string& content, const Utils::UiAction& ok,
                                  const Utils::UiAction& cancel,
                                  CommonUiUtil::DialogOption option) {
    if (auto current = GetAccountUi())
      current->ShowDialogWindow(parent, title, content, ok, cancel, option);
  });
  actions.ShowNewDialogAction.Add(
      [](const Utils::UiParent& parent, const std::string& title, const std::string& content,
         const CommonUiUtil::LabelledAction& ok, const CommonUiUtil::LabelledAction& cancel) {
        if (auto current = GetAccountUi())
          current->ShowDialogWindow(parent, title, content, ok, cancel);
      });
  actions.ShowMsgAction.Add(
      [](const Utils::UiParent& parent, const std::string& text, float seconds) {
        if (auto current = GetAccountUi()) current->ShowTmpMsg(parent, text, seconds);
      });
}

std::shared_ptr<AccountSdk> AccountSdk::Bootstrap(AccountSdkConfig config) {
  if (!config.Core) throw qm::ArgumentError("AccountSdk.Bootstrap needs the service core");
  if (!config.Config) config.Config = config.Core->GameConfig();
  Localization::Instance().Inject(std::make_shared<ConcreteLocalization>());
  Utils::ResourcesHelper::Instance().Inject(std::make_shared<Utils::ConcreteResources>());
  // The module's own texts; without the table every text is its built-in default.
  qm::engine::Localization::Current().LoadResourceTable(kAccountTermsPath);
  auto sdk = std::make_shared<AccountSdk>(config.Core);
  sdk->attached_ += ZaraDuz::Agent::AgentHub::Instance().Callback().onSwitchUser.Subscribe(
      [weak = std::weak_ptr<AccountSdk>(sdk)](const std::string& json, auto*) {
        if (auto self = weak.lock()) self->OnSwitchUser(json);
      });
  sdk->SwitchLanguage(config.Core->Context()->GameLang());
  if (!sdk->isInit_) {
    Utils::CloudSaveUiUtil::Actions().AddLocalizeAction.Add(
        [](const qm::engine::Handle<qm::engine::GameObject>& text, const std::string& term) {
          text->GetOrAddComponent<qm::engine::TermComponent>().SetTerm(term);
        });
    auto manager = std::make_shared<Sdk::AccountStateManager>(config.Core, config.Config);
    Sdk::AccountStateManager::SetInstance(manager);
    // Every renew that signs in attaches the one logout watch, as a login does.
    manager->OnRenewed = [](UniversalSdkType) { AttachLogoutWatch(); };
    manager->Events->Initialized();
    sdk->isInit_ = true;
    sdk->StateManager = manager;
    FusionAuth::Initialize();
    auto& privacy = qm::Runtime::Current().Get<PrivacyHandlerSlot>();
    privacy.subscription =
        ZaraDuz::Agent::AgentHub::Instance().Callback().onDisAgreePrivacy.Subscribe(
            [](const std::string& extra) { OnDisAgreePrivacy(extra); });
  }
  if (auto ui = GetAccountUi()) sdk->Root = ui->GetCloudSaveCanvas();
  return sdk;
}

bool AccountSdk::HasSession() const {
  const auto cached = Utils::Cache::GetSdkStateCache(*core_->Cache());
  return cached && !cached->Session.Token.empty();
}

void AccountSdk::SwitchLanguage(std::string languageStr) {
  if (languageStr == "ChineseSimplified") languageStr = "Chinese";
  auto& package = qm::engine::Localization::Current();
  if (auto found = package.FindLanguage(languageStr)) {
    package.SetCurrentLanguage(*found);
  } else {
    package.SetCurrentLanguage(
        qm::engine::SystemLanguageName(qm::engine::DevicePort::Current().Language()));
  }
  if (StateManager) core_->Context()->SetGameLang(languageStr);
}

void AccountSdk::SwitchLanguage(qm::engine::SystemLanguage language) {
  SwitchLanguage(qm::engine::SystemLanguageName(language));
}

void AccountSdk::Logout(std::function<void()> onLogout, bool isNeedWarning) {
  auto run = [onLogout] {
    AccountSdkController::LogoutAll();
    if (onLogout) onLogout();
  };
  if (!isNeedWarning) {
    run();
    return;
  }
  CommonUiUtil::ShowDialogWindow(Root, Term("cloudsave/I_mul_tip6", "警告"),
                                 Term("cloudsave/confirm_logout", "确定退出登录？"),
                                 {Term("cloudsave/confirm", "确定"), run},
                                 {Term("cloudsave/cancel", "取消"), nullptr});
}

void AccountSdk::AgentLogout(UniversalSdkType type) {
  if (auto* agent = ZaraDuz::Agent::AgentHub::Instance().GetAccountAgent(type)) {
    agent->callLogout("");
  }
}

qm::Observable<std::shared_ptr<Sdk::SdkState>> AccountSdk::GetUserProfile(GetUserProfileMode mode) {
  auto manager = StateManager;
  if (!manager) throw qm::MissingObjectError("the accounts facade has no state manager");
  if (mode == GetUserProfileMode::Local) return qm::Observables::Return(manager->State);
  UserAuthService::GetUserProfileWhereInput where;
  where.GrantTypes = manager->Config->GetAllGrantTypeKey();
  const auto session = manager->CurrentSession();
  auto task = manager->Client->UserProfile->GetUserProfileAsync(std::move(where));
  std::weak_ptr<Sdk::SdkState> weak = manager->State;
  auto replies = qm::Observables::FromTask(std::move(task))
                     .ObserveOnMainThread()
                     .Timeout(std::chrono::seconds(10));
  auto result =
      qm::OwnedBy(session, "a profile reply", std::move(replies))
          .Select([weak](const UserAuthService::LoginReply& reply) {
            auto state = weak.lock();
            if (!state) throw qm::MissingObjectError("the account state is gone");
            state->User = std::make_shared<Sdk::User>(Sdk::User::From(reply));
            qm::Log::Info(
                std::string("[nativeUserInfo] refresh user profile, nativeUser is null: ") +
                (reply.NativeUser ? "False" : "True"));
            return state;
          });
  qm::AsyncSubject<std::shared_ptr<Sdk::SdkState>> subject;
  result
      .Subscribe([subject](const auto& state) { subject.OnNext(state); },
                 [subject](std::exception_ptr error) { subject.OnError(error); },
                 [subject] { subject.OnCompleted(); })
      .Detach();
  return subject.AsObservable();
}

Sdk::User AccountSdk::GetUserInfo() const {
  return StateManager ? *StateManager->State->User : Sdk::User{};
}

AccountSdk& AccountSdk::ShowUiView() {
  if (auto ui = GetAccountUi()) ui->GetAccountSdkUIFacade()->Show();
  return *this;
}
AccountSdk& AccountSdk::HideUiView() {
  if (auto ui = GetAccountUi()) ui->GetAccountSdkUIFacade()->Hide();
  return *this;
}
AccountSdk& AccountSdk::ShowAccountData() {
  if (auto ui = GetAccountUi()) ui->GetAccountSdkUIFacade()->ClickDataBtn();
  return *this;
}
AccountSdk& AccountSdk::ShowCloudSaveInfo() {
  if (auto ui = GetAccountUi()) ui->GetAccountSdkUIFacade()->ClickInfoBtn();
  return *this;
}
AccountSdk& AccountSdk::ShowCloudInfo() {
  return ShowCloudSaveInfo();
}
AccountSdk& AccountSdk::SetCanvasSortingOrder(int order) {
  if (auto ui = GetAccountUi()) ui->SetCanvasSortingOrder(order);
  return *this;
}
AccountSdk& AccountSdk::ShowUIRightBottom() {
  if (auto ui = GetAccountUi()) ui->GetAccountSdkUIFacade()->ShowRightBottom();
  return *this;
}
AccountSdk& AccountSdk::HideUIRightBottom() {
  if (auto ui = GetAccountUi()) ui->GetAccountSdkUIFacade()->HideRightBottom();
  return *this;
}
void AccountSdk::ShowAccountInformationBtn() {
  if (auto ui = GetAccountUi()) ui->GetAccountSdkUIFacade()->SetAccountInformationBtnActive(true);
}
void AccountSdk::HideAccountInformationBtn() {
  if (auto ui = GetAccountUi()) ui->GetAccountSdkUIFacade()->SetAccountInformationBtnActive(false);
}
void AccountSdk::ShowMsg(const std::string& msg) {
  CommonUiUtil::ShowMsg(Root, msg, 4);
}

}  // namespace Quillmarsh::Services::Accounts
