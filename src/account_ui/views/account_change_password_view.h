#pragma once

// The view that sets a new password: for a player who forgot it (from the login views) and for a
// signed-in player (from the account page). A phone account proves itself with an SMS code
// entered here; an e-mail account is sent a confirmation mail. The account controller checks,
// sends and reports. Leaving or succeeding goes back to the login view unless someone is signed
// in, and to the account page otherwise.
//
// Main thread only; a request that ends after the view was destroyed reaches nothing.

#include <optional>
#include <string>

#include "account_ui/kit/base_ui_view.h"
#include "account_ui/kit/phone_code_selector_component.h"
#include "account_ui/kit/view_request.h"
#include "account_ui/views/account_change_password_options.h"
#include "accounts/multicast.h"
#include "platform/async/task.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/sprite.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class AccountChangePasswordView : public Utils::UI::BaseUIView {
 public:
  static constexpr const char* kSendTag = "SendSmsCodeTag";
  static constexpr float kMarkSeconds = 2;

  void InitView() override;
  // The first argument, when it is an `AccountChangePasswordOptions`, describes the account.
  void ShowView(const Utils::UI::ViewArgs& objects) override;
  void HideView(const Utils::UI::ViewArgs& objects) override;

  void ShowSmsIntervalText(float seconds);
  void PasswordDiffAction();
  std::string NormalizeAccount(const std::string& account);
  void ClickExitBtn();
  void ClickSendSmsBtn();
  void ClickConfirmChangePasswordBtn();
  void ClickPasswordSeeBtn();
  void ClickPasswordNotSeeBtn();

  void OnDestroyed() override;

  qm::ui::InputField* Account() const { return AccountInputField.TryGet(); }
  qm::ui::InputField* Sms() const { return SendSmsInputField.TryGet(); }
  qm::ui::InputField* Password() const { return PasswordInputField.TryGet(); }
  qm::ui::InputField* ConfirmPassword() const { return ConfirmPasswordInputField.TryGet(); }
  PhoneCodeSelectorComponent* Picker() const { return phoneCodeSelector.TryGet(); }
  const std::optional<AccountChangePasswordOptions>& Options() const { return options; }

 private:
  // Each for the opening that sent it.
  static qm::Task<void> SendSms(qm::OwnerTicket opening, std::string account);
  static qm::Task<void> Confirm(qm::engine::Handle<AccountChangePasswordView> self,
                                qm::OwnerTicket opening, std::string account, std::string password,
                                std::string confirm, std::string code);
  // Back to the login view unless someone is signed in, else to the account page.
  static void Leave(const std::string& account);
  void SetMarks(bool shown);

  qm::engine::Handle<qm::ui::Image> PartnerLogo;
  qm::engine::Handle<qm::ui::Button> ExitBtn;
  qm::engine::Handle<qm::ui::Button> SendSmsBtn;
  qm::engine::Handle<qm::ui::Button> ConfirmChangePasswordBtn;
  qm::engine::Handle<qm::engine::GameObject> SendSmsContentGa;
  qm::engine::Handle<qm::ui::InputField> AccountInputField;
  qm::engine::Handle<qm::ui::InputField> SendSmsInputField;
  qm::engine::Handle<qm::ui::InputField> PasswordInputField;
  qm::engine::Handle<qm::ui::InputField> ConfirmPasswordInputField;
  qm::engine::Handle<qm::ui::Button> PasswordSeeBtn;
  qm::engine::Handle<qm::ui::Button> PasswordNotSeeBtn;
  qm::engine::Handle<qm::engine::GameObject> PasswordDiffGa;
  qm::engine::Handle<qm::engine::GameObject> ConfirmPasswordDiffGa;
  qm::engine::Handle<qm::engine::GameObject> OnlyPhone;
  qm::engine::Handle<qm::engine::GameObject> OnlyEmail;
  qm::engine::Handle<PhoneCodeSelectorComponent> phoneCodeSelector;
  std::optional<AccountChangePasswordOptions> options;
  qm::ui::SpritePtr NormalSprite;
  qm::ui::SpritePtr HideSprite;
  std::optional<Utils::SlotToken> waitToken_;
  std::optional<Utils::SlotToken> diffToken_;
  Utils::UI::ViewRequest sendRequest_;
  Utils::UI::ViewRequest confirmRequest_;
  qm::SubscriptionBag bindings_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
