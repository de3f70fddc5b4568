/*
 * Runs the password change form: `InitView` finds the template's parts and wires them, `ShowView`
 * shapes the account field for a phone or an e-mail account, and the click handlers send the
 * requests. Each request captures the field texts at the press and runs as a static coroutine,
 * which checks its opening after the await before it acts. A successful change and the exit button
 * both end in `HideView` followed by `Leave`, which picks the next screen from the login status.
 * Two process-wide actions also drive the view, for the SMS countdown and for the password
 * mismatch marks, from `InitView` until `OnDestroyed`.
 */
#include "account_ui/views/account_change_password_view.h"

#include "account_ui/kit/form_keys.h"
#include "account_ui/kit/interval_btn_text.h"
#include "account_ui/kit/ui_util.h"
#include "account_ui/views/view_parts.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/common_ui_util.h"
#include "accounts/event_system.h"
#include "accounts/frequent_check_util.h"
#include "accounts/regex_util.h"
#include "platform/text/strings.h"
#include "platform/text/utf.h"
#include "platform/time/date_time.h"
#include "platform/ui/rect_transform.h"
#include "service_core/core_facade/quillmarsh_service_core.h"
#include "service_core/core_facade/sdk_context.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

using qm::engine::GameObject;
using qm::engine::Handle;
using ZaraDuz::Config::UniversalSdkType;

namespace {

constexpr const char* kContent = "Content/";

// Without a manager or a state the player counts as not signed in: the account field stays
// editable and `Leave` goes to the login view.
LoginStatus Status() {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->State ? manager->State->Status : LoginStatus::UnLogin;
}

// Each link of the configuration may be absent; a gap anywhere means that the logo stays hidden.
bool VnLogoRequired() {
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->Config || !manager->Config->Distro) return false;
  const auto& profiles = manager->Config->Distro->Profiles;
  return profiles && profiles->VNLogo && profiles->VNLogo->Required;
}

std::string GameLanguage() {
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->Core || !manager->Core->Context()) return {};
  return manager->Core->Context()->GameLang();
}

void Show(const Handle<GameObject>& node, bool shown) {
  if (auto* object = node.TryGet()) object->SetActive(shown);
}

// Handles two field layouts: one with a "Text Area" child, which alone is moved, and one where
// placeholder and text are direct children and are moved alike.
void Place(qm::ui::InputField& field, qm::engine::Vector2 position, qm::engine::Vector2 size) {
  // The field's text and placeholder share one clipped area; the placement is that area's.
  if (auto* area = field.Owner().FindChild("Text Area")) {
    if (auto* rect = qm::ui::RectOf(*area)) {
      rect->SetAnchoredPosition(position);
      rect->SetSizeDelta(size);
    }
    return;
  }
  for (auto* child : {field.Owner().FindChild("Placeholder"), field.Owner().FindChild("Text")}) {
    if (auto* rect = child ? qm::ui::RectOf(*child) : nullptr) {
      rect->SetAnchoredPosition(position);
      rect->SetSizeDelta(size);
    }
  }
}

// A destroyed field reads as empty text.
std::string TextOf(const Handle<qm::ui::InputField>& field) {
  auto* widget = field.TryGet();
  return widget ? widget->GetText() : std::string();
}

}  // namespace

// The order matters: parts are found before they are bound, the labels get their terms before a
// running countdown is resumed, and the base class is initialised last, when everything is in
// place.
void AccountChangePasswordView::InitView() {
  auto& root = Owner();
  const std::string content = kContent;
  ExitBtn = ViewPart<qm::ui::Button>(root, "Title/ExitBtn");
  if (auto* logo = root.Find("Title/vn_cp_icon")) {
    PartnerLogo = Handle<qm::ui::Image>(logo->GetComponent<qm::ui::Image>());
    logo->SetActive(VnLogoRequired());
  }
  SendSmsContentGa = Handle<GameObject>(root.Find(content + "SendSmsContent"));
  SendSmsBtn = ViewPart<qm::ui::Button>(root, content + "SendSmsContent/SendSmsBtn");
  ConfirmChangePasswordBtn = ViewPart<qm::ui::Button>(root, content + "ConfirmChangePasswordBtn");
  AccountInputField = ViewPart<qm::ui::InputField>(root, content + "AccountInputField");
  SendSmsInputField = ViewPart<qm::ui::InputField>(root, content + "SendSmsContent/SmsInputField");
  PasswordInputField =
      ViewPart<qm::ui::InputField>(root, content + "PasswordContent/PasswordInputField");
  ConfirmPasswordInputField =
      ViewPart<qm::ui::InputField>(root, content + "ConfirmPasswordInputField");
  PasswordSeeBtn = ViewPart<qm::ui::Button>(root, content + "PasswordContent/See");
  PasswordNotSeeBtn = ViewPart<qm::ui::Button>(root, content + "PasswordContent/NotSee");
  PasswordDiffGa = Handle<GameObject>(PasswordInputField->Owner().FindChild("DiffImage"));
  ConfirmPasswordDiffGa =
      Handle<GameObject>(ConfirmPasswordInputField->Owner().FindChild("DiffImage"));
  // Both sprites are taken here, before a resumed countdown further down hands them to
  // `ShowIntervalBtnText`.
  if (auto* image = SendSmsBtn->Owner().GetComponent<qm::ui::Image>()) {
    NormalSprite = image->GetSprite();
  }
  if (auto* disabled = SendSmsBtn->Owner().Find("DisableImage")) {
    if (auto* image = disabled->GetComponent<qm::ui::Image>()) HideSprite = image->GetSprite();
  }

  // The listeners hold this handle instead of `this` and look the view up on each call, so a call
  // that arrives after its destruction does nothing.
  const Handle<AccountChangePasswordView> self(this);
  const auto bind = [&](const Handle<qm::ui::Button>& button,
                        void (AccountChangePasswordView::*handler)()) {
    bindings_ += button->OnClick().AddListener([self, handler] {
      if (auto* view = self.TryGet()) (view->*handler)();
    });
  };
  bind(ExitBtn, &AccountChangePasswordView::ClickExitBtn);
  bind(SendSmsBtn, &AccountChangePasswordView::ClickSendSmsBtn);
  bind(ConfirmChangePasswordBtn, &AccountChangePasswordView::ClickConfirmChangePasswordBtn);
  bind(PasswordSeeBtn, &AccountChangePasswordView::ClickPasswordSeeBtn);
  bind(PasswordNotSeeBtn, &AccountChangePasswordView::ClickPasswordNotSeeBtn);
  Show(SendSmsContentGa, true);
  // These two actions are process-wide, so their tokens are kept for `OnDestroyed` to remove.
  waitToken_ = Utils::CommonUiUtil::Actions().WaitSmsTextAction.Add([self](float seconds) {
    if (auto* view = self.TryGet()) view->ShowSmsIntervalText(seconds);
  });
  diffToken_ = Utils::CloudSaveUiUtil::Actions().PasswordDiffAction.Add([self] {
    if (auto* view = self.TryGet()) view->PasswordDiffAction();
  });
  SetMarks(false);

  LocalizeText(root, "Title/Text", "cloudsave/reset_password");
  auto* pickerNode = AccountInputField->Owner().FindChild("PhoneCodeSelector");
  if (!pickerNode) throw qm::MissingObjectError("view '" + root.Name() + "' lacks its picker");
  // The template's picker node may or may not carry the component already.
  auto& picker =
      Utils::UI::UiUtil::GetOrAddComponent<PhoneCodeSelectorComponent>(pickerNode->GetTransform());
  picker.UseDefaultInitliaze();
  picker.itemSize = {405, 45};
  phoneCodeSelector = Handle<PhoneCodeSelectorComponent>(picker);
  OnlyPhone = Handle<GameObject>(AccountInputField->Owner().FindChild("OnlyPhone"));
  OnlyEmail = Handle<GameObject>(AccountInputField->Owner().FindChild("OnlyEmail"));

  LocalizePlaceholder(Sms(), "cloudsave/enter_verification_code");
  LocalizeLabel(SendSmsBtn.TryGet(), "cloudsave/send_sms");
  LocalizePlaceholder(Password(), "cloudsave/new_password");
  LocalizePlaceholder(ConfirmPassword(), "cloudsave/re_enter_new_password");
  LocalizeLabel(ConfirmChangePasswordBtn.TryGet(), "cloudsave/reset_password");
  LocalizeText(*pickerNode, "SecondLevelView/Header/SearchBar/InputField/Text Area/Placeholder",
               "common/enter_text");

  // After the terms, so that the send label's term does not cover a count resumed here.
  const auto [frozen, until] = Utils::FrequentCheckUtil::GetUnFreezeTime(kSendTag);
  if (frozen && SendSmsBtn->Interactable()) {
    // Resumes with the time that is left, not the full wait: a freeze ending 42 seconds from now
    // starts the count at 42. A moment already past starts none.
    const double left = (until - qm::DateTime::Now()).TotalSeconds();
    if (left > 0) ShowSmsIntervalText(static_cast<float>(left));
  }
  bindings_ += SendSmsInputField->OnValueChanged().AddListener([self](const std::string& text) {
    auto* view = self.TryGet();
    if (!view || !view->Sms()) return;
    // Setting the cut text raises the change once more, with nothing left to cut.
    if (qm::text::Utf16Length(text) > 6)
      Utils::UI::UiUtil::LimitInputFieldLength(*view->Sms(), text, 6);
  });
  Utils::UI::BindFormKeys(
      bindings_,
      {AccountInputField, SendSmsInputField, PasswordInputField, ConfirmPasswordInputField},
      ConfirmChangePasswordBtn);
  BaseUIView::InitView();
}

// With options given, sets the account text, the content type, the placement and the SMS row for
// that kind of account. Without them the field keeps the shape of the previous show, with both
// hints hidden.
void AccountChangePasswordView::ShowView(const Utils::UI::ViewArgs& objects) {
  BaseUIView::ShowView(objects);
  RedrawField(Account());
  RedrawField(Sms());
  RedrawField(Password());
  RedrawField(ConfirmPassword());
  // Cleared first, so that a show without options does not report those of the show before.
  options.reset();
  if (!objects.empty()) {
    // The pointer form of `any_cast` gives null for another type instead of throwing. The type
    // must match exactly: a pointer to the options is not recognised.
    if (const auto* given = std::any_cast<AccountChangePasswordOptions>(&objects.front())) {
      options = *given;
    }
  }
  Show(OnlyPhone, false);
  Show(OnlyEmail, false);
  auto& account = *AccountInputField;
  if (options) {
    // The field may still have the integer type from an earlier phone account. The text is set
    // under the standard type, and the type for this account follows afterwards.
    account.SetContentType(qm::ui::InputField::ContentType::Standard);
    account.SetText(options->Account);
    auto* pickerNode = phoneCodeSelector ? &phoneCodeSelector->Owner() : nullptr;
    if (options->AccountType == UniversalSdkType::Phone) {
      Show(SendSmsContentGa, true);
      if (pickerNode) pickerNode->SetActive(true);
      if (options->PhoneCode && phoneCodeSelector) {
        phoneCodeSelector->SelectCountryByPhoneCode(*options->PhoneCode);
      }
      // Compared with the e-mail placement below, the area is 106 units narrower (146 - 40) and
      // its position 53 further right. With a centred pivot the right edge therefore stays put and
      // the left edge moves in by 106, beside the country code picker.
      Place(account, {53, -2}, {-146, -10});
      LocalizePlaceholder(&account, "cloudsave/cell_number");
      account.SetContentType(qm::ui::InputField::ContentType::IntegerNumber);
      Show(OnlyPhone, true);
    } else {
      Show(SendSmsContentGa, false);
      if (pickerNode) pickerNode->SetActive(false);
      account.SetContentType(qm::ui::InputField::ContentType::EmailAddress);
      Place(account, {0, -2}, {-40, -10});
      LocalizePlaceholder(&account, "cloudsave/email");
      Show(OnlyEmail, true);
    }
  }
  if (auto* picker = phoneCodeSelector.TryGet()) picker->SetTipsLanguage(GameLanguage());
  // Decided on each show: a signed-in player cannot change which account the new password is for.
  account.SetReadOnly(Status() == LoginStatus::LoggedIn);
}

// Empties all four fields, so no password or code is left for the next show. Whoever needs a text
// after hiding must read it before this call, as `Confirm` does.
void AccountChangePasswordView::HideView(const Utils::UI::ViewArgs& objects) {
  BaseUIView::HideView(objects);
  for (auto* field : {Account(), Sms(), Password(), ConfirmPassword()}) {
    if (field) field->SetText("");
  }
  if (auto* picker = phoneCodeSelector.TryGet()) picker->CloseSecondLevelView();
}

// Reached from the process-wide wait action and from the count resumed in `InitView`.
void AccountChangePasswordView::ShowSmsIntervalText(float seconds) {
  Utils::ShowIntervalBtnText(seconds, SendSmsBtn, {}, NormalSprite, HideSprite);
}

void AccountChangePasswordView::SetMarks(bool shown) {
  Show(PasswordDiffGa, shown);
  Show(ConfirmPasswordDiffGa, shown);
}

void AccountChangePasswordView::PasswordDiffAction() {
  // The action also reaches a view that is hidden but not destroyed, which must not start the
  // timer.
  if (!Owner().ActiveInHierarchy()) return;
  SetMarks(true);
  const Handle<AccountChangePasswordView> self(this);
  Invoke("HideDiffMarks", kMarkSeconds, [self] {
    if (auto* view = self.TryGet()) view->SetMarks(false);
  });
}

// Returns the account in the form the controller is sent, and as a side effect writes the trimmed
// text back to the field. For a national number the result is built from the field, not from
// `account`, so callers pass the field's current text: "138..." with code 86 selected becomes "+86
// 138...". Anything else, such as an e-mail address, is returned as passed in.
std::string AccountChangePasswordView::NormalizeAccount(const std::string& account) {
  std::string trimmed;
  if (auto* field = Account(); field && !field->GetText().empty()) {
    trimmed = std::string(qm::text::Trim(field->GetText()));
    field->SetText(trimmed);
  }
  // Tested as passed in: a number typed with blanks goes out as it is, once.
  if (!Utils::RegexUtil::IsNationalPhoneNumber(account)) return account;
  const auto code = phoneCodeSelector ? phoneCodeSelector->GetSelectedPhoneCode() : std::string();
  return "+" + code + " " + trimmed;
}

void AccountChangePasswordView::ClickSendSmsBtn() {
  // `Send` would refuse a second press too, but only after `NormalizeAccount` had already
  // rewritten the field while building the capture.
  if (sendRequest_.Running()) return;
  sendRequest_.Send(Opening(), "AccountChangePasswordView.SendSms",
                    [account = NormalizeAccount(TextOf(AccountInputField))](
                        qm::OwnerTicket opening) { return SendSms(std::move(opening), account); });
}

void AccountChangePasswordView::ClickConfirmChangePasswordBtn() {
  if (confirmRequest_.Running()) return;
  // All four texts are read at the press, so edits made while the request runs do not affect it.
  // The lambda is not a coroutine itself: it copies its captures into the by-value parameters of
  // `Confirm`, which live in the coroutine's frame after the lambda is gone.
  confirmRequest_.Send(
      Opening(), "AccountChangePasswordView.ChangePassword",
      [self = Handle<AccountChangePasswordView>(this),
       account = NormalizeAccount(TextOf(AccountInputField)), password = TextOf(PasswordInputField),
       confirm = TextOf(ConfirmPasswordInputField),
       code = TextOf(SendSmsInputField)](qm::OwnerTicket opening) {
        return Confirm(self, std::move(opening), account, password, confirm, code);
      });
}

// Needs no handle to the view, because nothing on it changes when the reply comes; the countdown
// arrives through the wait action.
qm::Task<void> AccountChangePasswordView::SendSms(qm::OwnerTicket opening, std::string account) {
  co_await AccountSdkController::SendSmsCode(std::move(account));
  opening.Check("the code request's reply");
}

qm::Task<void> AccountChangePasswordView::Confirm(Handle<AccountChangePasswordView> self,
                                                  qm::OwnerTicket opening, std::string account,
                                                  std::string password, std::string confirm,
                                                  std::string code) {
  const auto result = co_await AccountSdkController::CommonChangePassword(
      std::move(account), std::move(password), std::move(confirm), std::move(code));
  // Comes before any use of the view, so that a late reply does not hide a form the player has
  // opened again.
  opening.Check("the password change's reply");
  // A refused change leaves the form open with its texts, ready for another try.
  if (!result.first) co_return;
  auto* view = self.TryGet();
  if (!view) co_return;
  // Read before `HideView` empties the field, so that the login view can be opened with this
  // account.
  const auto kept = TextOf(view->AccountInputField);
  view->HideView({});
  Leave(kept);
}

// Passes an empty account on, unlike a successful change.
void AccountChangePasswordView::ClickExitBtn() {
  HideView({});
  Leave("");
}

// Static and independent of the view, which its callers have hidden by now. Every status other
// than `LoggedIn` leads to the login view; the account is used on that path alone.
void AccountChangePasswordView::Leave(const std::string& account) {
  // Whoever is not signed in (also right after a phone sign-up) has a login waiting.
  if (Status() != LoginStatus::LoggedIn) {
    Utils::EventSystem::Broadcast<std::string>(NewUIEventEnum::OpenLoginView, account);
    return;
  }
  if (auto ui = GetAccountUi()) {
    if (auto window = ui->GetAccountSdkUIFacade()) window->ClickDataBtn();
  }
}

// The "See" button marks the present state, not the one a press brings: pressing it makes both
// password fields invisible and puts "NotSee" in its place.
void AccountChangePasswordView::ClickPasswordSeeBtn() {
  for (auto* field : {Password(), ConfirmPassword()}) {
    if (field) Utils::UI::UiUtil::SetInputFieldInvisible(*field);
  }
  PasswordSeeBtn->Owner().SetActive(false);
  PasswordNotSeeBtn->Owner().SetActive(true);
}

void AccountChangePasswordView::ClickPasswordNotSeeBtn() {
  for (auto* field : {Password(), ConfirmPassword()}) {
    if (field) Utils::UI::UiUtil::SetInputFieldVisible(*field);
  }
  PasswordSeeBtn->Owner().SetActive(true);
  PasswordNotSeeBtn->Owner().SetActive(false);
}

// Removes the view from the two process-wide actions. Resetting the tokens makes a repeated call
// harmless to them.
void AccountChangePasswordView::OnDestroyed() {
  if (waitToken_) Utils::CommonUiUtil::Actions().WaitSmsTextAction.Remove(*waitToken_);
  if (diffToken_) Utils::CloudSaveUiUtil::Actions().PasswordDiffAction.Remove(*diffToken_);
  waitToken_.reset();
  diffToken_.reset();
  BaseUIView::OnDestroyed();
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
