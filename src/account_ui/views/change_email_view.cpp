#include "account_ui/views/change_email_view.h"

#include "account_ui/kit/form_keys.h"
#include "account_ui/kit/interval_btn_text.h"
#include "account_ui/views/view_parts.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui.h"
#include "accounts/account_ui_parents.h"
#include "accounts/common_ui_util.h"
#include "accounts/frequent_check_util.h"
#include "accounts/localization.h"
#include "platform/base/console.h"
#include "platform/time/date_time.h"
#include "platform/ui/graphic.h"
#include "service_core/core/log_helper.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

using qm::engine::Handle;

namespace {

constexpr const char* kContent = "EmailLoginRegisteContent/Content/";

std::string CurrentEmail() {
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->State || !manager->State->User) return {};
  return manager->State->User->Email.value_or("");
}

std::string TextOf(const Handle<qm::ui::InputField>& field) {
  auto* widget = field.TryGet();
  return widget ? widget->GetText() : std::string();
}

void Clear(const Handle<qm::ui::InputField>& field) {
  if (auto* widget = field.TryGet()) widget->SetText("");
}

}  // namespace

void ChangeEmailView::InitView() {
  auto& root = Owner();
  const std::string content = kContent;
  EmailInputField = ViewPart<qm::ui::InputField>(root, content + "EmailInputField");
  NewEmailInputField = ViewPart<qm::ui::InputField>(root, content + "NewEmailInputField");
  PasswordInputField = ViewPart<qm::ui::InputField>(root, content + "PasswordInputField");
  VerificationCodeInputField = ViewPart<qm::ui::InputField>(
      root, content + "VerificationCodeContent/VerificationCodeInputField");
  ExitBtn = ViewPart<qm::ui::Button>(root, "Title/ExitBtn");
  SendVerificationCodeBtn =
      ViewPart<qm::ui::Button>(root, content + "VerificationCodeContent/SendVerificationCodeBtn");
  ChangeEmailBtn = ViewPart<qm::ui::Button>(root, content + "ChangeEmailBtn");
  PasswordDiffGa =
      Handle<qm::engine::GameObject>(root.Find(content + "NewEmailInputField/DiffImage"));
  if (auto* image = SendVerificationCodeBtn->Owner().GetComponent<qm::ui::Image>()) {
    NormalSprite = image->GetSprite();
  }
  if (auto* disabled = SendVerificationCodeBtn->Owner().Find("DisableImage")) {
    if (auto* image = disabled->GetComponent<qm::ui::Image>()) HideSprite = image->GetSprite();
  }

  const Handle<ChangeEmailView> self(this);
  waitToken_ = Utils::CommonUiUtil::Actions().WaitSmsTextAction.Add([self](float seconds) {
    if (auto* view = self.TryGet()) view->ShowVerificationCodeIntervalText(seconds);
  });

  if (auto* mark = PasswordDiffGa.TryGet()) mark->SetActive(false);
  clicks_ += ExitBtn->OnClick().AddListener([self] {
    if (auto* view = self.TryGet()) view->ClickExitBtn();
  });
  clicks_ += SendVerificationCodeBtn->OnClick().AddListener([self] {
    if (auto* view = self.TryGet()) view->ClickSendVerificationCodeBtn();
  });
  clicks_ += ChangeEmailBtn->OnClick().AddListener([self] {
    if (auto* view = self.TryGet()) view->ClickChangeEmailBtn();
  });

  LocalizeText(root, "Title/Text", "cloudsave/change_email");
  LocalizePlaceholder(Email(), "cloudsave/currect_email");
  LocalizePlaceholder(NewEmail(), "cloudsave/new_email");
  LocalizeLabel(ChangeEmailBtn.TryGet(), "cloudsave/change_email");
  LocalizePlaceholder(Code(), "cloudsave/enter_verification_code");
  LocalizePlaceholder(Password(), "cloudsave/password");
  LocalizeLabel(SendButton(), "cloudsave/send_sms");
  // After the terms, so that the label's term does not cover the count.
  // A code sent from another view a moment ago still holds this button.
  const auto [frozen, until] = Utils::FrequentCheckUtil::GetUnFreezeTime(kSendTag);
  if (frozen && SendVerificationCodeBtn->Interactable()) {
    const double left = (until - qm::DateTime::Now()).TotalSeconds();
    if (left > 0) ShowVerificationCodeIntervalText(static_cast<float>(left));
  }
  Utils::UI::BindFormKeys(clicks_,
                          {NewEmailInputField, PasswordInputField, VerificationCodeInputField},
                          ChangeEmailBtn);
  BaseUIView::InitView();
}

void ChangeEmailView::ShowView(const Utils::UI::ViewArgs& objects) {
  if (!hasInitView) InitView();
  RedrawField(Email());
  RedrawField(NewEmail());
  RedrawField(Password());
  RedrawField(Code());
  if (auto* current = Email()) {
    const auto email = CurrentEmail();
    current->Owner().SetActive(!email.empty());
    if (!email.empty()) current->SetText(email);
  }
  BaseUIView::ShowView(objects);
}

void ChangeEmailView::HideView(const Utils::UI::ViewArgs& objects) {
  BaseUIView::HideView(objects);
  Clear(NewEmailInputField);
  Clear(PasswordInputField);
  Clear(VerificationCodeInputField);
}

void ChangeEmailView::ShowVerificationCodeIntervalText(float seconds) {
  Utils::ShowIntervalBtnText(seconds, SendVerificationCodeBtn, {}, NormalSprite, HideSprite);
}

void ChangeEmailView::ClickExitBtn() {
  HideView({});
  if (auto ui = GetAccountUi()) {
    if (auto window = ui->GetAccountSdkUIFacade()) window->ClickDataBtn();
  }
}

void ChangeEmailView::ClickSendVerificationCodeBtn() {
  if (sendRequest_.Running()) return;
  const auto email = TextOf(NewEmailInputField);
  // An account without an address has nothing to repeat: an empty entry is the controller's
  // format error, not "the same address".
  if (!email.empty() && email == CurrentEmail()) {
    Utils::CommonUiUtil::ShowMsg(Utils::AccountUiParents::Current().ShowLoadingCloudSaveParent,
                                 Localize::Localization::Instance().GetNetLocalization(
                                     "cloudsave/email_already_in_use", "请修改不同的邮箱"),
                                 4);
    return;
  }
  sendRequest_.Send(
      Opening(), "ChangeEmailView.SendVerificationCode",
      [email](qm::OwnerTicket opening) { return SendCode(std::move(opening), email); });
}

void ChangeEmailView::ClickChangeEmailBtn() {
  changeRequest_.Send(Opening(), "ChangeEmailView.ChangeEmail",
                      [self = Handle<ChangeEmailView>(this), email = TextOf(NewEmailInputField),
                       password = TextOf(PasswordInputField),
                       code = TextOf(VerificationCodeInputField)](qm::OwnerTicket opening) {
                        return ChangeEmail(self, std::move(opening), email, password, code);
                      });
}

qm::Task<void> ChangeEmailView::SendCode(qm::OwnerTicket opening, std::string email) {
  co_await AccountSdkController::SendEmailCode(std::move(email));
  opening.Check("the code request's reply");
}

qm::Task<void> ChangeEmailView::ChangeEmail(Handle<ChangeEmailView> self, qm::OwnerTicket opening,
                                            std::string newEmail, std::string password,
                                            std::string code) {
  const auto result = co_await AccountSdkController::EmailChangeAccount(
      std::move(newEmail), std::move(password), std::move(code));
  Core::Libs::LogHelper::Instance().Log("ClickChangeEmailBtn " +
                                        AccountSdkController::PairText(result));
  opening.Check("the e-mail change's reply");
  if (!result.first) co_return;
  if (auto* view = self.TryGet()) view->HideView({});
}

void ChangeEmailView::OnDestroyed() {
  if (waitToken_) Utils::CommonUiUtil::Actions().WaitSmsTextAction.Remove(*waitToken_);
  waitToken_.reset();
  BaseUIView::OnDestroyed();
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
