#include "account_ui/views/account_login_view.h"

#include "account_ui/kit/form_keys.h"
#include "account_ui/kit/ui_util.h"
#include "account_ui/views/account_change_password_options.h"
#include "account_ui/views/view_parts.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui_parents.h"
#include "accounts/common_ui_util.h"
#include "accounts/event_system.h"
#include "accounts/regex_util.h"
#include "platform/text/strings.h"
#include "platform/ui/rect_transform.h"
#include "sdk_foundation/config/grant_types.h"
#include "service_core/core/log_helper.h"
#include "service_core/core/sdk_cache.h"
#include "service_core/core_facade/quillmarsh_service_core.h"
#include "service_core/core_facade/sdk_context.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

using qm::engine::GameObject;
using qm::engine::Handle;
using ZaraDuz::Config::UniversalSdkType;

namespace {

std::shared_ptr<AccountStateManager> Manager() {
  return AccountStateManager::Instance();
}

ZaraDuz::Config::DistroInfo* Distro() {
  const auto manager = Manager();
  if (!manager || !manager->Config || !manager->Config->Distro) return nullptr;
  return manager->Config->Distro.get();
}

bool ConsentAsked() {
  auto* distro = Distro();
  return distro && distro->ShowPrivacyPolicy != ZaraDuz::Config::PrivacyPolicyKind::None;
}

bool AcceptsLogin(UniversalSdkType kind) {
  const auto manager = Manager();
  return manager && manager->Config && manager->AcceptLoginType(kind);
}

bool AcceptsRegister(UniversalSdkType kind) {
  const auto manager = Manager();
  return manager && manager->Config && manager->AcceptRegisterType(kind);
}

bool SignedIn() {
  const auto manager = Manager();
  return manager && manager->State && manager->HasLoggedIn();
}

bool PasswordEditable() {
  auto* distro = Distro();
  if (!distro || !distro->Profiles || !(*distro->Profiles).Password) return false;
  return (*(*distro->Profiles).Password).Editable == ZaraDuz::Config::EditableKind::Always;
}

std::string TextOf(const Handle<qm::ui::InputField>& field) {
  auto* widget = field.TryGet();
  return widget ? widget->GetText() : std::string();
}

void TrimField(qm::ui::InputField* field) {
  if (!field || field->GetText().empty()) return;
  field->SetText(std::string(qm::text::Trim(field->GetText())));
}

void SetShown(const Handle<qm::ui::Button>& button, bool shown) {
  if (auto* widget = button.TryGet()) widget->Owner().SetActive(shown);
}

void SetTabLook(qm::ui::Button* tab, bool selected) {
  if (!tab) return;
  if (auto* on = tab->Owner().FindChild("SelectImage")) on->SetActive(selected);
  if (auto* off = tab->Owner().FindChild("UnSelectImage")) off->SetActive(!selected);
  tab->SetInteractable(!selected);
}

void MoveRight(GameObject* node, float by) {
  if (auto* rect = node ? qm::ui::RectOf(*node) : nullptr) {
    const auto at = rect->AnchoredPosition();
    rect->SetAnchoredPosition({at.x + by, at.y});
  }
}

}  // namespace

void AccountLoginView::InitView() {
  auto& root = Owner();
  auto* form = root.Find("AccountLoginContent");
  if (!form) throw qm::MissingObjectError("view '" + root.Name() + "' lacks AccountLoginContent");
  content = Handle<GameObject>(form);
  AccountContent = Handle<GameObject>(form->Find("AccountContent"));
  EmailContent = Handle<GameObject>(form->Find("EmailContent"));
  LoginWayContent = Handle<GameObject>(form->Find("LoginWayContent"));
  PasswordContent = Handle<GameObject>(form->Find("PasswordContent"));
  SelectPhone = ViewPart<qm::ui::Button>(*form, "LoginWayContent/SelectPhone");
  SelectEmail = ViewPart<qm::ui::Button>(*form, "LoginWayContent/SelectEmail");
  PhoneAccountInputField = ViewPart<qm::ui::InputField>(*form, "AccountContent/AccountInputField");
  EmailInputField = ViewPart<qm::ui::InputField>(*form, "EmailContent/AccountInputField");
  PasswordInputField = ViewPart<qm::ui::InputField>(*form, "PasswordContent/PasswordInputField");
  PasswordSeeBtn = ViewPart<qm::ui::Button>(*form, "PasswordContent/PasswordSeeBtn");
  PasswordNotSeeBtn = ViewPart<qm::ui::Button>(*form, "PasswordContent/PasswordNotSeeBtn");
  LoginBtn = ViewPart<qm::ui::Button>(*form, "LoginBtn");
  GotoRegisteViewBtn = ViewPart<qm::ui::Button>(root, "SundryContent/GotoPhoneRegisteViewBtn");
  GotoChangePasswordViewBtn =
      ViewPart<qm::ui::Button>(root, "SundryContent/GotoChangePasswordViewBtn");
  ExitBtn = ViewPart<qm::ui::Button>(root, "Title/ExitBtn");
  PrivacyPolicyToggle = ViewPart<qm::ui::Toggle>(*form, "PrivacyTog");
  ShowPrivacyPolicyButton = ViewPart<qm::ui::Button>(*form, "PrivacyTog/Button");
  const auto dropdown = [&](const char* path) {
    auto* node = form->Find(path);
    if (!node) throw qm::MissingObjectError("view '" + root.Name() + "' lacks " + path);
    return Handle<AccountDropdown>(
        Utils::UI::UiUtil::GetOrAddComponent<AccountDropdown>(node->GetTransform()));
  };
  phoneAccountDropdown = dropdown("AccountContent/AccountDropdown");
  emailAccountDropdown = dropdown("EmailContent/AccountDropdown");

  const Handle<AccountLoginView> self(this);
  const auto bind = [&](const Handle<qm::ui::Button>& button, void (AccountLoginView::*handler)()) {
    bindings_ += button->OnClick().AddListener([self, handler] {
      if (auto* view = self.TryGet()) (view->*handler)();
    });
  };
  bind(SelectPhone, &AccountLoginView::OnSelectPhone);
  bind(SelectEmail, &AccountLoginView::OnSelectEmail);

  auto& phoneList = *phoneAccountDropdown;
  phoneList.TargetInputField = PhoneAccountInputField;
  phoneList.FilterRules = [](const std::string& entry) {
    return Utils::RegexUtil::IsNationalPhoneNumber(entry) ||
           Utils::RegexUtil::IsChinaPhoneNumber(entry) ||
           Utils::RegexUtil::IsValidNationalPhoneNumber(entry);
  };
  const auto phoneEntry = [self](const std::string& entry) {
    if (auto* view = self.TryGet()) view->ApplyPhoneEntry(entry);
  };
  phoneList.OnSelectOption = phoneEntry;
  phoneList.OnValueChange = phoneEntry;
  auto& emailList = *emailAccountDropdown;
  emailList.TargetInputField = EmailInputField;
  emailList.FilterRules = [](const std::string& entry) { return Utils::RegexUtil::IsEmail(entry); };
  const auto emailEntry = [self](const std::string& entry) {
    if (auto* view = self.TryGet()) view->ApplyEmailEntry(entry);
  };
  emailList.OnSelectOption = emailEntry;
  emailList.OnValueChange = emailEntry;

  auto* pickerNode = form->Find("AccountContent/PhoneCodeSelector");
  if (!pickerNode) throw qm::MissingObjectError("view '" + root.Name() + "' lacks its picker");
  auto& picker =
      Utils::UI::UiUtil::GetOrAddComponent<PhoneCodeSelectorComponent>(pickerNode->GetTransform());
  picker.UseDefaultInitliaze();
  phoneCodeSelector = Handle<PhoneCodeSelectorComponent>(picker);

  if (const auto manager = Manager(); manager && manager->State && !manager->State->View.Closable) {
    ExitBtn->Owner().SetActive(false);
  }

  bindings_ += PrivacyPolicyToggle->OnValueChanged().AddListener([self](bool on) {
    auto* view = self.TryGet();
    if (!view || !on) return;
    if (auto* red = view->content->Find("PrivacyTog/Background_Red")) red->SetActive(false);
  });
  bindings_ += ShowPrivacyPolicyButton->OnClick().AddListener([] {
    if (const auto manager = Manager(); manager && manager->Events) {
      manager->Events->ShowPrivacyPolicy();
    }
  });
  bind(LoginBtn, &AccountLoginView::ClickLoginBtn);
  bind(GotoRegisteViewBtn, &AccountLoginView::ClickGotoRegisteViewBtn);
  bind(GotoChangePasswordViewBtn, &AccountLoginView::ClickGotoChangePasswordViewBtn);
  bind(ExitBtn, &AccountLoginView::ClickExitBtn);
  bind(PasswordSeeBtn, &AccountLoginView::ClickPasswordSeeBtn);
  bind(PasswordNotSeeBtn, &AccountLoginView::ClickPasswordNotSeeBtn);

  LocalizeLabel(SelectPhone.TryGet(), "cloudsave/cell_number");
  LocalizeLabel(SelectEmail.TryGet(), "cloudsave/email");
  LocalizeText(root, "Title/Text", "cloudsave/account_login");
  LocalizePlaceholder(PhoneField(), "cloudsave/cell_number");
  LocalizePlaceholder(EmailField(), "cloudsave/email");
  LocalizePlaceholder(Password(), "cloudsave/enter_password");
  LocalizeLabel(LoginBtn.TryGet(), "cloudsave/login");
  LocalizeLabel(GotoRegisteViewBtn.TryGet(), "cloudsave/registe");
  LocalizeLabel(GotoChangePasswordViewBtn.TryGet(), "cloudsave/forget_password");
  LocalizeText(*form, "PrivacyTog/Label", "cloudsave/privacy_agree");
  LocalizeText(*form, "PrivacyTog/Button", "cloudsave/privacy_policy");
  LocalizeText(*pickerNode, "SecondLevelView/Header/SearchBar/InputField/Text Area/Placeholder",
               "common/enter_text");

  const bool both = AcceptsLogin(UniversalSdkType::Phone) && AcceptsLogin(UniversalSdkType::Email);
  LoginWayContent->SetActive(both);
  if (!both) {
    if (auto* rect = qm::ui::RectOf(*form)) {
      // The card loses what the form loses, the row of tabs at its top.
      const float dropped = rect->SizeDelta().y - kSingleTabHeight;
      rect->SetSizeDelta({kSingleTabWidth, kSingleTabHeight});
      rect->SetAnchoredPosition({0, rect->AnchoredPosition().y});
      if (auto* card = qm::ui::RectOf(root); card && dropped > 0) {
        card->SetSizeDelta({card->SizeDelta().x, card->SizeDelta().y - dropped});
      }
    }
    for (const auto* group : {&AccountContent, &EmailContent, &PasswordContent}) {
      MoveRight(group->TryGet(), kSingleTabGroupShift);
    }
    MoveRight(&LoginBtn->Owner(), kSingleTabButtonShift);
  }
  if (auto* card = qm::ui::RectOf(root)) cardHeight_ = card->SizeDelta().y;
  Utils::UI::BindFormKeys(bindings_, {PhoneAccountInputField, EmailInputField, PasswordInputField},
                          LoginBtn);
  BaseUIView::InitView();
}

void AccountLoginView::ShowView(const Utils::UI::ViewArgs& objects) {
  if (!hasInitView) InitView();
  BaseUIView::ShowView(objects);
  RedrawField(PhoneField());
  RedrawField(Password());
  SetShown(SelectPhone, false);
  SetShown(SelectEmail, false);
  const bool phone = AcceptsLogin(UniversalSdkType::Phone);
  const bool email = AcceptsLogin(UniversalSdkType::Email);
  if (phone) {
    SetShown(SelectPhone, true);
    OnSelectPhone();
    if (const auto manager = Manager(); manager && manager->Core && manager->Core->Context()) {
      phoneCodeSelector->SetTipsLanguage(manager->Core->Context()->GameLang());
    }
  }
  if (email) SetShown(SelectEmail, true);
  if (!phone && email) OnSelectEmail();
  const bool editable = PasswordEditable();
  SetShown(GotoChangePasswordViewBtn, editable);
  Core::Libs::LogHelper::Instance().Log(std::string("set GotoChangePasswordViewBtn status: ") +
                                        (editable ? "True" : "False"));
  PrivacyPolicyToggle->Owner().SetActive(ConsentAsked());
  if (auto* card = qm::ui::RectOf(Owner()); card && cardHeight_ > 0) {
    card->SetSizeDelta(
        {card->SizeDelta().x, cardHeight_ - (ConsentAsked() ? 0 : kConsentRowHeight)});
  }
  const auto manager = Manager();
  if (manager && manager->Config && manager->OnlyLoginByOAuth() && !SignedIn()) {
    BaseUIView::HideView(objects);
  }
  if (PhoneField()->GetText().empty()) phoneAccountDropdown->InvokeFirstValue();
  if (EmailField()->GetText().empty()) emailAccountDropdown->InvokeFirstValue();
  PrivacyPolicyToggle->SetIsOn(false);
  bShake = false;

  if (SignedIn() || !manager || !manager->Core || !manager->Core->Cache()) return;
  auto& cache = *manager->Core->Cache();
  if (!cache.LastLoginSuccessAccount().empty() && !cache.LastLoginSuccessPassword().empty()) {
    loginRequest_.Send(Opening(), "AccountLoginView.DefaultLogin",
                       [self = Handle<AccountLoginView>(this)](qm::OwnerTicket opening) {
                         return AutoLogin(self, std::move(opening));
                       });
  }
}

void AccountLoginView::HideView(const Utils::UI::ViewArgs& objects) {
  BaseUIView::HideView(objects);
  if (auto* field = Password()) field->SetText("");
  ClickPasswordSeeBtn();
  if (auto* picker = phoneCodeSelector.TryGet()) picker->CloseSecondLevelView();
}

void AccountLoginView::SetAccount(const std::string& account) {
  if (Utils::RegexUtil::IsNationalPhoneNumber(account)) {
    PhoneField()->SetText(account);
  } else if (Utils::RegexUtil::IsEmail(account)) {
    EmailField()->SetText(account);
  }
}

void AccountLoginView::AddUsedAccounts(const std::string& account) {
  if (auto* list = phoneAccountDropdown.TryGet()) list->AddAccounts(account);
}

void AccountLoginView::OnSelectPhone() {
  SelectTab(true);
}

void AccountLoginView::OnSelectEmail() {
  SelectTab(false);
}

void AccountLoginView::SelectTab(bool phone) {
  IsPhoneSelect = phone;
  SetTabLook(SelectPhone.TryGet(), phone);
  SetTabLook(SelectEmail.TryGet(), !phone);
  AccountContent->SetActive(phone);
  EmailContent->SetActive(!phone);
  Password()->SetText("");
  auto& list = phone ? *phoneAccountDropdown : *emailAccountDropdown;
  list.Owner().SetActive(true);
  list.ViewLoadAccounts();
  SetShown(GotoRegisteViewBtn,
           AcceptsRegister(phone ? UniversalSdkType::Phone : UniversalSdkType::Email));
}

void AccountLoginView::ApplyPhoneEntry(const std::string& entry) {
  auto* field = PhoneField();
  if (!field) return;
  field->SetText(entry);
  if (!Utils::RegexUtil::IsValidNationalPhoneNumber(entry)) return;
  const auto [code, number] = Utils::RegexUtil::GetPhoneNumberAndPhoneCode(entry);
  if (!code.empty() && phoneCodeSelector) phoneCodeSelector->SelectCountryByPhoneCode(code);
  field->SetText(number);
}

void AccountLoginView::ApplyEmailEntry(const std::string& entry) {
  if (Utils::RegexUtil::IsEmail(entry)) EmailField()->SetText(entry);
}

std::string AccountLoginView::NormalizeAccount() {
  if (!IsPhoneSelect) return TextOf(EmailInputField);
  const auto code = phoneCodeSelector ? phoneCodeSelector->GetSelectedPhoneCode() : std::string();
  return "+" + code + " " + TextOf(PhoneAccountInputField);
}

void AccountLoginView::ClickLoginBtn() {
  if (loginRequest_.Running()) return;
  if (ConsentAsked() && !PrivacyPolicyToggle->IsOn()) {
    StartRoutine(TwinkleRedStroke(), "TwinkleRedStroke");
    return;
  }
  for (auto* field : {PhoneField(), EmailField(), Password()})
    TrimField(field);
  loginRequest_.Send(Opening(), "AccountLoginView.Login",
                     [self = Handle<AccountLoginView>(this), account = NormalizeAccount(),
                      password = TextOf(PasswordInputField)](qm::OwnerTicket opening) {
                       return Login(self, std::move(opening), account, password);
                     });
}

qm::Task<void> AccountLoginView::Login(Handle<AccountLoginView> self, qm::OwnerTicket opening,
                                       std::string account, std::string password) {
  const auto result =
      co_await AccountSdkController::EmailOrPhoneLogin(std::move(account), std::move(password));
  Core::Libs::LogHelper::Instance().Log("Login result is " +
                                        AccountSdkController::PairText(result));
  opening.Check("the login's reply");
  if (!result.first) co_return;
  if (auto* view = self.TryGet()) view->HideView({});
}

qm::Task<void> AccountLoginView::AutoLogin(Handle<AccountLoginView> self, qm::OwnerTicket opening) {
  const auto result = co_await AccountSdkController::DefaultLogin();
  opening.Check("the remembered login's reply");
  // Signed in by the remembered credentials: the form must not stay over the game.
  if (!result.first) co_return;
  if (auto* view = self.TryGet(); view && view->Owner().ActiveSelf()) view->HideView({});
}

void AccountLoginView::ClickGotoRegisteViewBtn() {
  auto* distro = Distro();
  const auto grant =
      distro ? ZaraDuz::Config::GrantTypesExtension::GetPasswordAuth(distro->GrantTypes) : nullptr;
  if (grant && grant->AllowRegister && grant->AllowRegister->Disabled) {
    const auto& warning = grant->AllowRegister->DisabledWarning;
    Utils::CommonUiUtil::ShowMsg(Utils::AccountUiParents::Current().ShowLoadingTransformParent,
                                 warning.empty() ? "注册功能暂时关闭" : warning, 2);
    return;
  }
  HideView({});
  Utils::EventSystem::Broadcast<>(IsPhoneSelect ? NewUIEventEnum::OpenPhoneRegisteView
                                                : NewUIEventEnum::OpenEmailRegisteView);
}

void AccountLoginView::ClickGotoChangePasswordViewBtn() {
  const bool phone = AcceptsLogin(UniversalSdkType::Phone);
  const bool email = AcceptsLogin(UniversalSdkType::Email);
  if (!phone && !email) return;
  AccountChangePasswordOptions options;
  if (phone && (!email || IsPhoneSelect)) {
    options.AccountType = UniversalSdkType::Phone;
    options.Account = TextOf(PhoneAccountInputField);
    options.PhoneCode = phoneCodeSelector ? phoneCodeSelector->GetSelectedPhoneCode() : "";
  } else {
    options.AccountType = UniversalSdkType::Email;
    options.Account = TextOf(EmailInputField);
  }
  HideView({});
  Utils::EventSystem::Broadcast<AccountChangePasswordOptions>(
      NewUIEventEnum::OpenChangeAccountPasswordView, options);
}

void AccountLoginView::ClickExitBtn() {
  Utils::EventSystem::Broadcast<>(NewUIEventEnum::CloseLoginView);
}

void AccountLoginView::SetPasswordMasked(bool masked) {
  if (auto* field = Password()) {
    if (masked) {
      Utils::UI::UiUtil::SetInputFieldInvisible(*field);
    } else {
      Utils::UI::UiUtil::SetInputFieldVisible(*field);
    }
  }
  SetShown(PasswordSeeBtn, !masked);
  SetShown(PasswordNotSeeBtn, masked);
}

void AccountLoginView::ClickPasswordSeeBtn() {
  SetPasswordMasked(true);
}

void AccountLoginView::ClickPasswordNotSeeBtn() {
  SetPasswordMasked(false);
}

qm::engine::Routine AccountLoginView::TwinkleRedStroke() {
  if (bShake) co_return;
  bShake = true;
  auto* rect = content ? qm::ui::RectOf(*content) : nullptr;
  auto* red = content ? content->Find("PrivacyTog/Background_Red") : nullptr;
  co_await ShakeAndBlink(rect, red, PrivacyPolicyToggle);
  bShake = false;
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
