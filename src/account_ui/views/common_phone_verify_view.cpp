/*
 * Runs one dialog for many callers, who chain the set-up methods, add their handlers and then show
 * it. The send button refuses the last login account, normalizes the number and sends it through a
 * request tied to the current opening. The verify button sends nothing itself: it hands the
 * normalized number, password and code to the handlers. The resend wait arrives through a shared
 * action and is drawn on the send button. Hiding drops handlers, entries and the direct-close
 * mode, so set-up has to follow a hide, not precede it.
 */
#include "account_ui/views/common_phone_verify_view.h"

#include <exception>

#include "account_ui/kit/form_keys.h"
#include "account_ui/kit/interval_btn_text.h"
#include "account_ui/kit/ui_util.h"
#include "account_ui/views/view_parts.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui.h"
#include "accounts/account_ui_parents.h"
#include "accounts/common_ui_util.h"
#include "accounts/frequent_check_util.h"
#include "accounts/localization.h"
#include "accounts/regex_util.h"
#include "platform/text/format.h"
#include "platform/text/strings.h"
#include "platform/text/utf.h"
#include "platform/time/date_time.h"
#include "service_core/core/log_helper.h"
#include "service_core/core_facade/quillmarsh_service_core.h"
#include "service_core/core_facade/sdk_context.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

using qm::engine::GameObject;
using qm::engine::Handle;

namespace {

std::optional<std::string> LastLoginAccount() {
  const auto manager = AccountStateManager::Instance();
  // Nobody logged in with a password yet: an empty record, which no typed number equals.
  if (!manager || !manager->State || manager->State->View.LastLoginAccount.empty()) {
    // If this returned an empty string instead, an empty phone field would match it and the player
    // would be told to pick a different number.
    return std::nullopt;
  }
  return manager->State->View.LastLoginAccount;
}

// Gives an empty string until the manager, its core and its context all exist.
std::string GameLanguage() {
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->Core || !manager->Core->Context()) return {};
  return manager->Core->Context()->GameLang();
}

std::string TextOf(const Handle<qm::ui::InputField>& field) {
  auto* widget = field.TryGet();
  return widget ? widget->GetText() : std::string();
}

void ShowButton(const Handle<qm::ui::Button>& button, bool shown) {
  if (auto* widget = button.TryGet()) widget->Owner().SetActive(shown);
}

}  // namespace

void CommonPhoneVerifyView::InitView() {
  auto& root = Owner();
  // The order is fixed: the accessors for the change, bind and verify images read indexes 0, 1 and
  // 2. An image that is not found leaves an empty handle, which SetTitleGa skips.
  ImageGas = {Handle<GameObject>(root.Find("Title/ChangePhoneImage")),
              Handle<GameObject>(root.Find("Title/BindPhoneImage")),
              Handle<GameObject>(root.Find("Title/SercurityVerifyImage"))};
  TitleText = ViewPart<qm::ui::Text>(root, "Title/Text");
  GuideText = ViewPart<qm::ui::Text>(root, "Content/GuideText");
  IntervalText = ViewPart<qm::ui::Text>(root, "Content/IntervalTextContent/IntervalText");
  ExitBtn = ViewPart<qm::ui::Button>(root, "Title/ExitBtn");
  CloseBtn = ViewPart<qm::ui::Button>(root, "Title/CloseBtn");
  SendSmsBtn = ViewPart<qm::ui::Button>(root, "Content/SmsContent/SendSmsBtn");
  VerifySmsCodeBtn = ViewPart<qm::ui::Button>(root, "Content/VerifySmsCodeBtn");
  PhoneNumberInputField = ViewPart<qm::ui::InputField>(root, "Content/PhoneNumberInputField");
  SmsInputField = ViewPart<qm::ui::InputField>(root, "Content/SmsContent/SmsInputField");
  PasswordInputField = ViewPart<qm::ui::InputField>(root, "Content/PasswordInputField");

  auto* pickerNode = root.Find("Content/PhoneCodeSelector");
  if (!pickerNode) throw qm::MissingObjectError("view '" + root.Name() + "' lacks its picker");
  // The component is added when the node lacks it, so the node alone has to be present in the
  // view; without it the line above throws.
  auto& picker =
      Utils::UI::UiUtil::GetOrAddComponent<PhoneCodeSelectorComponent>(pickerNode->GetTransform());
  picker.UseDefaultInitliaze();
  picker.itemSize = {396, 45};
  phoneCodeSelector = Handle<PhoneCodeSelectorComponent>(picker);

  // Both sprites must be read before the wait is resumed further down, because ShowSmsIntervalText
  // passes them on to draw the waiting and the normal button.
  if (auto* image = SendSmsBtn->Owner().GetComponent<qm::ui::Image>()) {
    NormalSprite = image->GetSprite();
  }
  if (auto* disabled = SendSmsBtn->Owner().Find("DisableImage")) {
    if (auto* image = disabled->GetComponent<qm::ui::Image>()) HideSprite = image->GetSprite();
  }

  const Handle<CommonPhoneVerifyView> self(this);
  const auto bind = [&](const Handle<qm::ui::Button>& button,
                        void (CommonPhoneVerifyView::*handler)()) {
    bindings_ += button->OnClick().AddListener([self, handler] {
      if (auto* view = self.TryGet()) (view->*handler)();
    });
  };
  bind(ExitBtn, &CommonPhoneVerifyView::ClickExitBtn);
  bind(CloseBtn, &CommonPhoneVerifyView::ClickCloseBtn);
  bind(SendSmsBtn, &CommonPhoneVerifyView::ClickSendSmsBtn);
  bind(VerifySmsCodeBtn, &CommonPhoneVerifyView::ClickVerifySmsCodeBtn);
  // The separate interval text stays hidden, since the wait is drawn on the send button. The guide
  // line appears when a caller sets one.
  IntervalText->Owner().SetActive(false);
  GuideText->Owner().SetActive(false);

  waitToken_ = Utils::CommonUiUtil::Actions().WaitSmsTextAction.Add([self](float seconds) {
    if (auto* view = self.TryGet()) view->ShowSmsIntervalText(seconds);
  });

  LocalizePlaceholder(PhoneNumber(), "cloudsave/cell_number");
  LocalizePlaceholder(Sms(), "cloudsave/enter_verification_code");
  LocalizeLabel(SendSmsBtn.TryGet(), "cloudsave/send_sms");
  LocalizeLabel(VerifySmsCodeBtn.TryGet(), "cloudsave/verify_now");
  LocalizePlaceholder(Password(), "cloudsave/password");
  LocalizeText(*pickerNode, "SecondLevelView/Header/SearchBar/InputField/Text Area/Placeholder",
               "common/enter_text");
  // After the terms, so that the send label's term does not cover a count resumed here.
  const auto [frozen, until] = Utils::FrequentCheckUtil::GetUnFreezeTime(kSendTag);
  if (frozen && SendSmsBtn->Interactable()) {
    // The wait may have begun before this view was built. If it ends at 12:01:00 and it is now
    // 12:00:35, the count resumes at 25 seconds; an end already past gives zero or less and starts
    // nothing.
    const double left = (until - qm::DateTime::Now()).TotalSeconds();
    if (left > 0) ShowSmsIntervalText(static_cast<float>(left));
  }
  bindings_ += SmsInputField->OnValueChanged().AddListener([self](const std::string& text) {
    auto* view = self.TryGet();
    if (!view || !view->Sms()) return;
    // "1234567" has length 7 and is cut to 6. The cut text no longer passes this test, so a change
    // event raised by the cut ends here.
    if (qm::text::Utf16Length(text) > 6) {
      Utils::UI::UiUtil::LimitInputFieldLength(*view->Sms(), text, 6);
    }
  });
  Utils::UI::BindFormKeys(bindings_, {PhoneNumberInputField, SmsInputField, PasswordInputField},
                          VerifySmsCodeBtn);
  BaseUIView::InitView();
}

// Pass one of the three title images to show it and hide the others. Null, or an object that is
// not among them, hides all three.
void CommonPhoneVerifyView::SetTitleGa(const GameObject* ga) {
  for (const auto& image : ImageGas) {
    if (auto* object = image.TryGet()) object->SetActive(object == ga);
  }
}

CommonPhoneVerifyView& CommonPhoneVerifyView::SetTitleText(const std::string& text) {
  // Set-up methods can be called before the first ShowView, so they build the view on demand; the
  // widgets used below are not checked for null.
  if (!hasInitView) InitView();
  TitleText->SetText(text);
  return *this;
}

CommonPhoneVerifyView& CommonPhoneVerifyView::SetGuideText(const std::string& text) {
  if (!hasInitView) InitView();
  GuideText->SetSupportRichText(true);
  GuideText->SetText(text);
  GuideText->Owner().SetActive(true);
  return *this;
}

CommonPhoneVerifyView& CommonPhoneVerifyView::HideGuideText() {
  if (!hasInitView) InitView();
  GuideText->Owner().SetActive(false);
  return *this;
}

CommonPhoneVerifyView& CommonPhoneVerifyView::SetDirectClose(std::function<void()> action) {
  if (!hasInitView) InitView();
  ShowButton(ExitBtn, false);
  ShowButton(CloseBtn, true);
  onDirectClose = std::move(action);
  return *this;
}

// The mode has no flag of its own: the close button's active state is the record. SetDirectClose
// and NormalMode therefore have to switch both buttons together.
bool CommonPhoneVerifyView::DirectClose() const {
  auto* close = CloseBtn.TryGet();
  return close && close->Owner().ActiveSelf();
}

void CommonPhoneVerifyView::NormalMode() {
  ShowButton(ExitBtn, true);
  ShowButton(CloseBtn, false);
}

void CommonPhoneVerifyView::ShowView(const Utils::UI::ViewArgs& objects) {
  BaseUIView::ShowView(objects);
  // The game language is passed on at each opening, so a change made since the last one reaches
  // the picker.
  if (auto* picker = phoneCodeSelector.TryGet()) picker->SetTipsLanguage(GameLanguage());
  RedrawField(PhoneNumber());
  RedrawField(Sms());
  RedrawField(Password());
}

CommonPhoneVerifyView& CommonPhoneVerifyView::StartOver() {
  if (!hasInitView) InitView();
  // On a dialog that is not open this does no more than make sure the view is built; handlers
  // already added stay.
  if (Active()) HideView({});
  return *this;
}

// The verify handlers, the entries and the direct-close mode are gone before AfterHideView runs,
// so its handlers find the dialog already reset and cannot read the player's entries from the
// fields.
void CommonPhoneVerifyView::HideView(const Utils::UI::ViewArgs& objects) {
  BaseUIView::HideView(objects);
  VerifyPhoneResult.Clear();
  for (auto* field : {PhoneNumber(), Sms(), Password()}) {
    if (field) field->SetText("");
  }
  // The next caller starts from the normal form: the password field shown (a caller that does
  // not want it hides it again) and the exit button back.
  if (auto* password = Password()) password->Owner().SetActive(true);
  NormalMode();
  EndOpening();
  if (auto* picker = phoneCodeSelector.TryGet()) picker->CloseSecondLevelView();
}

// A standard exception from a handler is logged and goes no further, so the hide or destruction
// that called this still completes. The list is cleared after the run, which also drops a handler
// added while the others were running.
void CommonPhoneVerifyView::EndOpening() {
  try {
    AfterHideView.Invoke();
  } catch (const std::exception& error) {
    Core::Libs::LogHelper::Instance().LogError(
        qm::text::Format("CommonPhoneVerifyView AfterHideView Err {0}", error.what()));
  }
  AfterHideView.Clear();
}

// Called for a wait resumed at set-up and for the shared wait action, so a wait announced
// elsewhere also counts down on this button.
void CommonPhoneVerifyView::ShowSmsIntervalText(float seconds) {
  Utils::ShowIntervalBtnText(seconds, SendSmsBtn, {}, NormalSprite, HideSprite);
}

// Trims the phone field in place and adds the country code when the argument passes the number
// check: with code 86 picked, "13800138000" becomes "+86 13800138000". Other input is returned
// unchanged. The digits in the result come from the field, not from the argument, so callers must
// pass the field's own text.
std::string CommonPhoneVerifyView::NormalizeAccount(const std::string& account) {
  std::string trimmed;
  if (auto* field = PhoneNumber(); field && !field->GetText().empty()) {
    trimmed = std::string(qm::text::Trim(field->GetText()));
    field->SetText(trimmed);
  }
  if (!Utils::RegexUtil::IsNationalPhoneNumber(account)) return account;
  const auto code = phoneCodeSelector ? phoneCodeSelector->GetSelectedPhoneCode() : std::string();
  return "+" + code + " " + trimmed;
}

void CommonPhoneVerifyView::ClickSendSmsBtn() {
  const auto typed = TextOf(PhoneNumberInputField);
  // An absent last account is not an empty one.
  if (const auto last = LastLoginAccount(); last && *last == typed) {
    Utils::CommonUiUtil::ShowMsg(
        Utils::AccountUiParents::Current().ShowLoadingCloudSaveParent,
        Localize::Localization::Instance().GetNetLocalization(
            "cloudsave/change_phonenumber_different", "请修改不同的手机号"),
        4);
    return;
  }
  if (sendRequest_.Running()) return;
  // The number is normalized at the click and captured as a finished string, so the request does
  // not read the view's fields later.
  sendRequest_.Send(Opening(), "CommonPhoneVerifyView.SendSms",
                    [account = NormalizeAccount(typed)](qm::OwnerTicket opening) {
                      return SendSms(std::move(opening), account);
                    });
}

// Static, holding just the ticket and the number, so that waiting for the reply needs no live
// view.
qm::Task<void> CommonPhoneVerifyView::SendSms(qm::OwnerTicket opening, std::string account) {
  co_await AccountSdkController::SendSmsCode(std::move(account));
  opening.Check("the code request's reply");
}

void CommonPhoneVerifyView::ClickVerifySmsCodeBtn() {
  // Without a handler nobody would use the entries, so the click does nothing, not even trim the
  // field.
  if (VerifyPhoneResult.Empty() || verifyRequest_.Running()) return;
  const auto number = NormalizeAccount(TextOf(PhoneNumberInputField));
  VerifyPhoneResult.Invoke(true, number, TextOf(PasswordInputField), TextOf(SmsInputField));
}

void CommonPhoneVerifyView::ClickExitBtn() {
  // The hide comes first, so the AfterHideView handlers have run before the account window
  // switches to its data page.
  HideView({});
  if (auto ui = GetAccountUi()) {
    if (auto window = ui->GetAccountSdkUIFacade()) window->ClickDataBtn();
  }
}

void CommonPhoneVerifyView::ClickCloseBtn() {
  // The action is copied before the hide because handlers run by HideView may call SetDirectClose
  // and replace the member. It runs after the hide, when the dialog is already closed.
  const auto action = onDirectClose;
  HideView({});
  if (action) action();
  NormalMode();
}

void CommonPhoneVerifyView::OnDestroyed() {
  // The shared action list outlives this view, so the slot is taken out by its token. A view
  // destroyed before InitView has no token and skips this.
  if (waitToken_) Utils::CommonUiUtil::Actions().WaitSmsTextAction.Remove(*waitToken_);
  waitToken_.reset();
  // An opening that the view's end cuts short ends as a hide does for those who wait on it.
  if (Active()) EndOpening();
  BaseUIView::OnDestroyed();
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
