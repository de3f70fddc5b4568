#pragma once

// The account page: the identifiers of the signed-in account and of the device, each explained
// while its info button is held, and the account actions that the distribution allows (change
// e-mail, change or bind the phone, reset the password, bind Apple or Google, log out). Nobody
// signed in: the identifiers without actions. `FixDataString` lets the game module rewrite a
// shown value.
//
// Main thread only; `FixDataString` takes handlers from any thread.

#include <cstdint>
#include <functional>
#include <string>

#include "account_ui/kit/base_ui_view.h"
#include "account_ui/kit/long_touch.h"
#include "accounts/multicast.h"
#include "platform/async/task.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/text/enum_names.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class CommonPhoneVerifyView;

// What a shown value is, for the game module's rewrite.
enum class DataType : std::int32_t {
  Email = 0,
  Phone = 1,
  DeviceId = 2,
  UUID = 3,
  CloudSaveIdentify = 4
};
QM_ENUM_NAMES(DataType, Email, Phone, DeviceId, UUID, CloudSaveIdentify)

class AccountInformationView : public Utils::UI::BaseUIView {
 public:
  // The game module's rewrite of a shown value; the last handler's answer counts.
  static Utils::Multicast<std::string(DataType, const std::string&)>& FixDataString();

  void InitView() override;
  void ShowView(const Utils::UI::ViewArgs& objects) override;

  void SetPhoneVerifyView(CommonPhoneVerifyView* view);
  void SetHideBindPhoneCallback(std::function<void()> action);
  void ClickExitBtn();
  void ClickChangeEmailBtn();
  void ClickChangePasswordBtn();
  void ClickChangePhoneBtn();
  void ClickBindPhoneBtn();
  void ClickBindAppleBtn();
  void ClickBindGoogleBtn();
  void ClickLogOutBtn();
  void AddExplain(Utils::UI::LongTouch& longTouch, const std::string& explainLocalizeKey,
                  const std::string& defaultString);
  void FixData(qm::ui::InputField& inputField, const std::string& value);
  qm::engine::Routine AdjustBtnContentPosition();

  qm::ui::Button* Button(const std::string& name) const;
  qm::ui::InputField* Field(const std::string& rowAndField) const;
  qm::ui::Text* Explain() const { return ExplainText.TryGet(); }

 private:
  // The dialog's requests, for its opening that sent them.
  static qm::Task<void> ChangePhone(qm::engine::Handle<CommonPhoneVerifyView> verify,
                                    qm::OwnerTicket opening, std::string phone,
                                    std::string password, std::string code);
  static qm::Task<void> BindPhone(qm::engine::Handle<CommonPhoneVerifyView> verify,
                                  qm::OwnerTicket opening, std::string phone, std::string password,
                                  std::string code);
  using VerifiedRequest = qm::Task<void> (*)(qm::engine::Handle<CommonPhoneVerifyView>,
                                             qm::OwnerTicket, std::string, std::string,
                                             std::string);
  // Sends `request` when the dialog's verification succeeds, for the opening that shows it; a
  // press while it runs sends nothing more.
  static void SendWhenVerified(CommonPhoneVerifyView& verify, const char* what,
                               VerifiedRequest request);
  void ApplyButtonRules();

  qm::engine::Handle<CommonPhoneVerifyView> _commonPhoneVerifyView;
  qm::engine::Handle<qm::engine::GameObject> TextContent;
  qm::engine::Handle<qm::engine::GameObject> BtnContent;
  qm::engine::Handle<qm::ui::Text> ExplainText;
  qm::SubscriptionBag bindings_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
