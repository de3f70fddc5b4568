#include "account_ui/views/phone_registe_view.h"

#include "account_ui/kit/form_keys.h"
#include "account_ui/kit/interval_btn_text.h"
#include "account_ui/kit/ui_util.h"
#include "account_ui/views/view_parts.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui_parents.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/common_ui_util.h"
#include "accounts/event_system.h"
#include "accounts/frequent_check_util.h"
#include "accounts/localization.h"
#include "accounts/regex_util.h"
#include "accounts/sdk_events.h"
#include "platform/text/strings.h"
#include "platform/time/date_time.h"
#include "platform/ui/rect_transform.h"
#include "sdk_foundation/config/grant_types.h"
#include "service_core/core/log_helper.h"
#include "service_core/core_facade/quillmarsh_service_core.h"
#include "service_core/core_facade/sdk_context.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

using qm::engine::GameObject;
using qm::engine::Handle;

namespace {

constexpr const char* kStep1 = "TwoStepRegiste/Step1/";
constexpr const char* kStep2 = "TwoStepRegiste/Step2/";

ZaraDuz::Config::DistroInfo* Distro() {
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->Config || !manager->Config->Distro) return nullptr;
  return manager->Config->Distro.get();
}

bool ConsentAsked() {
  auto* distro = Distro();
  return distro && distro->ShowPrivacyPolicy != ZaraDuz::Config::PrivacyPolicyKind::None;
}

std::string GameLanguage() {
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->Core || !manager->Core->Context()) return {};
  return manager->Core->Context()->GameLang();
}

std::string Term(const char* term, const char* fallback) {
  return Localize::Localization::Instance().GetNetLocalization(term, fallback);
}

std::string TextOf(const Handle<qm::ui::InputField>& field) {
  auto* widget = field.TryGet();
  return widget ? widget->GetText() : std::string();
}

void Log(const std::string& what, const ResultPair& result) {
  Core::Libs::LogHelper::Instance().Log(what + " result is " +
                                        AccountSdkController::PairText(result));
}

}  // namespace

void PhoneRegisteView::InitView() {
  auto& root = Owner();
  const std::string step1 = kStep1;
  const std::string step2 = kStep2;
  ReturnBtn = ViewPart<qm::ui::Button>(root, "Title/ExitBtn");
  if (auto* steps = root.Find("TwoStepRegiste")) steps->SetActive(true);
  TwoStep1Tran = Handle<GameObject>(root.Find("TwoStepRegiste/Step1"));
  TwoStep2Tran = Handle<GameObject>(root.Find("TwoStepRegiste/Step2"));
  TwoStep1PhoneNumberInputField =
      ViewPart<qm::ui::InputField>(root, step1 + "PhoneNumberInputField");
  TwoStep1SmsInputField = ViewPart<qm::ui::InputField>(root, step1 + "SmsInputField");
  TwoStep1SendSmsBtn = ViewPart<qm::ui::Button>(root, step1 + "SendSmsBtn");
  TwoStep1ConfirmSmsBtn = ViewPart<qm::ui::Button>(root, step1 + "ConfirmSmsBtn");
  TwoStep1GuideText = ViewPart<qm::ui::Text>(root, step1 + "StepText");
  TwoStep2PasswordInputField = ViewPart<qm::ui::InputField>(root, step2 + "PasswordInputField");
  TwoStep2ConfirmPasswordInputField =
      ViewPart<qm::ui::InputField>(root, step2 + "ConfirmPasswordInputField");
  TwoStep2PasswordSeeBtn = ViewPart<qm::ui::Button>(root, step2 + "See");
  TwoStep2PasswordNotSeeBtn = ViewPart<qm::ui::Button>(root, step2 + "NotSee");
  TwoStep2SetPasswordBtn = ViewPart<qm::ui::Button>(root, step2 + "SetPasswordBtn");
  TwoStep2PasswordDiffGa =
      Handle<GameObject>(TwoStep2PasswordInputField->Owner().FindChild("DiffImage"));
  TwoStep2ConfirmPasswordDiffGa =
      Handle<GameObject>(TwoStep2ConfirmPasswordInputField->Owner().FindChild("DiffImage"));
  PrivacyPolicyToggle = ViewPart<qm::ui::Toggle>(root, step1 + "PrivacyTog");
  ShowPrivacyPolicyButton = ViewPart<qm::ui::Button>(root, step1 + "PrivacyTog/Button");
  if (auto* image = TwoStep1SendSmsBtn->Owner().GetComponent<qm::ui::Image>()) {
    NormalSprite = image->GetSprite();
  }
  if (auto* disabled = TwoStep1SendSmsBtn->Owner().Find("DisableImage")) {
    if (auto* image = disabled->GetComponent<qm::ui::Image>()) HideSprite = image->GetSprite();
  }

  auto* pickerNode = root.Find(step1 + "PhoneCodeSelector");
  if (!pickerNode) throw qm::MissingObjectError("view '" + root.Name() + "' lacks its picker");
  auto& picker =
      Utils::UI::UiUtil::GetOrAddComponent<PhoneCodeSelectorComponent>(pickerNode->GetTransform());
  picker.UseDefaultInitliaze();
  picker.itemSize = {396, 45};
  phoneCodeSelector = Handle<PhoneCodeSelectorComponent>(picker);
  SetMarks(false);

  const Handle<PhoneRegisteView> self(this);
  PrivacyPolicyToggle->Owner().SetActive(ConsentAsked());
  bindings_ += PrivacyPolicyToggle->OnValueChanged().AddListener([self](bool on) {
    auto* view = self.TryGet();
    if (!view || !on) return;
    if (auto* red = view->PrivacyPolicyToggle->Owner().FindChild("Background_Red")) {
      red->SetActive(false);
    }
  });
  bindings_ += ShowPrivacyPolicyButton->OnClick().AddListener([] {
    if (const auto manager = AccountStateManager::Instance(); manager && manager->Events) {
      manager->Events->ShowPrivacyPolicy();
    }
  });
  const auto bind = [&](const Handle<qm::ui::Button>& button, void (PhoneRegisteView::*handler)()) {
    bindings_ += button->OnClick().AddListener([self, handler] {
      if (auto* view = self.TryGet()) (view->*handler)();
    });
  };
  bind(ReturnBtn, &PhoneRegisteView::ClickReturnBtn);
  bind(TwoStep1SendSmsBtn, &PhoneRegisteView::ClickTwoStep1SendSmsBtn);
  bind(TwoStep1ConfirmSmsBtn, &PhoneRegisteView::ClickTwoStep1ConfirmSmsBtn);
  bind(TwoStep2SetPasswordBtn, &PhoneRegisteView::ClickTwoStep2SetPasswordBtn);
  bind(TwoStep2PasswordSeeBtn, &PhoneRegisteView::ClickTwoStep2PasswordSeeBtn);
  bind(TwoStep2PasswordNotSeeBtn, &PhoneRegisteView::ClickTwoStep2PasswordNotSeeBtn);
  waitToken_ = Utils::CommonUiUtil::Actions().WaitSmsTextAction.Add([self](float seconds) {
    if (auto* view = self.TryGet()) view->ShowSmsIntervalText(seconds);
  });
  accountToken_ = Utils::CloudSaveUiUtil::Actions().SetRegisteViewAccountAction.Add(
      [self](const std::string& account) {
        if (auto* view = self.TryGet()) view->SetRegisteViewAccount(account);
      });
  diffToken_ = Utils::CloudSaveUiUtil::Actions().PasswordDiffAction.Add([self] {
    if (auto* view = self.TryGet()) view->PasswordDiffAction();
  });

  LocalizeText(root, "Title/Text", "cloudsave/registe");
  LocalizeText(root, step1 + "PrivacyTog/Label", "cloudsave/privacy_agree");
  LocalizeText(root, step1 + "PrivacyTog/Button", "cloudsave/privacy_policy");
  LocalizePlaceholder(PhoneNumber(), "cloudsave/enter_your_cell_phone");
  LocalizePlaceholder(Sms(), "cloudsave/enter_verification_code");
  LocalizeLabel(TwoStep1SendSmsBtn.TryGet(), "cloudsave/send_sms");
  LocalizeLabel(TwoStep1ConfirmSmsBtn.TryGet(), "cloudsave/verify_now");
  LocalizeText(root, step2 + "StepText", "cloudsave/input_phone_sms_password_step3");
  LocalizeLabel(TwoStep2SetPasswordBtn.TryGet(), "cloudsave/registe");
  LocalizePlaceholder(Password(), "cloudsave/enter_password");
  LocalizePlaceholder(ConfirmPassword(), "cloudsave/re_enter_password");
  LocalizeText(*pickerNode, "SecondLevelView/Header/SearchBar/InputField/Text Area/Placeholder",
               "common/enter_text");
  // After the terms, so that the send label's term does not cover a count resumed here.
  const auto [frozen, until] = Utils::FrequentCheckUtil::GetUnFreezeTime(kSendTag);
  if (frozen && TwoStep1SendSmsBtn->Interactable()) {
    const double left = (until - qm::DateTime::Now()).TotalSeconds();
    if (left > 0) ShowSmsIntervalText(static_cast<float>(left));
  }
  Utils::UI::BindFormKeys(bindings_, {TwoStep1PhoneNumberInputField, TwoStep1SmsInputField},
                          TwoStep1ConfirmSmsBtn);
  Utils::UI::BindFormKeys(bindings_,
                          {TwoStep2PasswordInputField, TwoStep2ConfirmPasswordInputField},
                          TwoStep2SetPasswordBtn);
  BaseUIView::InitView();
}

void PhoneRegisteView::ShowView(const Utils::UI::ViewArgs& objects) {
  if (!hasInitView) InitView();
  for (auto* field : {PhoneNumber(), Sms(), Password(), ConfirmPassword()})
    RedrawField(field);
  if (auto* picker = phoneCodeSelector.TryGet()) picker->SetTipsLanguage(GameLanguage());
  PrivacyPolicyToggle->SetIsOn(false);
  bShake = false;
  SetStep(TwoStep::VerifyCellPhone);
  // A distribution without additional rules asks for no complex passwords.
  auto* distro = Distro();
  IsUseComplexPasswordCheck =
      distro && distro->AdditionalRules && distro->AdditionalRules->UseComplexPasswordCheck;
  LocalizeText(Owner(), std::string(kStep2) + "GuideText",
               IsUseComplexPasswordCheck ? "account/password_special_invalid"
                                         : "account/password_len_invalid");
  if (!suggestRegisteAccount.empty()) {
    auto& field = *TwoStep1PhoneNumberInputField;
    field.SetText(suggestRegisteAccount);
    if (Utils::RegexUtil::IsValidNationalPhoneNumber(suggestRegisteAccount)) {
      const auto [code, number] =
          Utils::RegexUtil::GetPhoneNumberAndPhoneCode(suggestRegisteAccount);
      if (!code.empty() && phoneCodeSelector) phoneCodeSelector->SelectCountryByPhoneCode(code);
      field.SetText(number);
    }
    suggestRegisteAccount.clear();
  }
  SetStepText("cloudsave/input_phone_sms_password_step1",
              "<b><color=#F57884>1.输入手机号</color></b>>2.输入验证码>3.设置密码");
  BaseUIView::ShowView(objects);
}

void PhoneRegisteView::HideView(const Utils::UI::ViewArgs& objects) {
  BaseUIView::HideView(objects);
  for (auto* field : {PhoneNumber(), Sms(), Password(), ConfirmPassword()}) {
    if (field) field->SetText("");
  }
  lastVerifySuccessPhoneNumber.clear();
  lastVerifySuccessVerificationCode.clear();
  if (auto* picker = phoneCodeSelector.TryGet()) picker->CloseSecondLevelView();
  ClickTwoStep2PasswordSeeBtn();
}

void PhoneRegisteView::SetStep(TwoStep step) {
  switch (step) {
    case TwoStep::VerifyCellPhone:
      currectStep = step;
      TwoStep1Tran->SetActive(true);
      TwoStep2Tran->SetActive(false);
      break;
    case TwoStep::SetPassword:
      currectStep = step;
      TwoStep1Tran->SetActive(false);
      TwoStep2Tran->SetActive(true);
      break;
    case TwoStep::CloseStep:
      HideView({});
      Utils::EventSystem::Broadcast<std::string>(NewUIEventEnum::OpenLoginView, std::string());
      break;
  }
}

void PhoneRegisteView::SetRegisteViewAccount(const std::string& account) {
  if (Utils::RegexUtil::IsValidNationalPhoneNumber(account)) suggestRegisteAccount = account;
}

void PhoneRegisteView::SetMarks(bool shown) {
  for (const auto* mark : {&TwoStep2PasswordDiffGa, &TwoStep2ConfirmPasswordDiffGa}) {
    if (auto* object = mark->TryGet()) object->SetActive(shown);
  }
}

void PhoneRegisteView::PasswordDiffAction() {
  if (!Owner().ActiveInHierarchy()) return;
  SetMarks(true);
  const Handle<PhoneRegisteView> self(this);
  Invoke("HideDiffMarks", kMarkSeconds, [self] {
    if (auto* view = self.TryGet()) view->SetMarks(false);
  });
}

void PhoneRegisteView::ShowSmsIntervalText(float seconds) {
  Utils::ShowIntervalBtnText(seconds, TwoStep1SendSmsBtn, {}, NormalSprite, HideSprite);
}

std::string PhoneRegisteView::NormalizePhoneNumber() {
  auto& field = *TwoStep1PhoneNumberInputField;
  if (field.GetText().empty()) return field.GetText();
  const auto trimmed = std::string(qm::text::Trim(field.GetText()));
  field.SetText(trimmed);
  const auto code = phoneCodeSelector ? phoneCodeSelector->GetSelectedPhoneCode() : std::string();
  return "+" + code + " " + trimmed;
}

bool PhoneRegisteView::HasConsent() {
  if (!ConsentAsked() || PrivacyPolicyToggle->IsOn()) return true;
  StartRoutine(TwinkleRedStroke(), "TwinkleRedStroke");
  return false;
}

void PhoneRegisteView::SetStepText(const char* term, const char* fallback) {
  TwoStep1GuideText->SetSupportRichText(true);
  TwoStep1GuideText->SetText(Term(term, fallback));
}

void PhoneRegisteView::ClickTwoStep1SendSmsBtn() {
  auto* distro = Distro();
  const auto grant =
      distro ? ZaraDuz::Config::GrantTypesExtension::GetPasswordAuth(distro->GrantTypes) : nullptr;
  if (grant && grant->AllowRegister && grant->AllowRegister->Disabled) {
    const auto& warning = grant->AllowRegister->DisabledWarning;
    Utils::CommonUiUtil::ShowMsg(Utils::AccountUiParents::Current().ShowLoadingTransformParent,
                                 warning.empty() ? "注册功能暂时关闭" : warning, 2);
    return;
  }
  if (sendRequest_.Running() || !HasConsent()) return;
  sendRequest_.Send(
      Opening(), "PhoneRegisteView.SendSms",
      [self = Handle<PhoneRegisteView>(this), number = NormalizePhoneNumber()](
          qm::OwnerTicket opening) { return SendSms(self, std::move(opening), number); });
}

void PhoneRegisteView::ClickTwoStep1ConfirmSmsBtn() {
  if (verifyRequest_.Running() || !HasConsent()) return;
  verifyRequest_.Send(Opening(), "PhoneRegisteView.VerifySms",
                      [self = Handle<PhoneRegisteView>(this), number = NormalizePhoneNumber(),
                       code = TextOf(TwoStep1SmsInputField)](qm::OwnerTicket opening) {
                        return VerifySms(self, std::move(opening), number, code);
                      });
}

void PhoneRegisteView::ClickTwoStep2SetPasswordBtn() {
  registeRequest_.Send(
      Opening(), "PhoneRegisteView.Registe",
      [self = Handle<PhoneRegisteView>(this), number = lastVerifySuccessPhoneNumber,
       code = lastVerifySuccessVerificationCode, password = TextOf(TwoStep2PasswordInputField),
       confirm = TextOf(TwoStep2ConfirmPasswordInputField)](qm::OwnerTicket opening) {
        return Registe(self, std::move(opening), number, code, password, confirm);
      });
}

qm::Task<void> PhoneRegisteView::SendSms(Handle<PhoneRegisteView> self, qm::OwnerTicket opening,
                                         std::string number) {
  const auto result = co_await AccountSdkController::SendSmsCode(std::move(number));
  Log("ClickTwoStep1SendSmsBtn", result);
  opening.Check("the code request's reply");
  if (!result.first) co_return;
  if (auto* view = self.TryGet()) {
    view->SetStepText("cloudsave/input_phone_sms_password_step2",
                      "1.输入手机号><b><color=#F57884>2.输入验证码</color></b>>3.设置密码");
  }
}

qm::Task<void> PhoneRegisteView::VerifySms(Handle<PhoneRegisteView> self, qm::OwnerTicket opening,
                                           std::string number, std::string code) {
  const auto result = co_await AccountSdkController::VerifySmsCode(number, code);
  Log("ClickThreeStep2ConfirmSmsBtn", result);
  opening.Check("the code check's reply");
  if (!result.first) co_return;
  auto* view = self.TryGet();
  if (!view) co_return;
  view->SetStep(TwoStep::SetPassword);
  // What was checked, not what the fields hold now: the player may have typed on meanwhile.
  view->lastVerifySuccessPhoneNumber = std::move(number);
  view->lastVerifySuccessVerificationCode = std::move(code);
}

qm::Task<void> PhoneRegisteView::Registe(Handle<PhoneRegisteView> self, qm::OwnerTicket opening,
                                         std::string number, std::string code, std::string password,
                                         std::string confirm) {
  const auto result = co_await AccountSdkController::PhoneRegiste(
      number, std::move(code), std::move(password), std::move(confirm));
  Log("ClickTwoStep2SetPasswordBtn", result);
  opening.Check("the sign-up's reply");
  if (!result.first) co_return;
  Utils::EventSystem::Broadcast<std::string>(NewUIEventEnum::AddUseAccount, number);
  if (auto* view = self.TryGet()) view->SetStep(TwoStep::CloseStep);
}

void PhoneRegisteView::ClickReturnBtn() {
  SetStep(TwoStep::CloseStep);
}

void PhoneRegisteView::SetPasswordsMasked(bool masked) {
  for (auto* field : {Password(), ConfirmPassword()}) {
    if (!field) continue;
    if (masked) {
      Utils::UI::UiUtil::SetInputFieldInvisible(*field);
    } else {
      Utils::UI::UiUtil::SetInputFieldVisible(*field);
    }
  }
  TwoStep2PasswordSeeBtn->Owner().SetActive(!masked);
  TwoStep2PasswordNotSeeBtn->Owner().SetActive(masked);
}

void PhoneRegisteView::ClickTwoStep2PasswordSeeBtn() {
  SetPasswordsMasked(true);
}

void PhoneRegisteView::ClickTwoStep2PasswordNotSeeBtn() {
  SetPasswordsMasked(false);
}

qm::engine::Routine PhoneRegisteView::TwinkleRedStroke() {
  if (bShake) co_return;
  bShake = true;
  auto* panel = TwoStep1Tran->Parent();
  auto* rect = panel ? qm::ui::RectOf(*panel) : nullptr;
  auto* red = PrivacyPolicyToggle->Owner().FindChild("Background_Red");
  co_await ShakeAndBlink(rect, red, PrivacyPolicyToggle);
  bShake = false;
}

void PhoneRegisteView::OnDestroyed() {
  if (waitToken_) Utils::CommonUiUtil::Actions().WaitSmsTextAction.Remove(*waitToken_);
  if (accountToken_) {
    Utils::CloudSaveUiUtil::Actions().SetRegisteViewAccountAction.Remove(*accountToken_);
  }
  if (diffToken_) Utils::CloudSaveUiUtil::Actions().PasswordDiffAction.Remove(*diffToken_);
  waitToken_.reset();
  accountToken_.reset();
  diffToken_.reset();
  BaseUIView::OnDestroyed();
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
