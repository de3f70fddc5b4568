#pragma once

// The one dialog in which the player enters a phone number (with its country code), asks for an
// SMS code and enters it, and, where the caller wants it, the account password. The view only
// sends the code; the caller opens it, sets its title, title image and guide line, and takes the
// entries from `VerifyPhoneResult`. Every hide ends the opening: handlers dropped, fields empty,
// the password field shown again and the normal exit button back, and `AfterHideView` runs (also
// when the view ends while open). A caller opens it for itself with `StartOver`, so that nothing
// of an earlier caller's opening acts in its own. The verify button does nothing while the
// request that a handler sent through `VerifyRequest` runs, nor the send button while its own
// does.
//
// Main thread only; the two events take handlers from any thread.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "account_ui/kit/base_ui_view.h"
#include "account_ui/kit/phone_code_selector_component.h"
#include "account_ui/kit/view_request.h"
#include "accounts/multicast.h"
#include "platform/async/task.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class CommonPhoneVerifyView : public Utils::UI::BaseUIView {
 public:
  static constexpr const char* kSendTag = "SendSmsCodeTag";

  // (result, normalized number, password, code).
  Utils::Multicast<void(bool, const std::string&, const std::string&, const std::string&)>
      VerifyPhoneResult;
  Utils::Multicast<void()> AfterHideView;

  void SetTitleGa(const qm::engine::GameObject* ga);
  CommonPhoneVerifyView& SetTitleText(const std::string& text);
  // Rich-text colour tags are allowed.
  CommonPhoneVerifyView& SetGuideText(const std::string& text);
  CommonPhoneVerifyView& HideGuideText();
  CommonPhoneVerifyView& SetDirectClose(std::function<void()> onDirectClose);
  // Ends an opening under way, as a hide does; call before setting the dialog up for a caller.
  CommonPhoneVerifyView& StartOver();
  // The verify button's request: a `VerifyPhoneResult` handler sends its request through it.
  Utils::UI::ViewRequest& VerifyRequest() { return verifyRequest_; }

  void InitView() override;
  void ShowView(const Utils::UI::ViewArgs& objects) override;
  void HideView(const Utils::UI::ViewArgs& objects) override;

  void ShowSmsIntervalText(float seconds);
  std::string NormalizeAccount(const std::string& account);
  void ClickExitBtn();
  void ClickCloseBtn();
  void ClickSendSmsBtn();
  void ClickVerifySmsCodeBtn();

  void OnDestroyed() override;

  qm::engine::GameObject* ChangePhoneImageGa() const { return ImageGas[0].TryGet(); }
  qm::engine::GameObject* BindPhoneImageGa() const { return ImageGas[1].TryGet(); }
  qm::engine::GameObject* SercurityVerifyImageGa() const { return ImageGas[2].TryGet(); }
  qm::ui::InputField* PhoneNumber() const { return PhoneNumberInputField.TryGet(); }
  qm::ui::InputField* Sms() const { return SmsInputField.TryGet(); }
  qm::ui::InputField* Password() const { return PasswordInputField.TryGet(); }
  PhoneCodeSelectorComponent* Picker() const { return phoneCodeSelector.TryGet(); }
  bool DirectClose() const;

 private:
  static qm::Task<void> SendSms(qm::OwnerTicket opening, std::string account);
  void NormalMode();
  void EndOpening();

  qm::engine::Handle<qm::ui::Text> TitleText;
  qm::engine::Handle<qm::ui::Text> GuideText;
  qm::engine::Handle<qm::ui::Text> IntervalText;
  qm::engine::Handle<qm::ui::Button> ExitBtn;
  qm::engine::Handle<qm::ui::Button> SendSmsBtn;
  qm::engine::Handle<qm::ui::Button> VerifySmsCodeBtn;
  qm::engine::Handle<qm::ui::Button> CloseBtn;
  qm::engine::Handle<qm::ui::InputField> PhoneNumberInputField;
  qm::engine::Handle<qm::ui::InputField> SmsInputField;
  qm::engine::Handle<qm::ui::InputField> PasswordInputField;
  qm::engine::Handle<PhoneCodeSelectorComponent> phoneCodeSelector;
  std::array<qm::engine::Handle<qm::engine::GameObject>, 3> ImageGas;
  qm::ui::SpritePtr NormalSprite;
  qm::ui::SpritePtr HideSprite;
  std::function<void()> onDirectClose;
  std::optional<Utils::SlotToken> waitToken_;
  Utils::UI::ViewRequest sendRequest_;
  Utils::UI::ViewRequest verifyRequest_;
  qm::SubscriptionBag bindings_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
