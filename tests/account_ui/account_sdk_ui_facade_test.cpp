// The login window over the sandbox gateway: the login and registration views that the
// distribution uses, the routes of the views' events, the corner buttons, the phone-binding
// dialog, the focus queue, and a window destroyed and made again.

#include "account_ui/account_sdk_ui_facade.h"

#include "account_ui/views/views_fixture.h"
#include "accounts/event_system.h"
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

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::testing
