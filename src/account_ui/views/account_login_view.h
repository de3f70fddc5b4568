#pragma once

// The password login of distributions that sign in by phone or e-mail: one tab per accepted
// kind of account (the phone tab with its phone-code picker), a saved-accounts drop-down on each,
// the password with its eye, the consent toggle, and the ways to registration and to a password
// reset. The account controller checks the input, sends the login and shows every error; the
// view decides the tabs, the consent rule and the automatic login with remembered credentials,
// and hides itself once signed in.
//
// Main thread only; a login that ends after the view was destroyed reaches nothing.

#include <string>

#include "account_ui/kit/base_ui_view.h"
#include "account_ui/kit/phone_code_selector_component.h"
#include "account_ui/kit/view_request.h"
#include "account_ui/views/account_dropdown.h"
#include "accounts/account_sdk_controller.h"
#include "platform/async/task.h"
#include "platform/base/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/toggle.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class AccountLoginView : public Utils::UI::BaseUIView {
 public:
  // The single-tab layout: the form's size and how far its groups and button move right.
  static constexpr float kSingleTabWidth = 600;
  static constexpr float kSingleTabHeight = 324;
  static constexpr float kSingleTabGroupShift = 16;
  static constexpr float kSingleTabButtonShift = 20;
  // What the card loses when it asks no consent: the toggle's row, so that the links below
  // keep their distance to the login button.
  static constexpr float kConsentRowHeight = 48;

  void InitView() override;
  void ShowView(const Utils::UI::ViewArgs& objects) override;
  void HideView(const Utils::UI::ViewArgs& objects) override;

  void SetAccount(const std::string& account);
  void AddUsedAccounts(const std::string& account);
  void OnSelectPhone();
  void OnSelectEmail();
  std::string NormalizeAccount();
  void ClickLoginBtn();
  void ClickGotoRegisteViewBtn();
  void ClickGotoChangePasswordViewBtn();
  void ClickExitBtn();
  void ClickPasswordSeeBtn();
  void ClickPasswordNotSeeBtn();
  qm::engine::Routine TwinkleRedStroke();

  bool PhoneSelected() const { return IsPhoneSelect; }
  bool Shaking() const { return bShake; }
  qm::ui::InputField* PhoneField() const { return PhoneAccountInputField.TryGet(); }
  qm::ui::InputField* EmailField() const { return EmailInputField.TryGet(); }
  qm::ui::InputField* Password() const { return PasswordInputField.TryGet(); }
  qm::ui::Toggle* Consent() const { return PrivacyPolicyToggle.TryGet(); }
  PhoneCodeSelectorComponent* Picker() const { return phoneCodeSelector.TryGet(); }
  AccountDropdown* PhoneDropdown() const { return phoneAccountDropdown.TryGet(); }
  AccountDropdown* EmailDropdown() const { return emailAccountDropdown.TryGet(); }

 private:
  // Each for the opening that sent it.
  static qm::Task<void> Login(qm::engine::Handle<AccountLoginView> self, qm::OwnerTicket opening,
                              std::string account, std::string password);
  static qm::Task<void> AutoLogin(qm::engine::Handle<AccountLoginView> self,
                                  qm::OwnerTicket opening);
  void SelectTab(bool phone);
  void ApplyPhoneEntry(const std::string& entry);
  void ApplyEmailEntry(const std::string& entry);
  void SetPasswordMasked(bool masked);

  qm::engine::Handle<qm::engine::GameObject> content;
  qm::engine::Handle<qm::engine::GameObject> AccountContent;
  qm::engine::Handle<qm::engine::GameObject> EmailContent;
  qm::engine::Handle<qm::engine::GameObject> LoginWayContent;
  qm::engine::Handle<qm::ui::Button> SelectPhone;
  qm::engine::Handle<qm::ui::Button> SelectEmail;
  qm::engine::Handle<qm::ui::InputField> PhoneAccountInputField;
  qm::engine::Handle<qm::ui::InputField> EmailInputField;
  qm::engine::Handle<AccountDropdown> phoneAccountDropdown;
  qm::engine::Handle<AccountDropdown> emailAccountDropdown;
  qm::engine::Handle<PhoneCodeSelectorComponent> phoneCodeSelector;
  qm::engine::Handle<qm::engine::GameObject> PasswordContent;
  qm::engine::Handle<qm::ui::InputField> PasswordInputField;
  qm::engine::Handle<qm::ui::Button> PasswordSeeBtn;
  qm::engine::Handle<qm::ui::Button> PasswordNotSeeBtn;
  qm::engine::Handle<qm::ui::Button> LoginBtn;
  qm::engine::Handle<qm::ui::Button> GotoRegisteViewBtn;
  qm::engine::Handle<qm::ui::Button> GotoChangePasswordViewBtn;
  qm::engine::Handle<qm::ui::Button> ExitBtn;
  qm::engine::Handle<qm::ui::Toggle> PrivacyPolicyToggle;
  qm::engine::Handle<qm::ui::Button> ShowPrivacyPolicyButton;
  bool IsPhoneSelect = true;
  bool bShake = false;
  float cardHeight_ = 0;
  // The login button's, and the sign-in by the remembered credentials.
  Utils::UI::ViewRequest loginRequest_;
  qm::SubscriptionBag bindings_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
