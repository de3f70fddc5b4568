#pragma once

// Sign-up under a phone number, in two steps on one panel: the number (with its country code), an
// SMS code and its check; then the password twice. The account controller checks, sends and
// reports; the view drives the steps, the consent toggle and the resend countdown, and registers
// exactly the number and code that passed the check, whatever the fields hold by then.
//
// Main thread only; a request that ends after the view was destroyed reaches nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "account_ui/kit/base_ui_view.h"
#include "account_ui/kit/phone_code_selector_component.h"
#include "account_ui/kit/view_request.h"
#include "accounts/multicast.h"
#include "platform/async/task.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/text/enum_names.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class PhoneRegisteView : public Utils::UI::BaseUIView {
 public:
  enum class TwoStep : std::int32_t { CloseStep = 0, VerifyCellPhone = 1, SetPassword = 2 };
  QM_FRIEND_ENUM_NAMES(TwoStep, CloseStep, VerifyCellPhone, SetPassword)

  static constexpr const char* kSendTag = "SendSmsCodeTag";
  static constexpr float kMarkSeconds = 2;

  void InitView() override;
  void ShowView(const Utils::UI::ViewArgs& objects) override;
  void HideView(const Utils::UI::ViewArgs& objects) override;

  void SetStep(TwoStep step);
  void SetRegisteViewAccount(const std::string& account);
  void PasswordDiffAction();
  void ShowSmsIntervalText(float seconds);
  std::string NormalizePhoneNumber();
  void ClickReturnBtn();
  void ClickTwoStep1SendSmsBtn();
  void ClickTwoStep1ConfirmSmsBtn();
  void ClickTwoStep2SetPasswordBtn();
  void ClickTwoStep2PasswordSeeBtn();
  void ClickTwoStep2PasswordNotSeeBtn();
  qm::engine::Routine TwinkleRedStroke();

  void OnDestroyed() override;

  TwoStep CurrentStep() const { return currectStep; }
  bool UseComplexPasswordCheck() const { return IsUseComplexPasswordCheck; }
  bool Shaking() const { return bShake; }
  qm::ui::InputField* PhoneNumber() const { return TwoStep1PhoneNumberInputField.TryGet(); }
  qm::ui::InputField* Sms() const { return TwoStep1SmsInputField.TryGet(); }
  qm::ui::InputField* Password() const { return TwoStep2PasswordInputField.TryGet(); }
  qm::ui::InputField* ConfirmPassword() const { return TwoStep2ConfirmPasswordInputField.TryGet(); }
  qm::ui::Toggle* Consent() const { return PrivacyPolicyToggle.TryGet(); }
  PhoneCodeSelectorComponent* Picker() const { return phoneCodeSelector.TryGet(); }
  const std::string& VerifiedPhoneNumber() const { return lastVerifySuccessPhoneNumber; }

 private:
  // Each for the opening that sent it.
  static qm::Task<void> SendSms(qm::engine::Handle<PhoneRegisteView> self, qm::OwnerTicket opening,
                                std::string number);
  static qm::Task<void> VerifySms(qm::engine::Handle<PhoneRegisteView> self,
                                  qm::OwnerTicket opening, std::string number, std::string code);
  static qm::Task<void> Registe(qm::engine::Handle<PhoneRegisteView> self, qm::OwnerTicket opening,
                                std::string number, std::string code, std::string password,
                                std::string confirm);
  // False, after a shake of the toggle, when the distribution asks for consent not yet given.
  bool HasConsent();
  void SetMarks(bool shown);
  void SetPasswordsMasked(bool masked);
  void SetStepText(const char* term, const char* fallback);

  qm::engine::Handle<qm::ui::Button> ReturnBtn;
  qm::engine::Handle<qm::engine::GameObject> TwoStep1Tran;
  qm::engine::Handle<qm::engine::GameObject> TwoStep2Tran;
  qm::engine::Handle<qm::ui::InputField> TwoStep1PhoneNumberInputField;
  qm::engine::Handle<qm::ui::InputField> TwoStep1SmsInputField;
  qm::engine::Handle<qm::ui::Button> TwoStep1SendSmsBtn;
  qm::engine::Handle<qm::ui::Button> TwoStep1ConfirmSmsBtn;
  qm::engine::Handle<qm::ui::Text> TwoStep1GuideText;
  qm::engine::Handle<qm::ui::InputField> TwoStep2PasswordInputField;
  qm::engine::Handle<qm::ui::InputField> TwoStep2ConfirmPasswordInputField;
  qm::engine::Handle<qm::ui::Button> TwoStep2PasswordSeeBtn;
  qm::engine::Handle<qm::ui::Button> TwoStep2PasswordNotSeeBtn;
  qm::engine::Handle<qm::ui::Button> TwoStep2SetPasswordBtn;
  qm::engine::Handle<qm::engine::GameObject> TwoStep2PasswordDiffGa;
  qm::engine::Handle<qm::engine::GameObject> TwoStep2ConfirmPasswordDiffGa;
  qm::ui::SpritePtr NormalSprite;
  qm::ui::SpritePtr HideSprite;
  qm::engine::Handle<qm::ui::Toggle> PrivacyPolicyToggle;
  qm::engine::Handle<qm::ui::Button> ShowPrivacyPolicyButton;
  bool IsUseComplexPasswordCheck = false;
  qm::engine::Handle<PhoneCodeSelectorComponent> phoneCodeSelector;
  std::string suggestRegisteAccount;
  TwoStep currectStep = TwoStep::CloseStep;
  bool bShake = false;
  std::string lastVerifySuccessPhoneNumber;
  std::string lastVerifySuccessVerificationCode;
  std::optional<Utils::SlotToken> waitToken_;
  std::optional<Utils::SlotToken> accountToken_;
  std::optional<Utils::SlotToken> diffToken_;
  Utils::UI::ViewRequest sendRequest_;
  Utils::UI::ViewRequest verifyRequest_;
  Utils::UI::ViewRequest registeRequest_;
  qm::SubscriptionBag bindings_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
