#pragma once

// The view in which a signed-in player replaces the account's e-mail address: the current address
// (when there is one), the new one, the password and the code mailed to the new address. The
// account controller checks, sends and reports; the view only refuses to send a code to the
// address the account already has. Its send button shares the resend wait of every send button.
//
// Main thread only; a request that ends after the view was destroyed reaches nothing.

#include <string>

#include "account_ui/kit/base_ui_view.h"
#include "account_ui/kit/view_request.h"
#include "accounts/multicast.h"
#include "platform/async/task.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/sprite.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class ChangeEmailView : public Utils::UI::BaseUIView {
 public:
  static constexpr const char* kSendTag = "SendSmsCodeTag";

  void InitView() override;
  void ShowView(const Utils::UI::ViewArgs& objects) override;
  void HideView(const Utils::UI::ViewArgs& objects) override;

  void ShowVerificationCodeIntervalText(float seconds);
  void ClickExitBtn();
  void ClickSendVerificationCodeBtn();
  void ClickChangeEmailBtn();

  void OnDestroyed() override;

  qm::ui::InputField* Email() const { return EmailInputField.TryGet(); }
  qm::ui::InputField* NewEmail() const { return NewEmailInputField.TryGet(); }
  qm::ui::InputField* Password() const { return PasswordInputField.TryGet(); }
  qm::ui::InputField* Code() const { return VerificationCodeInputField.TryGet(); }
  qm::ui::Button* SendButton() const { return SendVerificationCodeBtn.TryGet(); }

 private:
  // Each for the opening that sent it.
  static qm::Task<void> SendCode(qm::OwnerTicket opening, std::string email);
  static qm::Task<void> ChangeEmail(qm::engine::Handle<ChangeEmailView> self,
                                    qm::OwnerTicket opening, std::string newEmail,
                                    std::string password, std::string code);

  qm::engine::Handle<qm::ui::InputField> EmailInputField;
  qm::engine::Handle<qm::ui::InputField> NewEmailInputField;
  qm::engine::Handle<qm::ui::InputField> PasswordInputField;
  qm::engine::Handle<qm::ui::InputField> VerificationCodeInputField;
  qm::engine::Handle<qm::ui::Button> ExitBtn;
  qm::engine::Handle<qm::ui::Button> SendVerificationCodeBtn;
  qm::engine::Handle<qm::ui::Button> ChangeEmailBtn;
  qm::engine::Handle<qm::engine::GameObject> PasswordDiffGa;
  qm::ui::SpritePtr NormalSprite;
  qm::ui::SpritePtr HideSprite;
  std::optional<Utils::SlotToken> waitToken_;
  Utils::UI::ViewRequest sendRequest_;
  Utils::UI::ViewRequest changeRequest_;
  qm::SubscriptionBag clicks_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
