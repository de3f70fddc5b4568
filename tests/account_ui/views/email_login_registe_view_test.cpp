// The e-mail login and sign-up view over the sandbox gateway: the registration switch, the
// suggested address, the exit button of each page, consent, a sign-up that returns to the login
// page with the new address, the mismatch marks, the hint held on the info button and the logo.

#include "account_ui/views/email_login_registe_view.h"

#include "account_ui/views/views_fixture.h"
#include "accounts/event_system.h"
#include "sandbox/gateway/gateway.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {
namespace {

// A password grant whose login takes `login` (0 e-mail, 2 phone and e-mail).
std::string Distro(int login, const std::string& extra = "", bool registerDisabled = false) {
  // `extra` lands after the grant list and before the braces that close the distribution, so it
  // must be empty or start with a comma, as `, "showPrivacyPolicy": 0` does; anything else breaks
  // the JSON.
  return std::string(R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "grantTypes": [)") +
         R"({"type": "Password", "allowLogin": )" + std::to_string(login) +
         R"(, "allowRegister": {"accountType": 0, "disabled": )" +
         (registerDisabled ? "true" : "false") + "}}]" + extra + "}}";
}

// Paths start at the view's own node and end in a slash, so a test appends just the node's name.
constexpr const char* kLogin = "EmailLoginRegisteContent/LoginView/";
constexpr const char* kRegiste = "EmailLoginRegisteContent/RegisteView/";

class EmailLoginRegisteViewTest : public ViewsTest {
 protected:
  // The view is returned hidden, so a test can raise events before the first opening and choose
  // when that comes. The reference is dead once the view's owner is destroyed.
  EmailLoginRegisteView& MakeView(const std::string& config) {
    Boot(config);
    auto& view = *qm::engine::Templates::Current()
                      .Instantiate("AccountSdkPrefabs/EmailLoginRegisteView", canvas)
                      .GetComponent<EmailLoginRegisteView>();
    view.HideView({});
    return view;
  }
  void Open(EmailLoginRegisteView& view) {
    view.ShowView({});
    runtime.Frames(2);
  }
  // Throws with the path, so a renamed node fails the test by name instead of through a null
  // pointer.
  static qm::engine::GameObject& Node(EmailLoginRegisteView& view, const std::string& path) {
    auto* node = view.Owner().Find(path);
    if (!node) throw std::runtime_error("no node " + path);
    return *node;
  }
  std::string Title(EmailLoginRegisteView& view) {
    return Node(view, "Title/Text").GetComponent<qm::ui::Text>()->GetText();
  }
};

TEST_F(EmailLoginRegisteViewTest, RegistrationSwitchedOffGivesItsWarningOnBothButtons) {
  auto& view = MakeView(Distro(0, "", true));
  Open(view);
  // Counted after the opening, so that requests made by the boot or by the opening itself do not
  // blur the check at the end.
  const auto before = gateway->Requests().size();
  Tap(Node(view, std::string(kLogin) + "RegisteViewBtn"));
  EXPECT_TRUE(view.OnLoginPage());
  // Called directly because the refused switch left the view on the login page, where the sign-up
  // page's button cannot be tapped.
  view.ClickRegisteBtn();
  runtime.Frames(3);
  EXPECT_EQ(toasts, (std::vector<std::string>{"注册功能暂时关闭", "注册功能暂时关闭"}));
  EXPECT_EQ(gateway->Requests().size(), before);
}

TEST_F(EmailLoginRegisteViewTest, ASuggestedAddressFillsTheSignUpPageOnceAndExitDependsOnTheKinds) {
  struct Case {
    int login;
    bool handsOver;
  };
  for (const auto& c : {Case{0, false}, Case{2, true}}) {
    auto& view = MakeView(Distro(c.login));
    std::vector<std::string> opened;
    bool closed = false;
    // Both listeners capture locals of this loop pass by reference, so they must be removed before
    // the pass ends.
    const auto onOpen = Utils::EventSystem::AddListener<std::string>(
        NewUIEventEnum::OpenLoginView,
        std::function<void(std::string)>([&](std::string account) { opened.push_back(account); }));
    const auto onClose = Utils::EventSystem::AddListener<>(
        NewUIEventEnum::CloseCloudSaveView, std::function<void()>([&] { closed = true; }));
    // Raised while the view is hidden: kept for the next opening of the sign-up page.
    Utils::CloudSaveUiUtil::OnSetRegisteViewAccountAction("new@player.cn");
    Open(view);
    EXPECT_EQ(Title(view), "登录");
    Tap(Node(view, std::string(kLogin) + "RegisteViewBtn"));
    EXPECT_FALSE(view.OnLoginPage());
    EXPECT_EQ(Title(view), "注册");
    EXPECT_EQ(view.RegisteEmail()->GetText(), "new@player.cn");
    // Filling the field uses the suggestion up, which is why a later visit to the page does not
    // fill it again.
    EXPECT_EQ(view.SuggestedAccount(), "");

    Tap(Node(view, "Title/ExitBtn"));
    // With both kinds of account the exit hides this view and asks for the login view with an
    // empty account. With e-mail alone the view goes back to its own login page and raises
    // nothing.
    if (c.handsOver) {
      EXPECT_FALSE(view.Owner().ActiveSelf());
      EXPECT_EQ(opened, std::vector<std::string>{""});
      // The view was hidden by its exit, so it is opened again to bring both cases to the login
      // page for the steps below.
      Open(view);
    } else {
      EXPECT_TRUE(view.OnLoginPage());
      EXPECT_TRUE(opened.empty());
    }
    Tap(Node(view, std::string(kLogin) + "RegisteViewBtn"));
    // Hiding and reopening clears the field and no suggestion is left to refill it, while a mere
    // change of page keeps the text.
    EXPECT_EQ(view.RegisteEmail()->GetText(), c.handsOver ? "" : "new@player.cn");
    view.ClickLoginViewBtn2();
    EXPECT_FALSE(closed);
    Tap(Node(view, "Title/ExitBtn"));  // on the login page: the login window closes
    EXPECT_TRUE(closed);
    Utils::EventSystem::RemoveListener<std::string>(NewUIEventEnum::OpenLoginView, onOpen);
    Utils::EventSystem::RemoveListener<>(NewUIEventEnum::CloseCloudSaveView, onClose);
    view.Owner().Destroy();
    runtime.Frame();
  }
}

TEST_F(EmailLoginRegisteViewTest, SignUpNeedsConsentThenReturnsToTheLoginPageWithTheAddress) {
  auto& view = MakeView(Distro(0, R"(, "showPrivacyPolicy": 0)"));
  // The canned `{}` stands for success, so the test needs no verification code or stored account.
  gateway->Override("POST", "/UserAuth/RegisterByEmail", [](const qm::sandbox::GatewayRequest&) {
    qm::sandbox::GatewayReply reply;
    reply.body = "{}";
    return reply;
  });
  Open(view);
  Tap(Node(view, std::string(kLogin) + "RegisteViewBtn"));
  view.RegisteEmail()->SetText("new@player.cn");
  view.RegistePassword()->SetText("reedBed42");
  view.RegisteConfirmPassword()->SetText("reedBed42");
  auto& content = *qm::ui::RectOf(Node(view, "EmailLoginRegisteContent"));
  // Read before the first press, because the shake moves this node and must put it back exactly
  // here.
  const auto home = content.AnchoredPosition();
  auto& red = Node(view, std::string(kRegiste) + "PrivacyTog/Background_Red");
  Tap(Node(view, std::string(kRegiste) + "RegisteBtn"));
  EXPECT_TRUE(view.Shaking());
  int blinks = 0;
  bool wasShown = red.ActiveSelf();
  // Each pass looks at the red frame before running the next frame and counts the changes from
  // shown to hidden: on, off, on, off, on, off, on makes 3. The limit of 120 keeps a shake that
  // never ends from hanging the test.
  for (int frame = 0; frame < 120 && view.Shaking(); ++frame) {
    if (wasShown && !red.ActiveSelf()) ++blinks;
    wasShown = red.ActiveSelf();
    runtime.Frame();
  }
  EXPECT_EQ(blinks, 3);
  EXPECT_EQ(content.AnchoredPosition().x, home.x);
  EXPECT_TRUE(red.ActiveSelf());
  EXPECT_TRUE(gateway->RequestsTo("/UserAuth/RegisterByEmail").empty());

  Tap(Node(view, std::string(kRegiste) + "PrivacyTog/Box"));
  EXPECT_FALSE(red.ActiveSelf());
  Tap(Node(view, std::string(kRegiste) + "RegisteBtn"));
  ASSERT_TRUE(SettleUntil([&] { return view.OnLoginPage(); }));
  // One request in all: the press without consent sent none and the press with it sent one.
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/RegisterByEmail").size(), 1u);
  EXPECT_EQ(view.LoginEmail()->GetText(), "new@player.cn");
  EXPECT_EQ(Title(view), "登录");
}

TEST_F(EmailLoginRegisteViewTest, MismatchMarksOnlyWhileShownAndTheHintWhileHeld) {
  auto& view = MakeView(Distro(0));
  auto& mark = Node(
      view, std::string(kRegiste) + "RegistePasswordContent/RegistePasswordInputField/DiffImage");
  auto& confirmMark =
      Node(view, std::string(kRegiste) + "RegisteConfirmPasswordInputField/DiffImage");
  Utils::CloudSaveUiUtil::OnPasswordDiffAction();  // hidden: nothing
  EXPECT_FALSE(mark.ActiveSelf());
  Open(view);
  view.ClickRegisteViewBtn1();
  Utils::CloudSaveUiUtil::OnPasswordDiffAction();
  EXPECT_TRUE(mark.ActiveSelf());
  EXPECT_TRUE(confirmMark.ActiveSelf());
  runtime.Frames(60 * 2 + 5);
  EXPECT_FALSE(mark.ActiveSelf());
  EXPECT_FALSE(confirmMark.ActiveSelf());

  // Holding the info button shows the hint until release.
  auto& info = Node(view, std::string(kRegiste) + "RegisteEmailContent/infoBtn");
  auto& hint = Node(view, std::string(kRegiste) + "RegisteEmailContent/Explain");
  auto& ui = qm::ui::UiSystem::Current();
  // The layout is brought up to date before the rectangle is read, since the pointer position is
  // worked out from it.
  ui.UpdateLayout();
  const auto rect = qm::ui::RectOf(info)->ScreenRect();
  qm::ui::PointerInput input;
  input.position = {rect.x + rect.width / 2, rect.y + rect.height / 2};
  // Down and Up are sent by hand because a tap includes its own release, and the hint has to be
  // seen in between.
  input.phase = qm::ui::PointerPhase::Down;
  ui.Dispatch(input);
  runtime.Frames(3);
  EXPECT_TRUE(hint.ActiveSelf());
  EXPECT_EQ(hint.GetComponent<qm::ui::Text>()->GetText(),
            "账号仅支持邮箱输入，且确保为有效正确的邮箱");
  input.phase = qm::ui::PointerPhase::Up;
  ui.Dispatch(input);
  // No frame runs after the release, so the hint must go within the dispatch itself.
  EXPECT_FALSE(hint.ActiveSelf());
}

TEST_F(EmailLoginRegisteViewTest, ThePartnerLogoAndTheExitFollowTheDistribution) {
  struct Case {
    std::string extra;
    bool logo, exit;
    bool forceLogin = false;
  };
  // A missing logo profile and one with `required` false both leave the logo hidden; a forced
  // login takes the exit button away.
  for (const auto& c :
       {Case{"", false, true}, Case{R"(, "profiles": {"vn_logo": {"required": true}})", true, true},
        Case{R"(, "profiles": {"vn_logo": {"required": false}})", false, true},
        Case{"", false, false, true}}) {
    auto config = Distro(0, c.extra);
    if (c.forceLogin) {
      // 18 is the length of `"type": "Password"`, which the new text repeats before adding the
      // flag. The search text must match what Distro writes, or `replace` throws.
      config.replace(config.find(R"("type": "Password")"), 18,
                     R"("type": "Password", "forceLogin": true)");
    }
    auto& view = MakeView(config);
    Open(view);
    EXPECT_EQ(Node(view, "Title/vn_cp_icon").ActiveSelf(), c.logo) << c.extra;
    EXPECT_EQ(Node(view, "Title/ExitBtn").ActiveSelf(), c.exit) << c.extra;
    view.Owner().Destroy();
    runtime.Frame();
  }
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing
