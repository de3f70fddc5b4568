// The phone sign-up view over the sandbox gateway: consent before any request, the suggested
// number, the password rule line, the two steps with the checked number kept, and leaving.

#include "account_ui/views/phone_registe_view.h"

#include "account_ui/views/views_fixture.h"
#include "accounts/event_system.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {
namespace {

std::string Distro(const std::string& extra, bool registerDisabled = false) {
  // Login takes both kinds and sign-up uses account type 1. As `extra` follows the grant list, it
  // has to be empty or begin with a comma.
  return std::string(R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "grantTypes": [)") +
         R"({"type": "Guest"}, {"type": "Password", "allowLogin": 2, "allowRegister": )" +
         R"({"accountType": 1, "disabled": )" + (registerDisabled ? "true" : "false") + "}}]" +
         extra + "}}";
}

class PhoneRegisteViewTest : public ViewsTest {
 protected:
  // Boots the given configuration, then builds the view under the shared canvas and leaves it
  // hidden, so that a suggestion can be raised ahead of the first opening.
  PhoneRegisteView& MakeView(const std::string& config) {
    Boot(config);
    auto& view = *qm::engine::Templates::Current()
                      .Instantiate("AccountSdkPrefabs/PhoneRegisteView", canvas)
                      .GetComponent<PhoneRegisteView>();
    view.HideView({});
    return view;
  }
  // Two frames run after the showing, so the checks see the view once its opening has had time to
  // act.
  void Open(PhoneRegisteView& view) {
    view.ShowView({});
    runtime.Frames(2);
  }
  qm::engine::GameObject& Node(PhoneRegisteView& view, const std::string& path) {
    return *view.Owner().Find(path);
  }
};

TEST_F(PhoneRegisteViewTest, WithoutConsentTheStepsShakeTheFrameBlinksAndNothingIsSent) {
  auto& view = MakeView(Distro(R"(, "showPrivacyPolicy": 0)"));
  Open(view);
  auto& panel = *qm::ui::RectOf(Node(view, "TwoStepRegiste"));
  const auto home = panel.AnchoredPosition();
  auto& red = Node(view, "TwoStepRegiste/Step1/PrivacyTog/Background_Red");
  // A full number is typed so that the missing consent is all that holds the request back.
  view.PhoneNumber()->SetText("13800138000");
  const auto before = gateway->Requests().size();
  Tap(Node(view, "TwoStepRegiste/Step1/SendSmsBtn"));
  EXPECT_TRUE(view.Shaking());
  float farthest = 0;
  int blinks = 0;
  // Starting from shown means that a red frame already off at the first look counts as a blink.
  bool wasShown = true;
  for (int frame = 0; frame < 120 && view.Shaking(); ++frame) {
    // A press on the other button in the middle of the shake must neither start a second shake nor
    // send anything; the blink count, the resting place and the request count below would all show
    // it.
    if (frame == 2) Tap(Node(view, "TwoStepRegiste/Step1/ConfirmSmsBtn"));  // changes nothing
    const auto at = panel.AnchoredPosition();
    // Keeps the largest shift seen on either axis: a shift of 3 across and -4 down gives 4. It is
    // taken before each frame runs, so the first look is at the state right after the press.
    farthest = std::max({farthest, std::abs(at.x - home.x), std::abs(at.y - home.y)});
    if (wasShown && !red.ActiveSelf()) ++blinks;
    wasShown = red.ActiveSelf();
    runtime.Frame();
  }
  EXPECT_FALSE(view.Shaking());
  EXPECT_LE(farthest, 5);
  // Compared exactly, since the panel has to be set back to its place and not merely end up near
  // it.
  EXPECT_EQ(panel.AnchoredPosition().x, home.x);
  EXPECT_EQ(panel.AnchoredPosition().y, home.y);
  EXPECT_EQ(blinks, 3);
  EXPECT_TRUE(red.ActiveSelf());
  EXPECT_EQ(gateway->Requests().size(), before);

  // Consent given: the frame goes.
  Tap(Node(view, "TwoStepRegiste/Step1/PrivacyTog/Box"));
  EXPECT_TRUE(view.Consent()->IsOn());
  EXPECT_FALSE(red.ActiveSelf());
}

TEST_F(PhoneRegisteViewTest, AShakeCutShortByAHideLeavesTheFormInPlaceAndTheFrameShown) {
  auto& view = MakeView(Distro(R"(, "showPrivacyPolicy": 0)"));
  Open(view);
  auto& panel = *qm::ui::RectOf(Node(view, "TwoStepRegiste"));
  // Read once, before any shake, and used by every check below, so a shift left behind by one cut
  // shake cannot become the starting point of the next without being seen.
  const auto home = panel.AnchoredPosition();
  auto& red = Node(view, "TwoStepRegiste/Step1/PrivacyTog/Background_Red");
  // Cut while the form is shifted, then while the frame blinks off; each later shake starts from
  // the form's own place.
  for (const bool duringBlink : {false, true}) {
    Tap(Node(view, "TwoStepRegiste/Step1/SendSmsBtn"));
    ASSERT_TRUE(view.Shaking());
    // Runs on until the wanted moment: the first round waits for the panel to be off its place on
    // either axis, the second for the red frame to be off. It is an ASSERT because hiding at
    // another moment would prove nothing.
    ASSERT_TRUE(SettleUntil(
        [&] {
          const auto at = panel.AnchoredPosition();
          return duringBlink ? !red.ActiveSelf() : (at.x != home.x || at.y != home.y);
        },
        60));
    view.HideView({});
    runtime.Frames(2);
    Open(view);
    EXPECT_EQ(panel.AnchoredPosition().x, home.x) << duringBlink;
    EXPECT_EQ(panel.AnchoredPosition().y, home.y) << duringBlink;
    EXPECT_TRUE(red.ActiveSelf()) << duringBlink;
  }
  // Hidden and shown again within one frame, and shaken again at once: the new shake starts
  // from the form's place and ends there.
  Tap(Node(view, "TwoStepRegiste/Step1/SendSmsBtn"));
  runtime.Frames(2);
  // No frame runs between the hide and the show, so the panel must be back in place by the calls
  // alone; a reset left for a later frame would fail the next two checks.
  view.HideView({});
  view.ShowView({});
  EXPECT_EQ(panel.AnchoredPosition().x, home.x);
  EXPECT_EQ(panel.AnchoredPosition().y, home.y);
  Tap(Node(view, "TwoStepRegiste/Step1/SendSmsBtn"));
  ASSERT_TRUE(SettleUntil([&] { return !view.Shaking(); }, 120));
  EXPECT_EQ(panel.AnchoredPosition().x, home.x);
  EXPECT_EQ(panel.AnchoredPosition().y, home.y);
  // Shown again while it shakes, without a hide, and shaken again at once, so that two shakes
  // overlap: each shakes about the form's place, which is where it ends.
  for (int round = 0; round < 3; ++round) {
    Tap(Node(view, "TwoStepRegiste/Step1/SendSmsBtn"));
    runtime.Frames(2);
    view.ShowView({});
    Tap(Node(view, "TwoStepRegiste/Step1/SendSmsBtn"));
    runtime.Frames(3);
  }
  ASSERT_TRUE(SettleUntil([&] { return !view.Shaking(); }, 240));
  // The flag has already dropped, but an older shake that it no longer covers would still move the
  // panel within these extra frames.
  runtime.Frames(60);
  EXPECT_EQ(panel.AnchoredPosition().x, home.x);
  EXPECT_EQ(panel.AnchoredPosition().y, home.y);
}

TEST_F(PhoneRegisteViewTest, RegistrationSwitchedOffGivesItsWarningOnly) {
  auto& view = MakeView(Distro(R"(, "showPrivacyPolicy": 1)", true));
  Open(view);
  // With this policy value the consent row is hidden, so consent cannot be what stops the request;
  // the registration switch alone does.
  EXPECT_FALSE(Node(view, "TwoStepRegiste/Step1/PrivacyTog").ActiveSelf());
  view.PhoneNumber()->SetText("13800138000");
  const auto before = gateway->Requests().size();
  Tap(Node(view, "TwoStepRegiste/Step1/SendSmsBtn"));
  runtime.Frames(3);
  EXPECT_EQ(toasts, std::vector<std::string>{"注册功能暂时关闭"});
  EXPECT_EQ(gateway->Requests().size(), before);
}

TEST_F(PhoneRegisteViewTest, ASuggestedNumberPreFillsTheNextOpeningOnce) {
  auto& view = MakeView(Distro(""));
  // The unreadable suggestion comes first to show that it does not get in the way of the good one
  // after it.
  Utils::CloudSaveUiUtil::OnSetRegisteViewAccountAction("not a number");
  Utils::CloudSaveUiUtil::OnSetRegisteViewAccountAction("+86 13800138000");
  Open(view);
  view.ShowView({});  // the picker has started: the suggestion is applied again only when given
  EXPECT_EQ(view.Picker()->GetSelectedPhoneCode(), "86");
  view.HideView({});
  // Another country code is used because 86 is also what the picker gives without a suggestion.
  Utils::CloudSaveUiUtil::OnSetRegisteViewAccountAction("+84 912345678");
  Open(view);
  // The suggestion is split at the space: `+84 912345678` selects code 84 and leaves 912345678 in
  // the field.
  EXPECT_EQ(view.PhoneNumber()->GetText(), "912345678");
  EXPECT_EQ(view.Picker()->GetSelectedPhoneCode(), "84");
  view.HideView({});
  Open(view);
  // The suggestion was used by the opening before, so this one starts with an empty field.
  EXPECT_EQ(view.PhoneNumber()->GetText(), "");
}

TEST_F(PhoneRegisteViewTest, ThePasswordRuleLineFollowsTheDistributionAndMissingRulesCountAsOff) {
  struct Case {
    std::string extra;
    bool complex;
  };
  for (const auto& c :
       {Case{"", false}, Case{R"(, "additionalRules": {"useComplexPasswordCheck": false})", false},
        Case{R"(, "additionalRules": {"useComplexPasswordCheck": true})", true}}) {
    auto& view = MakeView(Distro(c.extra));
    Open(view);
    EXPECT_EQ(view.UseComplexPasswordCheck(), c.complex) << c.extra;
    auto* term =
        Node(view, "TwoStepRegiste/Step2/GuideText").GetComponent<qm::engine::TermComponent>();
    // Stops the test here, as the next check goes through this pointer.
    ASSERT_NE(term, nullptr);
    // The term's key is compared and not its text, so the check does not depend on the language.
    EXPECT_EQ(term->Term(),
              c.complex ? "account/password_special_invalid" : "account/password_len_invalid");
    view.Owner().Destroy();
    runtime.Frame();
  }
}

TEST_F(PhoneRegisteViewTest, LeavingFromTheSecondStepReturnsToTheLoginViewAndRestartsAtStepOne) {
  auto& view = MakeView(Distro(""));
  std::vector<std::string> opened;
  const auto token = Utils::EventSystem::AddListener<std::string>(
      NewUIEventEnum::OpenLoginView,
      std::function<void(std::string)>([&](std::string account) { opened.push_back(account); }));
  Open(view);
  view.PhoneNumber()->SetText(" 13800138000 ");
  // The call trims the field, writes the trimmed number back and returns it behind the selected
  // code: ` 13800138000 ` becomes `13800138000` in the field and `+86 13800138000` as the result.
  EXPECT_EQ(view.NormalizePhoneNumber(), "+86 13800138000");
  EXPECT_EQ(view.PhoneNumber()->GetText(), "13800138000");
  // The step is set directly, which spares this test a code check at the gateway.
  view.SetStep(PhoneRegisteView::TwoStep::SetPassword);
  EXPECT_FALSE(Node(view, "TwoStepRegiste/Step1").ActiveSelf());
  EXPECT_TRUE(Node(view, "TwoStepRegiste/Step2").ActiveSelf());
  view.Password()->SetText("abc12345");
  Tap(Node(view, "TwoStepRegiste/Step2/NotSee"));
  // Looks at the text component, which holds what is drawn; the field's own value would be the
  // same whether masked or not.
  EXPECT_EQ(view.Password()->TextComponent()->GetText(), "abc12345");

  // From step 2 the exit leaves the view altogether instead of going back to step 1.
  Tap(Node(view, "Title/ExitBtn"));
  EXPECT_EQ(opened, std::vector<std::string>{""});
  EXPECT_FALSE(view.Owner().ActiveSelf());
  Open(view);
  EXPECT_EQ(view.CurrentStep(), PhoneRegisteView::TwoStep::VerifyCellPhone);
  EXPECT_EQ(view.PhoneNumber()->GetText(), "");
  EXPECT_EQ(view.Password()->GetText(), "");
  EXPECT_TRUE(Node(view, "TwoStepRegiste/Step2/NotSee").ActiveSelf());  // masked again
  Utils::EventSystem::RemoveListener<std::string>(NewUIEventEnum::OpenLoginView, token);
}

TEST_F(PhoneRegisteViewTest, TheSignUpSendsTheCheckedNumberAndCodeWhateverIsTypedMeanwhile) {
  auto& view = MakeView(Distro(R"(, "showPrivacyPolicy": 1)"));
  std::vector<std::string> added;
  const auto token = Utils::EventSystem::AddListener<std::string>(
      NewUIEventEnum::AddUseAccount,
      std::function<void(std::string)>([&](std::string account) { added.push_back(account); }));
  Open(view);
  // Set up before the press, so the answer to the code check waits until ReleaseReplies and the
  // typing below surely falls between request and answer.
  HoldReplies("/UserAuth/ValidateVerificationCode");
  view.PhoneNumber()->SetText("13800138000");
  view.Sms()->SetText("123456");
  Tap(Node(view, "TwoStepRegiste/Step1/ConfirmSmsBtn"));
  // The request must have gone out with the first number before another is typed.
  ASSERT_TRUE(AwaitHeld());
  // Nothing covers the form while the code is checked, so the player may type on.
  view.PhoneNumber()->SetText("13900139000");
  view.Sms()->SetText("654321");
  ReleaseReplies();
  ASSERT_TRUE(
      SettleUntil([&] { return view.CurrentStep() == PhoneRegisteView::TwoStep::SetPassword; }));

  // Types matching passwords, presses the button and gives back the body of the request that this
  // press sent. Both counts are taken first, so an earlier attempt's request or toast cannot end
  // the wait too soon.
  const auto signUp = [&] {
    const auto before = gateway->RequestsTo("/UserAuth/RegisterByPhone").size();
    const auto toastsBefore = toasts.size();
    view.Password()->SetText("abc12345");
    view.ConfirmPassword()->SetText("abc12345");
    Tap(Node(view, "TwoStepRegiste/Step2/SetPasswordBtn"));
    // Until the refusal's toast: the button takes the next press once its request has ended.
    if (!SettleUntil([&] {
          return gateway->RequestsTo("/UserAuth/RegisterByPhone").size() > before &&
                 toasts.size() > toastsBefore;
        })) {
      // An empty body makes the caller's checks for the number and the code fail, instead of
      // letting an older request pass for this one.
      return std::string();
    }
    Settle(2);  // the overlay goes at the end of a frame
    return gateway->RequestsTo("/UserAuth/RegisterByPhone").back().body;
  };
  // The gateway never issued this code, so it refuses: the view stays at step 2 with the
  // checked values, and the next try sends them again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto body = signUp();
    EXPECT_NE(body.find("+86 13800138000"), std::string::npos) << body;
    EXPECT_NE(body.find("123456"), std::string::npos) << body;
    // The number typed during the check must not reach the sign-up: the view sends what was
    // checked, not what the field holds.
    EXPECT_EQ(body.find("13900139000"), std::string::npos) << body;
    EXPECT_EQ(view.CurrentStep(), PhoneRegisteView::TwoStep::SetPassword);
  }
  // The sign-up was refused both times, so no account may have been announced.
  EXPECT_TRUE(added.empty());
  Utils::EventSystem::RemoveListener<std::string>(NewUIEventEnum::AddUseAccount, token);
}

TEST_F(PhoneRegisteViewTest, ACodeCheckAnsweredAfterThePlayerLeftActsOnNoLaterOpening) {
  auto& view = MakeView(Distro(""));
  Open(view);
  HoldReplies("/UserAuth/ValidateVerificationCode");
  view.PhoneNumber()->SetText("13800138000");
  view.Sms()->SetText("123456");
  auto& confirm = Node(view, "TwoStepRegiste/Step1/ConfirmSmsBtn");
  Tap(confirm);
  Tap(confirm);  // a double press sends one check
  ASSERT_TRUE(AwaitHeld());
  // Gives a second request time to arrive before the held ones are counted.
  runtime.Frames(3);
  EXPECT_EQ(HeldCount(), 1);
  // The player leaves and comes back to sign up another number.
  Tap(Node(view, "Title/ExitBtn"));
  // The old check is still unanswered while this new opening starts; its answer then comes in
  // under an opening it does not belong to.
  Open(view);
  view.PhoneNumber()->SetText("13900139000");
  ReleaseReplies();
  // A dropped answer changes nothing on the screen, so the log line is what tells that it has
  // arrived.
  ASSERT_TRUE(SettleUntil([&] { return runtime.Logged("ClickThreeStep2ConfirmSmsBtn result"); }));
  Settle(3);
  EXPECT_TRUE(runtime.Logged("that has ended and is dropped"));
  EXPECT_EQ(view.CurrentStep(), PhoneRegisteView::TwoStep::VerifyCellPhone);
  // Had the late answer been taken, the first number would stand here as checked and the view
  // would be at step 2.
  EXPECT_EQ(view.VerifiedPhoneNumber(), "");
  EXPECT_EQ(view.PhoneNumber()->GetText(), "13900139000");
  EXPECT_TRUE(Node(view, "TwoStepRegiste/Step1").ActiveSelf());
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing
