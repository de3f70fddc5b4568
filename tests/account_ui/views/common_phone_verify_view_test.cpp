// The phone verification view over the sandbox gateway: the number as it is sent, the refusal of
// the last login account, the result event, and what every hide resets.

#include "account_ui/views/common_phone_verify_view.h"

#include <stdexcept>

#include "account_ui/views/views_fixture.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {
namespace {

class PhoneVerifyViewTest : public ViewsTest {
 protected:
  PhoneVerifyViewTest() { SignIn(); }

  CommonPhoneVerifyView& MakeView() {
    auto& view = *qm::engine::Templates::Current()
                      .Instantiate("AccountSdkPrefabs/CommonPhoneVerifyView", canvas)
                      .GetComponent<CommonPhoneVerifyView>();
    view.HideView({});
    return view;
  }
  void Open(CommonPhoneVerifyView& view) {
    view.SetTitleGa(view.BindPhoneImageGa());
    view.SetTitleText("绑定手机").SetGuideText("<color=#E5484D>绑定</color>后可用手机号登录");
    view.ShowView({});
    runtime.Frames(2);
    view.Picker()->SelectCountryByPhoneCode("86");
  }
  qm::engine::GameObject& Node(CommonPhoneVerifyView& view, const char* path) {
    return *view.Owner().Find(path);
  }
};

TEST_F(PhoneVerifyViewTest, VerifyHandsTheEntriesToTheCallerUnderThePickedCode) {
  auto& view = MakeView();
  Open(view);
  EXPECT_TRUE(view.BindPhoneImageGa()->ActiveSelf());
  EXPECT_FALSE(view.ChangePhoneImageGa()->ActiveSelf());
  std::vector<std::string> got;
  view.VerifyPhoneResult.Add(
      [&](bool ok, const std::string& number, const std::string& password,
          const std::string& code) { got = {ok ? "true" : "false", number, password, code}; });
  view.PhoneNumber()->SetText(" 13800138000 ");
  view.Sms()->SetText("12345678");  // pasted: only six stay
  view.Password()->SetText("abc12345");
  // Tested as typed: the first press hands on the blanks and trims the field, the next one the
  // number under its code.
  Tap(Node(view, "Content/VerifySmsCodeBtn"));
  EXPECT_EQ(got, (std::vector<std::string>{"true", " 13800138000 ", "abc12345", "123456"}));
  EXPECT_EQ(view.PhoneNumber()->GetText(), "13800138000");
  Tap(Node(view, "Content/VerifySmsCodeBtn"));
  EXPECT_EQ(got, (std::vector<std::string>{"true", "+86 13800138000", "abc12345", "123456"}));
  // A number that carries its code is passed on as typed.
  EXPECT_EQ(view.NormalizeAccount("+86 13800138000"), "+86 13800138000");

  // After a hide nobody listens any more.
  view.HideView({});
  Open(view);
  got.clear();
  Tap(Node(view, "Content/VerifySmsCodeBtn"));
  EXPECT_TRUE(got.empty());
}

TEST_F(PhoneVerifyViewTest, TheLastLoginAccountIsRefusedAndOtherNumbersGoToTheController) {
  auto& view = MakeView();
  Open(view);
  // Nobody logged in with a password: an empty field is not the last account.
  view.PhoneNumber()->SetText("");
  Tap(Node(view, "Content/SmsContent/SendSmsBtn"));
  runtime.Frames(2);
  EXPECT_TRUE(toasts.empty() || toasts.back() != "请修改不同的手机号");

  manager->State->View.LastLoginAccount = "13800138000";
  view.PhoneNumber()->SetText("13800138000");
  toasts.clear();
  Tap(Node(view, "Content/SmsContent/SendSmsBtn"));
  EXPECT_EQ(toasts, std::vector<std::string>{"请修改不同的手机号"});
}

TEST_F(PhoneVerifyViewTest, EveryHideResetsTheFormForTheNextCaller) {
  auto& view = MakeView();
  int closes = 0;
  int afterHides = 0;
  view.SetDirectClose([&] { ++closes; });
  view.Password()->Owner().SetActive(false);  // this caller needs no password
  view.AfterHideView.Add([&] { ++afterHides; });
  Open(view);
  EXPECT_TRUE(view.DirectClose());
  EXPECT_FALSE(Node(view, "Title/ExitBtn").ActiveSelf());
  Tap(Node(view, "Title/CloseBtn"));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(afterHides, 1);
  EXPECT_FALSE(view.DirectClose());
  EXPECT_TRUE(view.Password()->Owner().ActiveSelf());

  // A hide by the caller after a successful binding ends the direct-close mode too.
  view.SetDirectClose([&] { ++closes; });
  Open(view);
  view.HideView({});
  EXPECT_FALSE(view.DirectClose());
  EXPECT_TRUE(Node(view, "Title/ExitBtn").ActiveSelf());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(afterHides, 1);  // it ran at its own opening's hide only

  // A throwing after-hide handler is logged and the hide goes on.
  Open(view);
  view.AfterHideView.Add([] { throw std::runtime_error("caller failed"); });
  view.AfterHideView.Add([&] { ++afterHides; });
  view.PhoneNumber()->SetText("13800138000");
  view.HideView({});
  EXPECT_EQ(afterHides, 1);
  EXPECT_TRUE(runtime.Logged("CommonPhoneVerifyView AfterHideView Err caller failed"));
  EXPECT_EQ(view.PhoneNumber()->GetText(), "");
  EXPECT_FALSE(view.Owner().ActiveSelf());
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing
