// The login window over the sandbox gateway: the login and registration views that the
// distribution uses, the routes of the views' events, the corner buttons, the phone-binding
// dialog, the focus queue, and a window destroyed and made again.

#include "account_ui/account_sdk_ui_facade.h"

#include <algorithm>
#include <string_view>

#include "account_ui/account_ui.h"
#include "account_ui/kit/phone_code_item_component.h"
#include "account_ui/kit/ui_temp_msg.h"
#include "account_ui/kit/ui_util.h"
#include "account_ui/kit/ui_window_dialog.h"
#include "account_ui/views/views_fixture.h"
#include "accounts/account_sdk.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/event_system.h"
#include "accounts/resources_helper.h"
#include "platform/engine/engine.h"
#include "sandbox/gateway/gateway.h"
#include "service_core/core/sdk_cache.h"

namespace Quillmarsh::Services::Accounts::Sdk::testing {
namespace {

using UI::NewUIEventEnum;

// A password grant whose login takes `login` (0 e-mail, 1 phone, 2 both); registration by phone.
std::string Distro(int login, const std::string& extra = "") {
  return std::string(R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "grantTypes": [)") +
         R"({"type": "Guest"}, {"type": "Password", "allowLogin": )" + std::to_string(login) +
         R"(, "allowRegister": {"accountType": 1}}])" + extra + "}}";
}

class AccountSdkUIFacadeTest : public UI::testing::ViewsTest {
 protected:
  AccountSdkUIFacade& MakeWindow(const std::string& config) {
    Boot(config);
    return AccountSdkUIFacade::GetAccountSdkUIFacade();
  }
  static bool Shown(Utils::UI::BaseUIView* view) { return view && view->Owner().ActiveSelf(); }
};

TEST_F(AccountSdkUIFacadeTest, TheLoginViewFollowsTheDistributionAndTheSignedInState) {
  struct Case {
    int login;
    bool phoneAndEmailView;
  };
  for (const auto& c : {Case{2, true}, Case{0, false}}) {
    auto& window = MakeWindow(Distro(c.login));
    EXPECT_EQ(&window, &AccountSdkUIFacade::GetAccountSdkUIFacade());  // one window
    for (auto* view : {static_cast<Utils::UI::BaseUIView*>(window.AccountLogin()),
                       static_cast<Utils::UI::BaseUIView*>(window.EmailLoginRegiste())}) {
      EXPECT_FALSE(Shown(view));
    }
    window.ShowView({});
    window.ShowPasswordLoginUI();
    EXPECT_EQ(Shown(window.AccountLogin()), c.phoneAndEmailView) << c.login;
    EXPECT_EQ(Shown(window.EmailLoginRegiste()), !c.phoneAndEmailView) << c.login;
    EXPECT_EQ(window.GetRegisteView(), window.PhoneRegiste());

    // Signed in and banned: no login view, the frozen-account toast.
    manager->Login(ZaraDuz::Config::UniversalSdkType::Guest, ParsedReply());
    manager->State->User->Banned = true;
    toasts.clear();
    window.ShowPasswordLoginUI();
    EXPECT_FALSE(Shown(window.AccountLogin()));
    EXPECT_FALSE(Shown(window.EmailLoginRegiste()));
    EXPECT_EQ(toasts.size(), 1u);
    window.Owner().Destroy();
    runtime.Frame();
  }
}

TEST_F(AccountSdkUIFacadeTest, TheAccountUiLoadsEveryTemplateThroughTheInjectedLoader) {
  // A host's loader, which here serves the engine's templates and notes what it was asked.
  struct HostLoader : Utils::IResources {
    std::vector<std::string> asked;
    qm::engine::GameObject* LoadObject(std::string_view path) override {
      asked.emplace_back(path);
      return Utils::ConcreteResources().LoadObject(path);
    }
  };
  Boot(Distro(2));
  const auto loader = std::make_shared<HostLoader>();
  Utils::ResourcesHelper::Instance().Inject(loader);
  auto& window = AccountSdkUIFacade::GetAccountSdkUIFacade();
  auto* parent = &window.Owner().GetTransform();
  Utils::UI::UiUtil::ShowLoadingWindow(parent, 1);
  Utils::UI::UITempMsg::ShowTmpMsg(parent, "已发送", 1);
  Utils::UI::UIWindowDialog::ShowDialog(parent, "t", "c", {}, {},
                                        Utils::CommonUiUtil::DialogOption::Both);
  for (const std::string path :
       {"AccountSdkPrefabs/AccountsCanvas", "AccountSdkPrefabs/LoginWindow",
        "AccountSdkPrefabs/temp_message", "AccountSdkPrefabs/ui_loading",
        "AccountSdkPrefabs/window_dialog", UI::PhoneCodeItemComponent::kTemplate}) {
    EXPECT_NE(std::find(loader->asked.begin(), loader->asked.end(), path), loader->asked.end())
        << path;
  }
  // A loader that has no such template fails the operation with an error that names it.
  struct Empty : Utils::IResources {
    qm::engine::GameObject* LoadObject(std::string_view) override { return nullptr; }
  };
  Utils::ResourcesHelper::Instance().Inject(std::make_shared<Empty>());
  EXPECT_THROW(Utils::UI::UiUtil::ShowLoadingWindow(&canvas->GetTransform(), 1),
               qm::MissingObjectError);
  Utils::ResourcesHelper::Instance().Inject(loader);
}

TEST_F(AccountSdkUIFacadeTest, AQuestionWhoseDialogCannotShowEndsAsDeclined) {
  struct NoDialog : Utils::IResources {
    qm::engine::GameObject* LoadObject(std::string_view path) override {
      return path == Utils::UI::UIWindowDialog::kTemplate
                 ? nullptr
                 : Utils::ConcreteResources().LoadObject(path);
    }
  };
  Boot(Distro(2));
  // The account UI as the app installs it, with the accounts facade's display handlers.
  SetAccountUi(std::make_shared<AccountUi>());
  const auto sdk = std::make_shared<AccountSdk>(core);
  Utils::ResourcesHelper::Instance().Inject(std::make_shared<NoDialog>());
  const auto before = gateway->Requests().size();
  auto asked = AccountSdkController::SendSmsCode("+86 13800138000");
  ASSERT_TRUE(SettleUntil([&] { return asked.IsDone(); }));
  EXPECT_FALSE(asked.Get().first);
  EXPECT_EQ(gateway->Requests().size(), before);
  EXPECT_TRUE(runtime.Logged("window_dialog"));
}

TEST_F(AccountSdkUIFacadeTest, TheBackdropShowsWhileAViewDoesAndTakesThePressesMeanwhile) {
  auto& window = MakeWindow(Distro(2));
  window.ShowView({});
  runtime.Frame();
  auto& backdrop = *window.Owner().FindChild("Backdrop");
  EXPECT_FALSE(backdrop.ActiveSelf());
  window.ShowPasswordLoginUI();
  runtime.Frame();
  EXPECT_TRUE(backdrop.ActiveSelf());
  // A press beside the card lands on the backdrop, not on what lies under the window.
  auto* hit = qm::ui::UiSystem::Current().Raycast({5, 5});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(&hit->Owner(), &backdrop);
  window.GetLoginView()->HideView({});
  runtime.Frame();
  EXPECT_FALSE(backdrop.ActiveSelf());
}

TEST_F(AccountSdkUIFacadeTest, TheViewsEventsOpenAndCloseEachOther) {
  auto& window = MakeWindow(Distro(2));
  window.ShowView({});
  Utils::EventSystem::Broadcast<>(NewUIEventEnum::OpenPhoneRegisteView);
  EXPECT_TRUE(Shown(window.PhoneRegiste()));
  Utils::EventSystem::Broadcast<std::string>(NewUIEventEnum::OpenLoginView, "13800138000");
  EXPECT_TRUE(Shown(window.AccountLogin()));
  EXPECT_EQ(window.AccountLogin()->PhoneField()->GetText(), "13800138000");
  Utils::EventSystem::Broadcast<>(NewUIEventEnum::CloseLoginView);
  EXPECT_FALSE(Shown(window.AccountLogin()));
  Utils::EventSystem::Broadcast<>(NewUIEventEnum::OpenEmailRegisteView);
  EXPECT_TRUE(Shown(window.EmailLoginRegiste()));
  EXPECT_FALSE(window.EmailLoginRegiste()->OnLoginPage());
  Utils::EventSystem::Broadcast<>(NewUIEventEnum::OpenChangeEmailView);
  EXPECT_TRUE(Shown(window.ChangeEmail()));
  Utils::EventSystem::Broadcast<std::string>(NewUIEventEnum::AddUseAccount, "+86 13900139000");
  EXPECT_EQ(core->Cache()->UsedAccounts().front(), "+86 13900139000");
  UI::AccountChangePasswordOptions options;
  options.Account = "a@b.cn";
  Utils::EventSystem::Broadcast<UI::AccountChangePasswordOptions>(
      NewUIEventEnum::OpenChangeAccountPasswordView, options);
  EXPECT_TRUE(Shown(window.ChangePassword()));

  // The corner buttons swap the two pages.
  Tap(window.CloudSaveButton()->Owner());
  EXPECT_TRUE(Shown(window.CloudSaveInfo()));
  EXPECT_FALSE(Shown(window.AccountInformation()));
  window.ClickDataBtn();
  EXPECT_FALSE(Shown(window.CloudSaveInfo()));
  EXPECT_TRUE(Shown(window.AccountInformation()));

  // Hidden as a whole: drawn not at all and no hits, while the views keep their state.
  window.HideView({});
  auto* group = window.Owner().GetComponent<qm::ui::CanvasGroup>();
  EXPECT_EQ(group->Alpha(), 0);
  EXPECT_FALSE(group->BlocksRaycasts());
  EXPECT_FALSE(window.Active());
  EXPECT_TRUE(Shown(window.AccountInformation()));
}

TEST_F(AccountSdkUIFacadeTest, CornerButtonsFollowTheRulesAndTheActiveCheck) {
  auto& window = MakeWindow(Distro(2, R"(, "additionalRules": {"showCloudInfoButton": false})"));
  EXPECT_FALSE(window.CloudSaveButton()->Owner().ActiveSelf());
  EXPECT_TRUE(window.InformationButton()->Owner().ActiveSelf());
  window.HideRightBottom();
  EXPECT_FALSE(window.InformationButton()->Owner().ActiveSelf());
  window.ShowRightBottom();
  EXPECT_FALSE(window.CloudSaveButton()->Owner().ActiveSelf());
  EXPECT_TRUE(window.InformationButton()->Owner().ActiveSelf());
  EXPECT_FALSE(window.GetAccountisActiveAndEnabled(true));
  EXPECT_TRUE(window.GetAccountisActiveAndEnabled(false));
  window.OpenChangeEmailView();
  EXPECT_TRUE(window.GetAccountisActiveAndEnabled(true));

  // A later window starts without the account button; this one keeps it.
  AccountSdkUIFacade::SetAutoShowRightBottom(false);
  EXPECT_TRUE(window.InformationButton()->Owner().ActiveSelf());
  window.Owner().Destroy();
  runtime.Frame();
  auto& next = AccountSdkUIFacade::GetAccountSdkUIFacade();
  EXPECT_NE(&next, &window);
  EXPECT_FALSE(next.InformationButton()->Owner().ActiveSelf());
}

TEST_F(AccountSdkUIFacadeTest, FocusActionsRunOnceInOrderAndOneQueuedMeanwhileWaits) {
  auto& window = MakeWindow(Distro(2));
  std::vector<std::string> ran;
  Utils::CommonUiUtil::AddFocusCheckAction([&] {
    ran.push_back("first");
    Utils::CommonUiUtil::AddFocusCheckAction([&] { ran.push_back("queued meanwhile"); });
  });
  Utils::CommonUiUtil::AddFocusCheckAction([&] { ran.push_back("second"); });
  auto& engine = qm::engine::Engine::Current();
  engine.SetFocus(false);
  runtime.Frame();
  EXPECT_TRUE(ran.empty());
  engine.SetFocus(true);
  runtime.Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  engine.SetFocus(false);
  engine.SetFocus(true);
  runtime.Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued meanwhile"}));
  engine.SetFocus(false);
  engine.SetFocus(true);
  runtime.Frame();
  EXPECT_EQ(ran.size(), 3u);
  (void)window;
}

TEST_F(AccountSdkUIFacadeTest, AFocusActionThatThrowsIsLoggedAndTheOnesAfterItStillRun) {
  auto& window = MakeWindow(Distro(2));
  std::vector<std::string> ran;
  Utils::CommonUiUtil::AddFocusCheckAction([] { throw std::runtime_error("focus action broke"); });
  Utils::CommonUiUtil::AddFocusCheckAction([&] { ran.push_back("after"); });
  auto& engine = qm::engine::Engine::Current();
  engine.SetFocus(false);
  engine.SetFocus(true);
  runtime.Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"after"}));
  EXPECT_TRUE(runtime.Logged("focus action broke"));
  // The queue goes on working at the next focus.
  Utils::CommonUiUtil::AddFocusCheckAction([&] { ran.push_back("next"); });
  engine.SetFocus(false);
  engine.SetFocus(true);
  runtime.Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"after", "next"}));
  (void)window;
}

TEST_F(AccountSdkUIFacadeTest, ThePhoneBindingDialogForAPhoneSignInHasNoPasswordAndClosesDirectly) {
  auto& window = MakeWindow(Distro(2));
  manager->Login(ZaraDuz::Config::UniversalSdkType::Guest, ParsedReply());
  window.ShowView({});
  int called = 0;
  window.ShowCommonPhoneVerifyView([&] { ++called; });
  auto* dialog = window.PhoneVerify();
  EXPECT_TRUE(Shown(dialog));
  EXPECT_FALSE(dialog->Password()->Owner().ActiveSelf());
  EXPECT_FALSE(window.InformationButton()->Interactable());
  dialog->ClickCloseBtn();
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(window.InformationButton()->Interactable());
  EXPECT_FALSE(Shown(dialog));
}

TEST_F(AccountSdkUIFacadeTest, ASuccessfulBindingCallsBackOnceSavesTheNumberAndCloses) {
  auto& window = MakeWindow(Distro(2));
  gateway->Override("POST", "/UserProfile/UpdatePasswordAuthInfo",
                    [](const qm::sandbox::GatewayRequest&) {
                      qm::sandbox::GatewayReply reply;
                      reply.body = LoginReplyJson();
                      return reply;
                    });
  manager->Login(ZaraDuz::Config::UniversalSdkType::Guest, ParsedReply());
  window.ShowView({});
  int called = 0;
  window.ShowCommonPhoneVerifyView([&] { ++called; });
  auto* dialog = window.PhoneVerify();
  dialog->VerifyPhoneResult.Invoke(false, "+86 13800138000", "", "123456");
  runtime.Frames(2);
  EXPECT_TRUE(gateway->RequestsTo("/UserProfile/UpdatePasswordAuthInfo").empty());
  dialog->VerifyPhoneResult.Invoke(true, "+86 13800138000", "", "123456");
  ASSERT_TRUE(SettleUntil([&] { return !Shown(dialog); })) << ::testing::PrintToString(toasts);
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(window.InformationButton()->Interactable());
  EXPECT_EQ(core->Cache()->UsedAccounts().front(), "+86 13800138000");
}

TEST_F(AccountSdkUIFacadeTest, ADestroyedWindowLeavesNoHandlerAndANewOneWorks) {
  Boot(Distro(2));
  auto& common = Utils::CommonUiUtil::Actions();
  auto& cloud = Utils::CloudSaveUiUtil::Actions();
  const auto counts = [&] {
    return std::vector<std::size_t>{
        common.WaitSmsTextAction.Count(),          common.FocusCheckAction.Count(),
        cloud.SetRegisteViewAccountAction.Count(), cloud.PasswordDiffAction.Count(),
        cloud.AddAccountViewAction.Count(),        cloud.OpenBindPhoneViewAction.Count(),
        cloud.OpenLoginViewAction.Count(),         SdkEvents::All().LoginResultAction.Count(),
        SdkEvents::All().LogoutAction.Count()};
  };
  const auto before = counts();
  auto& window = AccountSdkUIFacade::GetAccountSdkUIFacade();
  EXPECT_NE(counts(), before);
  window.ShowView({});
  window.OpenChangeEmailView();
  window.ChangeEmail()->HideView({});  // hidden views are torn down too
  window.Owner().Destroy();
  runtime.Frame();
  // Every view's and the window's own subscriptions went with it, hidden views' too.
  EXPECT_EQ(counts(), before);
  Utils::CommonUiUtil::SetWaitSmsText(40);
  Utils::EventSystem::Broadcast<>(NewUIEventEnum::OpenPhoneRegisteView);
  Utils::CommonUiUtil::AddFocusCheckAction([] {});
  runtime.Frames(2);

  auto& next = AccountSdkUIFacade::GetAccountSdkUIFacade();
  next.ShowView({});
  Utils::EventSystem::Broadcast<>(NewUIEventEnum::OpenPhoneRegisteView);
  EXPECT_TRUE(Shown(next.PhoneRegiste()));
  EXPECT_FALSE(runtime.Logged("rror"));
  EXPECT_FALSE(runtime.Logged("xception"));
}

TEST_F(AccountSdkUIFacadeTest, ABindingAnsweredAfterTheDialogClosedActsOnNoLaterOpening) {
  auto& window = MakeWindow(Distro(2));
  HoldReplies("/UserProfile/UpdatePasswordAuthInfo", LoginReplyJson());
  manager->Login(ZaraDuz::Config::UniversalSdkType::Guest, ParsedReply());
  window.ShowView({});
  int first = 0;
  int second = 0;
  window.ShowCommonPhoneVerifyView([&] { ++first; });
  auto* dialog = window.PhoneVerify();
  dialog->Picker()->SelectCountryByPhoneCode("86");
  dialog->PhoneNumber()->SetText("13800138000");
  dialog->Sms()->SetText("123456");
  auto& verify = *dialog->Owner().Find("Content/VerifySmsCodeBtn");
  Tap(verify);
  Tap(verify);  // a double tap binds once
  ASSERT_TRUE(AwaitHeld()) << ::testing::PrintToString(toasts);
  runtime.Frames(3);
  EXPECT_EQ(HeldCount(), 1);
  dialog->ClickCloseBtn();
  EXPECT_EQ(first, 1);
  // The next caller's dialog is on screen when the first binding's answer comes.
  window.ShowCommonPhoneVerifyView([&] { ++second; });
  dialog->PhoneNumber()->SetText("13900139000");
  ReleaseReplies();
  ASSERT_TRUE(SettleUntil([&] { return runtime.Logged("BindPhone result"); }));
  Settle(3);
  EXPECT_TRUE(runtime.Logged("that has ended and is dropped"));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(Shown(dialog));
  EXPECT_EQ(dialog->PhoneNumber()->GetText(), "13900139000");
  EXPECT_FALSE(window.InformationButton()->Interactable());
  EXPECT_TRUE(core->Cache()->UsedAccounts().empty());
  dialog->ClickCloseBtn();
  EXPECT_EQ(second, 1);
}

TEST_F(AccountSdkUIFacadeTest, EachCallerOfTheBindingDialogIsDoneOnceHoweverItsOpeningEnds) {
  auto& window = MakeWindow(Distro(2));
  manager->Login(ZaraDuz::Config::UniversalSdkType::Guest, ParsedReply());
  window.ShowView({});
  std::vector<int> done(3);
  // A second caller while the first one's dialog shows: the first is done, the second waits.
  window.ShowCommonPhoneVerifyView([&] { ++done[0]; });
  window.ShowCommonPhoneVerifyView([&] { ++done[1]; });
  auto* dialog = window.PhoneVerify();
  EXPECT_EQ(done, (std::vector<int>{1, 0, 0}));
  EXPECT_TRUE(Shown(dialog));
  EXPECT_EQ(dialog->VerifyPhoneResult.Count(), 1u);
  // Backed out of: done, and the account button works again.
  dialog->OnEvent(Utils::UI::NavigationEvent::Back);
  EXPECT_EQ(done, (std::vector<int>{1, 1, 0}));
  EXPECT_TRUE(window.InformationButton()->Interactable());
  // Torn down with the window.
  window.ShowCommonPhoneVerifyView([&] { ++done[2]; });
  window.Owner().Destroy();
  runtime.Frame();
  EXPECT_EQ(done, (std::vector<int>{1, 1, 1}));
  // No window at all: done at once.
  int without = 0;
  AccountSdkUIFacadePort(qm::engine::Handle<AccountSdkUIFacade>()).ShowCommonPhoneVerifyView([&] {
    ++without;
  });
  EXPECT_EQ(without, 1);
}

TEST_F(AccountSdkUIFacadeTest, TheBindReminderActionRunsOnceWhenItsDialogEndsOrAtOnceWithoutOne) {
  auto& window = MakeWindow(Distro(2));
  manager->Login(ZaraDuz::Config::UniversalSdkType::Email, ParsedReply());
  window.ShowView({});
  int done = 0;
  Utils::CloudSaveUiUtil::OnOpenBindPhoneViewAction([&] { ++done; });
  auto* dialog = window.PhoneVerify();
  ASSERT_TRUE(Shown(dialog));
  EXPECT_EQ(done, 0);
  dialog->ClickExitBtn();
  EXPECT_EQ(done, 1);
  // No dialog open for it: done at once, never at a later dialog's end.
  window.AccountInformation()->SetHideBindPhoneCallback([&] { ++done; });
  EXPECT_EQ(done, 2);
  window.ShowCommonPhoneVerifyView({});
  dialog->ClickCloseBtn();
  EXPECT_EQ(done, 2);
}

TEST_F(AccountSdkUIFacadeTest, APhoneChangeAnsweredAfterTheDialogClosedLeavesTheNextOpeningAlone) {
  auto& window = MakeWindow(Distro(2));
  HoldReplies("/UserProfile/UpdatePasswordAuthInfo", LoginReplyJson());
  manager->Login(ZaraDuz::Config::UniversalSdkType::Phone, ParsedReply());
  manager->State->User->Phone = "+86 13700137000";
  window.ShowView({});
  auto* page = window.AccountInformation();
  page->ClickChangePhoneBtn();
  auto* dialog = window.PhoneVerify();
  dialog->Picker()->SelectCountryByPhoneCode("86");
  dialog->PhoneNumber()->SetText("13800138000");
  dialog->Sms()->SetText("123456");
  dialog->Password()->SetText("abc12345");
  auto& verify = *dialog->Owner().Find("Content/VerifySmsCodeBtn");
  Tap(verify);
  Tap(verify);
  ASSERT_TRUE(AwaitHeld());
  runtime.Frames(3);
  EXPECT_EQ(HeldCount(), 1);
  dialog->ClickExitBtn();
  page->ClickChangePhoneBtn();
  dialog->PhoneNumber()->SetText("13900139000");
  ReleaseReplies();
  ASSERT_TRUE(SettleUntil([&] { return runtime.Logged("change phone result"); }));
  Settle(3);
  EXPECT_TRUE(runtime.Logged("that has ended and is dropped"));
  EXPECT_TRUE(Shown(dialog));
  EXPECT_EQ(dialog->PhoneNumber()->GetText(), "13900139000");
  EXPECT_EQ(dialog->VerifyPhoneResult.Count(), 1u);
  EXPECT_TRUE(core->Cache()->UsedAccounts().empty());
  // The dialog that the change was sent from said nothing to the account page meanwhile.
  EXPECT_FALSE(Shown(page));
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::testing
