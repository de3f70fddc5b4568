// The change e-mail view over the sandbox gateway: the current address shown only when there is
// one, the refusal to mail a code to it or to no address, the shared resend wait, and the fields
// cleared on hide.

#include "account_ui/views/change_email_view.h"

#include "account_ui/views/views_fixture.h"
#include "accounts/frequent_check_util.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {
namespace {

class ChangeEmailViewTest : public ViewsTest {
 protected:
  ChangeEmailView& MakeView() {
    auto& object =
        qm::engine::Templates::Current().Instantiate("AccountSdkPrefabs/ChangeEmailView", canvas);
    auto& view = *object.GetComponent<ChangeEmailView>();
    view.HideView({});
    return view;
  }
  static std::string SendLabel(ChangeEmailView& view) {
    return view.SendButton()->Owner().Find("Text")->GetComponent<qm::ui::Text>()->GetText();
  }
};

TEST_F(ChangeEmailViewTest, ShowsTheCurrentAddressOnlyWhenTheAccountHasOne) {
  SignIn();
  auto& view = MakeView();
  manager->State->User->Email.reset();
  view.ShowView({});
  EXPECT_FALSE(view.Email()->Owner().ActiveSelf());
  view.HideView({});
  manager->State->User->Email = "a@b.c";
  view.ShowView({});
  EXPECT_TRUE(view.Email()->Owner().ActiveSelf());
  EXPECT_EQ(view.Email()->GetText(), "a@b.c");
}

TEST_F(ChangeEmailViewTest, NoCodeIsMailedToTheCurrentAddress) {
  SignIn();
  manager->State->User->Email = "player@example.com";
  auto& view = MakeView();
  view.ShowView({});
  runtime.Frame();
  const auto before = gateway->Requests().size();
  view.NewEmail()->SetText("player@example.com");
  Tap(view.SendButton()->Owner());
  runtime.Frames(3);
  EXPECT_EQ(toasts, std::vector<std::string>{"请修改不同的邮箱"});
  EXPECT_EQ(gateway->Requests().size(), before);

  // Another letter case is another address: the controller takes it on.
  view.NewEmail()->SetText("Player@example.com");
  Tap(view.SendButton()->Owner());
  EXPECT_TRUE(SettleUntil([&] { return gateway->Requests().size() > before; }));
}

TEST_F(ChangeEmailViewTest, AnEmptyEntryIsAFormatErrorAlsoWithoutACurrentAddress) {
  SignIn();
  manager->State->User->Email.reset();
  auto& view = MakeView();
  view.ShowView({});
  runtime.Frame();
  const auto before = gateway->Requests().size();
  Tap(view.SendButton()->Owner());
  runtime.Frames(3);
  EXPECT_EQ(toasts, std::vector<std::string>{"邮箱格式错误，请输入正确的邮箱格式"});
  EXPECT_EQ(gateway->Requests().size(), before);
}

TEST_F(ChangeEmailViewTest, TheSendButtonSharesTheResendWait) {
  SignIn();
  // A code went out from another view 30 s ago: this view waits out the rest.
  Utils::FrequentCheckUtil::Data().UnFreezeTimeDic[ChangeEmailView::kSendTag] =
      qm::DateTime::Now() + qm::TimeSpan::FromSeconds(30);
  auto& view = MakeView();
  EXPECT_FALSE(view.SendButton()->Interactable());
  runtime.Frames(70);  // the count shows once the first whole second has passed
  EXPECT_EQ(SendLabel(view), "(29)秒后重新获取");

  // A code sent anywhere locks it too, hidden as it is.
  auto& other = MakeView();
  Utils::CommonUiUtil::SetWaitSmsText(60);
  runtime.Frame();
  EXPECT_EQ(SendLabel(other), "(60)秒后重新获取");
  runtime.Frames(61 * 60);
  EXPECT_TRUE(other.SendButton()->Interactable());
  EXPECT_EQ(SendLabel(other), "获取验证码");
}

TEST_F(ChangeEmailViewTest, HidingClearsTheEntriesAndADestroyedViewStopsListening) {
  SignIn();
  auto& view = MakeView();
  view.ShowView({});
  view.NewEmail()->SetText("new@b.c");
  view.Password()->SetText("secret1");
  view.Code()->SetText("123456");
  Tap(*view.Owner().Find("Title/ExitBtn"));
  EXPECT_FALSE(view.Owner().ActiveSelf());
  EXPECT_EQ(view.NewEmail()->GetText(), "");
  EXPECT_EQ(view.Password()->GetText(), "");
  EXPECT_EQ(view.Code()->GetText(), "");

  const auto listeners = Utils::CommonUiUtil::Actions().WaitSmsTextAction.Count();
  view.Owner().Destroy();
  runtime.Frame();
  EXPECT_EQ(Utils::CommonUiUtil::Actions().WaitSmsTextAction.Count(), listeners - 1);
  Utils::CommonUiUtil::SetWaitSmsText(60);
  runtime.Frames(2);
}

TEST_F(ChangeEmailViewTest, OnePressOneChangeAndALateSuccessLeavesTheNextOpeningAlone) {
  SignIn();
  manager->State->User->Email = "player@example.com";
  HoldReplies("/UserProfile/UpdatePasswordAuthInfo", LoginReplyJson());
  auto& view = MakeView();
  view.ShowView({});
  view.NewEmail()->SetText("new@example.com");
  view.Password()->SetText("abc12345");
  view.Code()->SetText("123456");
  auto& change = *view.Owner().Find("EmailLoginRegisteContent/Content/ChangeEmailBtn");
  Tap(change);
  Tap(change);
  ASSERT_TRUE(AwaitHeld());
  runtime.Frames(3);
  EXPECT_EQ(HeldCount(), 1);
  view.HideView({});
  view.ShowView({});
  view.NewEmail()->SetText("other@example.com");
  ReleaseReplies();
  ASSERT_TRUE(SettleUntil([&] { return runtime.Logged("ClickChangeEmailBtn"); }));
  Settle(3);
  EXPECT_TRUE(runtime.Logged("that has ended and is dropped"));
  EXPECT_TRUE(view.Owner().ActiveSelf());
  EXPECT_EQ(view.NewEmail()->GetText(), "other@example.com");
  EXPECT_EQ(gateway->RequestsTo("/UserProfile/UpdatePasswordAuthInfo").size(), 1u);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing
