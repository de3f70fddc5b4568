// The password change view over the sandbox gateway: the phone and e-mail modes, the account as
// it is sent, the six-digit code, the mismatch marks, and where leaving goes.

#include "account_ui/views/account_change_password_view.h"

#include "account_ui/views/views_fixture.h"
#include "accounts/event_system.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {
namespace {

using ZaraDuz::Config::UniversalSdkType;

// The password grant uses account kind 2 for both login and registration, which admits phone and
// e-mail, so one configuration serves both modes of the view.
const std::string kBothKinds = Accounts::testing::WithGrants(
    R"([{"type": "Guest"}, {"type": "Password", "allowLogin": 2, "allowRegister": {"accountType": 2}}])");

// Boots the distribution for both kinds and records each request to open the login view. Tests
// make a hidden view, open it with options, act on its controls, and then read `loginOpened` or
// the gateway's requests.
class ChangePasswordViewTest : public ViewsTest {
 protected:
  ChangePasswordViewTest() {
    Boot(kBothKinds);
    // The callback captures this fixture, and the event system is reached through static calls
    // rather than owned here. The token is kept so that the destructor can take the listener out
    // before the fixture is gone.
    loginToken_ = Utils::EventSystem::AddListener<std::string>(
        NewUIEventEnum::OpenLoginView,
        std::function<void(std::string)>(
            [this](std::string account) { loginOpened.push_back(account); }));
  }
  ~ChangePasswordViewTest() override {
    Utils::EventSystem::RemoveListener<std::string>(NewUIEventEnum::OpenLoginView, loginToken_);
  }

  AccountChangePasswordView& MakeView() {
    auto& view = *qm::engine::Templates::Current()
                      .Instantiate("AccountSdkPrefabs/AccountChangePasswordView", canvas)
                      .GetComponent<AccountChangePasswordView>();
    // The view starts hidden, so the later Open is a true show of a hidden view and not a repeat
    // on one that is already visible.
    view.HideView({});
    return view;
  }
  void Open(AccountChangePasswordView& view, AccountChangePasswordOptions options) {
    // The options travel inside a std::any. It must hold exactly AccountChangePasswordOptions,
    // since an any gives its value back only under the exact type stored.
    view.ShowView({std::any(std::move(options))});
    runtime.Frames(2);  // the picker starts
  }
  // Fills the passwords and the code and confirms; true when a reset request went out.
  bool Confirm(AccountChangePasswordView& view, std::string& sentBody) {
    // Both fields get the same text, so that the mismatch check does not stop the request.
    view.Password()->SetText("abc12345");
    view.ConfirmPassword()->SetText("abc12345");
    view.Sms()->SetText("123456");
    // Requests sent earlier, during boot for example, stay in the gateway's list. Only growth
    // after the tap counts as a request of this confirmation.
    const auto before = gateway->Requests().size();
    Tap(*view.Owner().Find("Content/ConfirmChangePasswordBtn"));
    Settle(3);
    const bool sent = gateway->Requests().size() > before;
    // The last body is copied only if something was sent. Otherwise `sentBody` keeps what the
    // caller put there, so callers must check the result first.
    if (sent) sentBody = gateway->Requests().back().body;
    return sent;
  }

  // One element per event, holding the account passed along. An empty string means that the login
  // view was asked for without an account.
  std::vector<std::string> loginOpened;

 private:
  Utils::ListenerToken loginToken_ = 0;
};

TEST_F(ChangePasswordViewTest, PhoneModeSendsTheNumberUnderThePickedCode) {
  auto& view = MakeView();
  Open(view, {"912345678", UniversalSdkType::Phone, "84"});
  EXPECT_EQ(view.Picker()->GetSelectedPhoneCode(), "84");
  EXPECT_TRUE(view.Owner().Find("Content/SendSmsContent")->ActiveSelf());
  EXPECT_TRUE(view.Owner().Find("Content/AccountInputField/OnlyPhone")->ActiveSelf());
  EXPECT_FALSE(view.Owner().Find("Content/AccountInputField/OnlyEmail")->ActiveSelf());
  EXPECT_EQ(view.NormalizeAccount(view.Account()->GetText()), "+84 912345678");

  // A number that carries its code goes out as it is, whatever the picker shows.
  EXPECT_EQ(view.NormalizeAccount("+86 13800138000"), "+86 13800138000");

  // Blanks around a national number are trimmed in the field itself.
  view.Account()->SetText(" 912345678 ");
  // The result is ignored on purpose. The call is made for its side effect, which is writing the
  // trimmed number back into the input field.
  view.NormalizeAccount(view.Account()->GetText());
  EXPECT_EQ(view.Account()->GetText(), "912345678");
  std::string body;
  ASSERT_TRUE(Confirm(view, body));
  // The body must carry the code and the trimmed number joined by one space, as NormalizeAccount
  // builds it.
  EXPECT_NE(body.find("+84 912345678"), std::string::npos) << body;
}

TEST_F(ChangePasswordViewTest, EmailModeHidesTheCodeRowAndAnOpeningWithoutOptionsKeepsTheLayout) {
  auto& view = MakeView();
  Open(view, {"player@example.com", UniversalSdkType::Email, std::nullopt});
  EXPECT_FALSE(view.Owner().Find("Content/SendSmsContent")->ActiveSelf());
  EXPECT_FALSE(view.Owner().Find("Content/AccountInputField/PhoneCodeSelector")->ActiveSelf());
  EXPECT_TRUE(view.Owner().Find("Content/AccountInputField/OnlyEmail")->ActiveSelf());
  view.HideView({});
  // Showing without options drops those of the previous opening. The code row stays hidden as
  // e-mail mode left it, while the e-mail marker is switched off too, so neither kind is marked.
  view.ShowView({});
  EXPECT_FALSE(view.Options().has_value());
  EXPECT_FALSE(view.Owner().Find("Content/SendSmsContent")->ActiveSelf());
  EXPECT_FALSE(view.Owner().Find("Content/AccountInputField/OnlyEmail")->ActiveSelf());
  EXPECT_FALSE(view.Owner().Find("Content/AccountInputField/OnlyPhone")->ActiveSelf());
}

TEST_F(ChangePasswordViewTest, TheCodeIsCutToSixDigitsAndMismatchMarksShowForTwoSeconds) {
  auto& view = MakeView();
  Open(view, {"912345678", UniversalSdkType::Phone, "84"});
  view.Sms()->SetText("12345678");
  EXPECT_EQ(view.Sms()->GetText(), "123456");

  auto* mark = view.Password()->Owner().FindChild("DiffImage");
  auto* confirmMark = view.ConfirmPassword()->Owner().FindChild("DiffImage");
  // The action names no view. A visible view answers it by marking both password fields, while a
  // hidden one must ignore it, as the end of this test checks.
  Utils::CloudSaveUiUtil::OnPasswordDiffAction();
  EXPECT_TRUE(mark->ActiveSelf());
  EXPECT_TRUE(confirmMark->ActiveSelf());
  // At 60 frames a second this is about 2.08 seconds, just past the two for which the marks stay.
  runtime.Frames(125);
  EXPECT_FALSE(mark->ActiveSelf());
  EXPECT_FALSE(confirmMark->ActiveSelf());
  view.HideView({});
  Utils::CloudSaveUiUtil::OnPasswordDiffAction();  // not for a hidden view
  EXPECT_FALSE(mark->ActiveSelf());
}

TEST_F(ChangePasswordViewTest, LeavingReturnsToTheLoginViewUnlessSomeoneIsSignedIn) {
  auto& view = MakeView();
  Open(view, {"912345678", UniversalSdkType::Phone, "84"});
  EXPECT_FALSE(view.Account()->ReadOnly());
  Tap(*view.Owner().Find("Title/ExitBtn"));
  // Leaving raises exactly one event, with an empty account, hides the view and clears the typed
  // number.
  EXPECT_EQ(loginOpened, std::vector<std::string>{""});
  EXPECT_FALSE(view.Owner().ActiveSelf());
  EXPECT_EQ(view.Account()->GetText(), "");

  // Right after a phone sign-up nobody is signed in yet: the pending login is offered again.
  manager->State->Status = LoginStatus::RegisteSuccess;
  Open(view, {"912345678", UniversalSdkType::Phone, "84"});
  Tap(*view.Owner().Find("Title/ExitBtn"));
  EXPECT_EQ(loginOpened.size(), 2u);

  // From here on someone is signed in. The account field is locked to the given account, and
  // leaving no longer asks for the login view, so the count stays at 2.
  manager->Login(UniversalSdkType::Guest, ParsedReply());
  Open(view, {"a@b.c", UniversalSdkType::Email, std::nullopt});
  EXPECT_TRUE(view.Account()->ReadOnly());
  Tap(*view.Owner().Find("Title/ExitBtn"));
  EXPECT_EQ(loginOpened.size(), 2u);
}

TEST_F(ChangePasswordViewTest, AViewDestroyedWhileItsRequestRunsIsLeftAlone) {
  // The reply is held back so that the view can be destroyed while its request is still on the
  // way. Without this the answer could arrive first and the case would not be tested.
  HoldReplies("/UserAuth/ResetPasswordByEmail");
  auto& view = MakeView();
  Open(view, {"player@example.com", UniversalSdkType::Email, std::nullopt});
  view.Password()->SetText("abc12345");
  view.ConfirmPassword()->SetText("abc12345");
  auto& confirm = *view.Owner().Find("Content/ConfirmChangePasswordBtn");
  Tap(confirm);
  Tap(confirm);  // a double press: one request, the second press finds the first running
  ASSERT_TRUE(AwaitHeld(1));
  // These frames give a second request time to arrive, so the count of one is not merely read too
  // early.
  runtime.Frames(3);
  EXPECT_EQ(HeldCount(), 1);
  view.Owner().Destroy();
  runtime.Frame();
  // The answer comes only now; its continuation finds the view gone.
  ReleaseReplies();
  // Lets the released answer come in and its continuation run. Only after that do the checks for
  // no opened login view and no logged error mean anything.
  Settle(5);
  EXPECT_TRUE(loginOpened.empty());
  EXPECT_EQ(CountLogged("ChangePassword"), 0);
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/ResetPasswordByEmail").size(), 1u);
}

TEST_F(ChangePasswordViewTest, TheRatingLogoShowsOnlyWhereTheDistributionRequiresIt) {
  struct Case {
    const char* profiles;
    bool shown;
  };
  // The cases are no profile at all, a profile that does not require the logo, and one that does.
  // Only the last may show it, so a missing entry counts as not required.
  for (const auto& c :
       {Case{"", false}, Case{R"(, "profiles": {"vn_logo": {"required": false}})", false},
        Case{R"(, "profiles": {"vn_logo": {"required": true}})", true}}) {
    // Each case boots again with its own configuration. The profile text starts with a comma
    // because it is pasted right after the grantTypes array, and the last two braces close the
    // distribution and the whole object.
    Boot(
        std::string(
            R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "grantTypes": [{"type": "Guest"}])") +
        c.profiles + "}}");
    auto& view = MakeView();
    EXPECT_EQ(view.Owner().Find("Title/vn_cp_icon")->ActiveSelf(), c.shown) << c.profiles;
    view.Owner().Destroy();
  }
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing
