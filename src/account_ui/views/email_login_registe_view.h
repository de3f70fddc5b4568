#pragma once

// Login and sign-up under an e-mail address, two pages on one panel: the login page (address
// with the saved-accounts drop-down, password, consent) and the sign-up page (address with its
// hint, password twice, consent). The account controller checks, sends, toasts and raises the
// account events; the view decides the page, what the exit button does on each page, the
// consent rule, the distribution's registration switch, the marks of differing passwords, the
// pre-filled fields and the automatic login with remembered credentials.
//
// Main thread only; a request that ends after the view was destroyed reaches nothing.

#include <optional>
#include <string>

#include "account_ui/kit/base_ui_view.h"
#include "account_ui/kit/long_touch.h"
#include "account_ui/kit/view_request.h"
#include "account_ui/views/account_dropdown.h"
#include "accounts/multicast.h"
#include "accounts/sdk_events.h"
#include "platform/async/task.h"
#include "platform/base/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class EmailLoginRegisteView : public Utils::UI::BaseUIView {
 public:
  // The height of the consent toggle's row, which the card drops where no consent is asked.
  static constexpr float kConsentRowHeight = 48;

  static constexpr float kMarkSeconds = 2;

  void InitView() override;
  void ShowView(const Utils::UI::ViewArgs& objects) override;
  void HideView(const Utils::UI::ViewArgs& objects) override;

  void ClickLoginViewBtn2();
  void ClickRegisteViewBtn1();
  void ClickExitBtn();
  void ClickLoginBtn();
  void ClickRegisteBtn();
  void ClickGotoChangePasswordBtn();
  void ClickLoginPasswordSeeBtn();
  void ClickLoginPasswordNotSeeBtn();
  void ClickRegistePasswordSeeBtn();
  void ClickRegistePasswordNotSeeBtn();
  void SetAccount(const std::string& account);
  void AddUsedAccounts(const std::string& account);
  void SetRegisteViewAccount(const std::string& account);
  void PasswordDiffAction();
  void ExplainTextLongTouchAction(bool isLongTouch);
  void OnLoginResult(const AccountResult& result);
  void InitInputField();
  void OnRegistSuccessHandle();
  qm::engine::Routine TwinkleRedStroke(bool isLoginView);

  void OnDestroyed() override;

  bool Shaking() const { return bShake; }
  bool OnLoginPage() const;
  qm::ui::InputField* LoginEmail() const { return LoginEmailInputField.TryGet(); }
  qm::ui::InputField* LoginPassword() const { return LoginPasswordInputField.TryGet(); }
  qm::ui::InputField* RegisteEmail() const { return RegisteEmailInputField.TryGet(); }
  qm::ui::InputField* RegistePassword() const { return RegistePasswordInputField.TryGet(); }
  qm::ui::InputField* RegisteConfirmPassword() const {
    return RegisteConfirmPasswordInputField.TryGet();
  }
  AccountDropdown* Dropdown() const { return accountDropdown.TryGet(); }
  const std::string& SuggestedAccount() const { return suggestRegisteAccount; }

 private:
  // Each for the opening that sent it.
  static qm::Task<void> Login(qm::OwnerTicket opening, std::string email, std::string password);
  static qm::Task<void> Registe(qm::engine::Handle<EmailLoginRegisteView> self,
                                qm::OwnerTicket opening, std::string email, std::string password,
                                std::string confirm);
  static qm::Task<void> AutoLogin(qm::OwnerTicket opening);
  // False, after the registration-off toast, when the distribution switched registration off.
  bool RegistrationOpen();
  void ShowPage(bool login);
  void SetMarks(bool shown);

  qm::engine::Handle<qm::ui::Text> TitleText;
  qm::engine::Handle<qm::ui::Button> ExitBtn;
  qm::engine::Handle<qm::ui::Image> PartnerLogo;
  qm::engine::Handle<qm::engine::GameObject> Content;
  qm::engine::Handle<qm::engine::GameObject> LoginView;
  qm::engine::Handle<qm::engine::GameObject> RegisteView;
  qm::engine::Handle<qm::ui::Button> RegisteViewBtn;
  qm::engine::Handle<AccountDropdown> accountDropdown;
  qm::engine::Handle<qm::ui::InputField> LoginEmailInputField;
  qm::engine::Handle<qm::ui::InputField> LoginPasswordInputField;
  qm::engine::Handle<qm::ui::Button> GotoChangePasswordBtn;
  qm::engine::Handle<qm::ui::Button> LoginPasswordSeeBtn;
  qm::engine::Handle<qm::ui::Button> LoginPasswordNotSeeBtn;
  qm::engine::Handle<qm::ui::Button> LoginBtn;
  qm::engine::Handle<qm::ui::Toggle> LoginPrivacyPolicyToggle;
  qm::engine::Handle<qm::ui::Button> LoginShowPrivacyPolicyButton;
  qm::engine::Handle<qm::ui::InputField> RegisteEmailInputField;
  qm::engine::Handle<qm::ui::Text> ExplainText;
  qm::engine::Handle<Utils::UI::LongTouch> InfoBtn;
  qm::engine::Handle<qm::ui::InputField> RegistePasswordInputField;
  qm::engine::Handle<qm::ui::Button> RegistePasswordSeeBtn;
  qm::engine::Handle<qm::ui::Button> RegistePasswordNotSeeBtn;
  qm::engine::Handle<qm::ui::InputField> RegisteConfirmPasswordInputField;
  qm::engine::Handle<qm::engine::GameObject> PasswordDiffGa;
  qm::engine::Handle<qm::engine::GameObject> ConfirmPasswordDiffGa;
  qm::engine::Handle<qm::ui::Button> RegisteBtn;
  qm::engine::Handle<qm::ui::Toggle> RegistePrivacyPolicyToggle;
  qm::engine::Handle<qm::ui::Button> RegisteShowPrivacyPolicyButton;
  std::string suggestRegisteAccount;
  bool bShake = false;
  std::optional<Utils::SlotToken> loginToken_;
  std::optional<Utils::SlotToken> accountToken_;
  std::optional<Utils::SlotToken> diffToken_;
  // The login button's, and the sign-in by the remembered credentials.
  Utils::UI::ViewRequest loginRequest_;
  Utils::UI::ViewRequest registeRequest_;
  qm::SubscriptionBag bindings_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
