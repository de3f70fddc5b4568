// Bad input into every form of the login window over the sandbox gateway: empty, overlong, pasted
// and non-Latin text in each field, each button pressed twice in one frame, and each form
// destroyed while its request is held. None may let an exception out of a frame or a handler; the
// forms answer with their toasts or nothing.

#include <functional>
#include <string>
#include <vector>

#include "account_ui/kit/ui_util.h"
#include "account_ui/kit/ui_window_dialog.h"
#include "account_ui/views/account_change_password_options.h"
#include "account_ui/views/account_change_password_view.h"
#include "account_ui/views/common_phone_verify_view.h"
#include "account_ui/views/views_fixture.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/input_field.h"
#include "platform/ui/toggle.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {
namespace {

using qm::engine::GameObject;
using qm::engine::Handle;
using ZaraDuz::Config::UniversalSdkType;

const std::string kBothKinds = Accounts::testing::WithGrants(
    R"([{"type": "Guest"}, {"type": "Password", "allowLogin": 2, "allowRegister": {"accountType": 2}}])");

struct Form {
  const char* name;
  const char* path;  // the view's template
  bool signedIn;
  const char* submit;  // the button that sends the form's request
  // Shows the view as its caller does.
  std::function<void(Utils::UI::BaseUIView&)> open;
};

const std::vector<Form>& Forms() {
  static const std::vector<Form> forms{
      {"password login", "AccountSdkPrefabs/AccountLoginView", false,
       "AccountLoginContent/LoginBtn", [](auto& view) { view.ShowView({}); }},
      {"e-mail login and registration", "AccountSdkPrefabs/EmailLoginRegisteView", false,
       "EmailLoginRegisteContent/LoginView/LoginBtn", [](auto& view) { view.ShowView({}); }},
      {"phone registration", "AccountSdkPrefabs/PhoneRegisteView", false,
       "TwoStepRegiste/Step1/SendSmsBtn", [](auto& view) { view.ShowView({}); }},
      {"phone verification", "AccountSdkPrefabs/CommonPhoneVerifyView", true,
       "Content/SmsContent/SendSmsBtn",
       [](auto& view) {
         auto& verify = static_cast<CommonPhoneVerifyView&>(view);
         verify.SetTitleGa(verify.BindPhoneImageGa());
         verify.SetTitleText("绑定手机").SetGuideText("绑定后可用手机号登录");
         verify.ShowView({});
       }},
      {"password change", "AccountSdkPrefabs/AccountChangePasswordView", false,
       "Content/ConfirmChangePasswordBtn",
       [](auto& view) {
         view.ShowView({std::any(
             AccountChangePasswordOptions{"13800138000", UniversalSdkType::Phone, "86"})});
       }},
      {"change e-mail", "AccountSdkPrefabs/ChangeEmailView", true,
       "EmailLoginRegisteContent/Content/VerificationCodeContent/SendVerificationCodeBtn",
       [](auto& view) { view.ShowView({}); }},
      {"account page", "AccountSdkPrefabs/AccountInformationView", true, "BtnContent/LogOutBtn",
       [](auto& view) { view.ShowView({}); }},
  };
  return forms;
}

// What a player may put into a field: how it arrives, and the text.
enum class Arrives { Cleared, Typed, Pasted };
struct Input {
  const char* name;
  Arrives how;
  std::string text;
};

const std::vector<Input>& Inputs() {
  static const std::vector<Input> inputs{
      {"empty", Arrives::Cleared, ""},
      {"overlong", Arrives::Typed, std::string(400, '8') + std::string(200, 'w')},
      {"pasted", Arrives::Pasted, "  +86 138 0013 8000 \n\ta@b.c\r\n"},
      {"non-Latin", Arrives::Typed,
       "密码Mật "
       "khẩu\xF0\x9F\x98\x80\xE2\x80\xAE\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\xE3\x80\x80"},
  };
  return inputs;
}

class BadInputTest : public ViewsTest {
 protected:
  // The window's dialogs and loading overlay, as the accounts bootstrap installs them.
  BadInputTest() {
    auto& actions = Utils::CommonUiUtil::Actions();
    tokens_.push_back(actions.ShowDialogAction.Add(
        [](const Utils::UiParent& parent, const std::string& title, const std::string& content,
           const Utils::UiAction& ok, const Utils::UiAction& cancel,
           Utils::CommonUiUtil::DialogOption option) {
          Utils::UI::UiUtil::ShowDialogWindow(Utils::UI::TransformOf(parent), title, content, ok,
                                              cancel, option);
        }));
    newDialogToken_ = actions.ShowNewDialogAction.Add(
        [](const Utils::UiParent& parent, const std::string& title, const std::string& content,
           const Utils::CommonUiUtil::LabelledAction& ok,
           const Utils::CommonUiUtil::LabelledAction& cancel) {
          Utils::UI::UiUtil::ShowDialogWindow(Utils::UI::TransformOf(parent), title, content, ok,
                                              cancel);
        });
    loadingToken_ = actions.ShowLoadingAction.Add(
        [](const Utils::UiParent& parent, float seconds, const std::string&) {
          Utils::UI::UiUtil::ShowLoadingWindow(Utils::UI::TransformOf(parent), seconds);
        });
    unloadingToken_ = actions.HideLoadingAction.Add([](const Utils::UiParent& parent) {
      Utils::UI::UiUtil::HideLoadingWindow(Utils::UI::TransformOf(parent));
    });
  }
  ~BadInputTest() override {
    auto& actions = Utils::CommonUiUtil::Actions();
    for (const auto token : tokens_)
      actions.ShowDialogAction.Remove(token);
    actions.ShowNewDialogAction.Remove(newDialogToken_);
    actions.ShowLoadingAction.Remove(loadingToken_);
    actions.HideLoadingAction.Remove(unloadingToken_);
  }

  Utils::UI::BaseUIView& Make(const Form& form) {
    Boot(kBothKinds);
    if (form.signedIn) manager->Login(UniversalSdkType::Email, ParsedReply());
    auto& root = qm::engine::Templates::Current().Instantiate(form.path, canvas);
    auto& view = *root.GetComponent<Utils::UI::BaseUIView>();
    view.HideView({});
    form.open(view);
    runtime.Frames(2);  // the pickers start
    return view;
  }

  static std::vector<Handle<qm::ui::InputField>> Fields(GameObject& root) {
    std::vector<Handle<qm::ui::InputField>> fields;
    for (auto* field : root.GetComponentsInChildren<qm::ui::InputField>()) {
      if (field->IsActiveAndEnabled() && field->IsInteractable() && !field->ReadOnly())
        fields.emplace_back(*field);
    }
    return fields;
  }

  static void Enter(qm::ui::InputField& field, const Input& input) {
    auto& ui = qm::ui::UiSystem::Current();
    field.ActivateInputField();
    ui.Dispatch(qm::ui::KeyInput{qm::ui::Key::SelectAll});
    ui.Dispatch(qm::ui::KeyInput{qm::ui::Key::Backspace});
    switch (input.how) {
      case Arrives::Cleared:
        break;
      case Arrives::Typed:
        ui.Dispatch(qm::ui::TextInput{input.text});
        break;
      case Arrives::Pasted:
        qm::ui::Clipboard::Current().SetText(input.text);
        ui.Dispatch(qm::ui::KeyInput{qm::ui::Key::Paste});
        break;
    }
    field.DeactivateInputField();
  }

  // Every button of the view that shows, each pressed twice in one frame; the ways out last.
  void PressEveryButtonTwice(GameObject& root) {
    std::vector<Handle<qm::ui::Button>> buttons;
    std::vector<Handle<qm::ui::Button>> exits;
    for (auto* button : root.GetComponentsInChildren<qm::ui::Button>()) {
      const auto& name = button->Owner().Name();
      (name == "ExitBtn" || name == "CloseBtn" ? exits : buttons).emplace_back(*button);
    }
    buttons.insert(buttons.end(), exits.begin(), exits.end());
    for (const auto& handle : buttons) {
      auto* button = handle.TryGet();
      if (!button || !button->IsActiveAndEnabled() || !button->Interactable()) continue;
      Tap(button->Owner());
      Tap(button->Owner());
      Settle(2);
    }
  }

  // Lines of exceptions that left a frame, a handler or a detached task.
  std::vector<std::string> Escaped() const {
    std::vector<std::string> lines;
    for (const auto& line : runtime.Lines()) {
      if (line.starts_with("Exception")) lines.push_back(line);
    }
    return lines;
  }

  std::vector<Utils::SlotToken> tokens_;
  Utils::SlotToken newDialogToken_ = 0;
  Utils::SlotToken loadingToken_ = 0;
  Utils::SlotToken unloadingToken_ = 0;

  // Destroys the view and whatever it opened on the canvas (dialogs, overlays).
  void TearDownForm(GameObject& root) {
    root.Destroy();
    for (auto* child : canvas->Children())
      child->Destroy();
    Settle(2);
  }
};

TEST_F(BadInputTest, EveryKindOfInputInEveryFieldThenEveryButtonTwiceLetsNothingEscape) {
  for (const auto& form : Forms()) {
    for (const auto& input : Inputs()) {
      SCOPED_TRACE(std::string(form.name) + ", " + input.name);
      auto& root = Make(form).Owner();
      const auto fields = Fields(root);
      // The account page's rows are read-only: its input is its buttons.
      EXPECT_EQ(fields.empty(), std::string(form.name) == "account page");
      for (const auto& field : fields) {
        if (auto* live = field.TryGet()) Enter(*live, input);
      }
      Settle(1);
      toasts.clear();
      PressEveryButtonTwice(root);
      EXPECT_EQ(Escaped(), std::vector<std::string>{});
      for (const auto& toast : toasts)
        EXPECT_FALSE(toast.empty());
      TearDownForm(root);
    }
  }
}

// Values that pass each form's checks, by field name.
std::string ValidFor(const std::string& field) {
  if (field.find("Sms") != std::string::npos || field.find("VerificationCode") != std::string::npos)
    return "123456";
  if (field.find("Password") != std::string::npos) return "abc12345";
  if (field.find("NewEmail") != std::string::npos) return "new@example.com";
  if (field.find("Email") != std::string::npos) return "player@example.com";
  return "13800138000";
}

TEST_F(BadInputTest, AFormDestroyedWhileItsRequestIsHeldIsLeftAlone) {
  for (const auto* path :
       {"/UserAuth/Login", "/UserAuth/RegisterByPhone", "/UserAuth/RegisterByEmail",
        "/UserAuth/SendVerificationCode", "/UserAuth/ValidateVerificationCode",
        "/UserAuth/ResetPasswordByEmail", "/UserAuth/ResetPasswordByPhone",
        "/UserProfile/UpdatePasswordAuthInfo", "/UserProfile/Logout"}) {
    HoldReplies(path);
  }
  int held = 0;
  for (const auto& form : Forms()) {
    SCOPED_TRACE(form.name);
    auto& root = Make(form).Owner();
    for (auto* toggle : root.GetComponentsInChildren<qm::ui::Toggle>())
      toggle->SetIsOn(true);
    for (const auto& field : Fields(root)) {
      if (auto* live = field.TryGet()) live->SetText(ValidFor(live->Owner().Name()));
    }
    auto* submit = root.Find(form.submit);
    ASSERT_NE(submit, nullptr);
    Tap(*submit);
    // The request goes out on other threads, perhaps after a frame or a confirmation. The account
    // page's sign-out, confirmed, ends the session here and sends nothing to wait for.
    const bool sends = std::string(form.name) != "account page";
    for (int frame = 0;
         frame < (sends ? 3000 : 5) && !AwaitHeld(held + 1, std::chrono::milliseconds(1));
         ++frame) {
      auto* dialog = canvas->GetComponentInChildren<Utils::UI::UIWindowDialog>();
      if (dialog && !dialog->Owner().IsDoomed()) Tap(dialog->Agree()->Owner());
      runtime.Frame();
    }
    EXPECT_EQ(HeldCount(), held + (sends ? 1 : 0));
    held = HeldCount();
    root.Destroy();
    // The next form's send button waits out the resend countdown that this one started.
    runtime.Frame(std::chrono::seconds(61));
  }
  ReleaseReplies();
  Settle(5);
  EXPECT_EQ(Escaped(), std::vector<std::string>{});
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing
