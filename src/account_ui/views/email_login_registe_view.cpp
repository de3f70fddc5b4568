/*
 * Runs an e-mail card whose login and sign-up pages share one view, with exactly one page switched
 * on at a time. Showing it returns to the login page, empties the entries and, when the cache
 * remembers an account and password and nobody is signed in, tries that login. The submit buttons
 * check for a running request and for consent, then capture the field texts and send them in a
 * request tied to the opening. A login does not close the card itself: the shared login result
 * does. A sign-up handles its own success and leads back to a login form.
 */
#include "account_ui/views/email_login_registe_view.h"

#include "account_ui/kit/form_keys.h"
#include "account_ui/kit/ui_util.h"
#include "account_ui/views/account_change_password_options.h"
#include "account_ui/views/view_parts.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui_parents.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/common_ui_util.h"
#include "accounts/event_system.h"
#include "accounts/localization.h"
#include "accounts/regex_util.h"
#include "platform/ui/rect_transform.h"
#include "sdk_foundation/config/grant_types.h"
#include "service_core/core/log_helper.h"
#include "service_core/core/sdk_cache.h"
#include "service_core/core_facade/quillmarsh_service_core.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

using qm::engine::GameObject;
using qm::engine::Handle;
using ZaraDuz::Config::UniversalSdkType;

namespace {

// Node paths of the two pages, each ending in a slash so that a widget's name can be appended
// directly.
constexpr const char* kLogin = "EmailLoginRegisteContent/LoginView/";
constexpr const char* kRegiste = "EmailLoginRegisteContent/RegisteView/";

std::shared_ptr<AccountStateManager> Manager() {
  return AccountStateManager::Instance();
}

// The pointer is borrowed from the manager's configuration, so the helpers below use it at once
// and do not store it. Null means that some link of the chain is missing, and they treat that as
// the setting being off or absent.
ZaraDuz::Config::DistroInfo* Distro() {
  const auto manager = Manager();
  if (!manager || !manager->Config || !manager->Config->Distro) return nullptr;
  return manager->Config->Distro.get();
}

bool ShowPrivacyPolicy() {
  auto* distro = Distro();
  return distro && distro->ShowPrivacyPolicy != ZaraDuz::Config::PrivacyPolicyKind::None;
}

std::shared_ptr<ZaraDuz::Config::PasswordAuthGrantType> PasswordAuth() {
  auto* distro = Distro();
  return distro ? ZaraDuz::Config::GrantTypesExtension::GetPasswordAuth(distro->GrantTypes)
                : nullptr;
}

// Decides where a player leaving the sign-up page goes: with both kinds accepted, to the separate
// login view; otherwise to this card's own login page.
bool BothLoginKinds() {
  const auto manager = Manager();
  return manager && manager->Config && manager->AcceptLoginType(UniversalSdkType::Email) &&
         manager->AcceptLoginType(UniversalSdkType::Phone);
}

bool SignedIn() {
  const auto manager = Manager();
  return manager && manager->State && manager->HasLoggedIn();
}

// Anything but Always counts as not editable here, and the link to the change-password view is
// then hidden.
bool PasswordEditable() {
  auto* distro = Distro();
  return distro && distro->Profiles && distro->Profiles->Password &&
         distro->Profiles->Password->Editable == ZaraDuz::Config::EditableKind::Always;
}

bool VnLogoRequired() {
  auto* distro = Distro();
  return distro && distro->Profiles && distro->Profiles->VNLogo &&
         distro->Profiles->VNLogo->Required;
}

std::string Term(const char* term, const char* fallback) {
  return Localize::Localization::Instance().GetNetLocalization(term, fallback);
}

std::string TextOf(const Handle<qm::ui::InputField>& field) {
  auto* widget = field.TryGet();
  return widget ? widget->GetText() : std::string();
}

void SetShown(const Handle<qm::ui::Button>& button, bool shown) {
  if (auto* widget = button.TryGet()) widget->Owner().SetActive(shown);
}

// A null field is accepted, because HideView reaches this through the button handlers and may run
// before the fields are found.
void Mask(qm::ui::InputField* field, bool masked) {
  if (!field) return;
  if (masked) {
    Utils::UI::UiUtil::SetInputFieldInvisible(*field);
  } else {
    Utils::UI::UiUtil::SetInputFieldVisible(*field);
  }
}

void Log(const std::string& what, const ResultPair& result) {
  Core::Libs::LogHelper::Instance().Log(what + " result is " +
                                        AccountSdkController::PairText(result));
}

}  // namespace

void EmailLoginRegisteView::InitView() {
  auto& root = Owner();
  const std::string login = kLogin;
  const std::string registe = kRegiste;
  TitleText = ViewPart<qm::ui::Text>(root, "Title/Text");
  ExitBtn = ViewPart<qm::ui::Button>(root, "Title/ExitBtn");
  Content = Handle<GameObject>(root.Find("EmailLoginRegisteContent"));
  LoginView = Handle<GameObject>(root.Find("EmailLoginRegisteContent/LoginView"));
  RegisteView = Handle<GameObject>(root.Find("EmailLoginRegisteContent/RegisteView"));
  // Checked here because ShowPage and ClickRegisteViewBtn1 use the page handles without a test of
  // their own.
  if (!Content || !LoginView || !RegisteView) {
    throw qm::MissingObjectError("view '" + root.Name() + "' lacks its pages");
  }
  RegisteViewBtn = ViewPart<qm::ui::Button>(root, login + "RegisteViewBtn");
  LoginEmailInputField = ViewPart<qm::ui::InputField>(root, login + "LoginEmailInputField");
  LoginPasswordInputField = ViewPart<qm::ui::InputField>(root, login + "LoginPasswordInputField");
  GotoChangePasswordBtn = ViewPart<qm::ui::Button>(root, login + "GotoChangePasswordBtn");
  LoginPasswordSeeBtn = ViewPart<qm::ui::Button>(root, login + "See");
  LoginPasswordNotSeeBtn = ViewPart<qm::ui::Button>(root, login + "NotSee");
  LoginBtn = ViewPart<qm::ui::Button>(root, login + "LoginBtn");
  LoginPrivacyPolicyToggle = ViewPart<qm::ui::Toggle>(root, login + "PrivacyTog");
  LoginShowPrivacyPolicyButton = ViewPart<qm::ui::Button>(root, login + "PrivacyTog/Button");
  RegisteEmailInputField =
      ViewPart<qm::ui::InputField>(root, registe + "RegisteEmailContent/RegisteEmailInputField");
  ExplainText = ViewPart<qm::ui::Text>(root, registe + "RegisteEmailContent/Explain");
  RegistePasswordInputField = ViewPart<qm::ui::InputField>(
      root, registe + "RegistePasswordContent/RegistePasswordInputField");
  RegistePasswordSeeBtn = ViewPart<qm::ui::Button>(root, registe + "RegistePasswordContent/See");
  RegistePasswordNotSeeBtn =
      ViewPart<qm::ui::Button>(root, registe + "RegistePasswordContent/NotSee");
  RegisteConfirmPasswordInputField =
      ViewPart<qm::ui::InputField>(root, registe + "RegisteConfirmPasswordInputField");
  // The mismatch marks are optional: a field without a DiffImage child leaves an empty handle,
  // which SetMarks passes over.
  PasswordDiffGa = Handle<GameObject>(RegistePasswordInputField->Owner().FindChild("DiffImage"));
  ConfirmPasswordDiffGa =
      Handle<GameObject>(RegisteConfirmPasswordInputField->Owner().FindChild("DiffImage"));
  RegisteBtn = ViewPart<qm::ui::Button>(root, registe + "RegisteBtn");
  RegistePrivacyPolicyToggle = ViewPart<qm::ui::Toggle>(root, registe + "PrivacyTog");
  RegisteShowPrivacyPolicyButton = ViewPart<qm::ui::Button>(root, registe + "PrivacyTog/Button");
  // Names the absent path in the error, where a plain lookup would return null and fail at the
  // first use.
  const auto node = [&](const std::string& path) {
    auto* found = root.Find(path);
    if (!found) throw qm::MissingObjectError("view '" + root.Name() + "' lacks " + path);
    return found;
  };
  auto& dropdown = Utils::UI::UiUtil::GetOrAddComponent<AccountDropdown>(
      node(login + "AccountDropdown")->GetTransform());
  accountDropdown = Handle<AccountDropdown>(dropdown);
  auto& hold = Utils::UI::UiUtil::GetOrAddComponent<Utils::UI::LongTouch>(
      node(registe + "RegisteEmailContent/infoBtn")->GetTransform());
  InfoBtn = Handle<Utils::UI::LongTouch>(hold);

  // Read once, at set-up: a later change of Closable does not bring the exit button back or take
  // it away.
  if (const auto manager = Manager(); manager && manager->State && !manager->State->View.Closable) {
    ExitBtn->Owner().SetActive(false);
  }
  // The logo is optional, so a card without the node is accepted. Where it exists, it shows only
  // if the distribution's profile requires it.
  if (auto* logo = root.Find("Title/vn_cp_icon")) {
    PartnerLogo = Handle<qm::ui::Image>(logo->GetComponent<qm::ui::Image>());
    logo->SetActive(VnLogoRequired());
  }

  const Handle<EmailLoginRegisteView> self(this);
  dropdown.TargetInputField = LoginEmailInputField;
  // Entries that are not e-mail addresses are kept out of this card's list. The callback below
  // tests the picked entry again before it writes to the login field.
  dropdown.FilterRules = [](const std::string& entry) { return Utils::RegexUtil::IsEmail(entry); };
  dropdown.OnValueChange = [self](const std::string& entry) {
    auto* view = self.TryGet();
    if (view && Utils::RegexUtil::IsEmail(entry)) view->LoginEmail()->SetText(entry);
  };

  for (const auto* toggle : {&LoginPrivacyPolicyToggle, &RegistePrivacyPolicyToggle}) {
    // The handle is copied for the callback, since the loop's pointer refers to a member of the
    // view, which may be gone when the event comes.
    const Handle<qm::ui::Toggle> which = *toggle;
    bindings_ += (*toggle)->OnValueChanged().AddListener([which](bool on) {
      auto* widget = which.TryGet();
      // Ticking the box clears the red mark that the consent reminder uses; unticking does not
      // bring it back.
      if (!widget || !on) return;
      if (auto* red = widget->Owner().FindChild("Background_Red")) red->SetActive(false);
    });
    (*toggle)->Owner().SetActive(ShowPrivacyPolicy());
  }
  // Without consent the pages end at their buttons: the card loses the toggle's row.
  if (auto* card = qm::ui::RectOf(root); card && !ShowPrivacyPolicy()) {
    // This must happen once per view, since a second run would take another row off the height.
    // That is why it belongs to set-up and not to ShowView.
    card->SetSizeDelta({card->SizeDelta().x, card->SizeDelta().y - kConsentRowHeight});
  }
  for (const auto* button : {&LoginShowPrivacyPolicyButton, &RegisteShowPrivacyPolicyButton}) {
    bindings_ += (*button)->OnClick().AddListener([] {
      if (const auto manager = Manager(); manager && manager->Events) {
        manager->Events->ShowPrivacyPolicy();
      }
    });
  }
  SetShown(GotoChangePasswordBtn, PasswordEditable());
  SetMarks(false);
  ExplainText->Owner().SetActive(false);

  // Pairs a button with a member function; the handle is resolved at the click, so a click that
  // outlasts the view does nothing.
  const auto bind = [&](const Handle<qm::ui::Button>& button,
                        void (EmailLoginRegisteView::*handler)()) {
    bindings_ += button->OnClick().AddListener([self, handler] {
      if (auto* view = self.TryGet()) (view->*handler)();
    });
  };
  bind(ExitBtn, &EmailLoginRegisteView::ClickExitBtn);
  bind(RegisteViewBtn, &EmailLoginRegisteView::ClickRegisteViewBtn1);
  bind(LoginBtn, &EmailLoginRegisteView::ClickLoginBtn);
  bind(GotoChangePasswordBtn, &EmailLoginRegisteView::ClickGotoChangePasswordBtn);
  bind(RegisteBtn, &EmailLoginRegisteView::ClickRegisteBtn);
  bind(LoginPasswordSeeBtn, &EmailLoginRegisteView::ClickLoginPasswordSeeBtn);
  bind(LoginPasswordNotSeeBtn, &EmailLoginRegisteView::ClickLoginPasswordNotSeeBtn);
  bind(RegistePasswordSeeBtn, &EmailLoginRegisteView::ClickRegistePasswordSeeBtn);
  bind(RegistePasswordNotSeeBtn, &EmailLoginRegisteView::ClickRegistePasswordNotSeeBtn);
  bindings_ += hold.onLongTouch.Subscribe([self](bool isLongTouch) {
    if (auto* view = self.TryGet()) view->ExplainTextLongTouchAction(isLongTouch);
  });

  // These three actions are shared lists, not widgets of this view, so their tokens are kept apart
  // from bindings_ and removed by hand in OnDestroyed.
  loginToken_ = SdkEvents::All().LoginResultAction.Add([self](const AccountResult& result) {
    if (auto* view = self.TryGet()) view->OnLoginResult(result);
  });
  accountToken_ = Utils::CloudSaveUiUtil::Actions().SetRegisteViewAccountAction.Add(
      [self](const std::string& account) {
        if (auto* view = self.TryGet()) view->SetRegisteViewAccount(account);
      });
  diffToken_ = Utils::CloudSaveUiUtil::Actions().PasswordDiffAction.Add([self] {
    if (auto* view = self.TryGet()) view->PasswordDiffAction();
  });

  LocalizePlaceholder(LoginEmail(), "cloudsave/email");
  LocalizePlaceholder(LoginPassword(), "cloudsave/password");
  LocalizeLabel(GotoChangePasswordBtn.TryGet(), "cloudsave/forget_password");
  LocalizeLabel(RegisteViewBtn.TryGet(), "cloudsave/registe");
  LocalizeLabel(LoginBtn.TryGet(), "cloudsave/login");
  LocalizePlaceholder(RegisteEmail(), "cloudsave/email");
  LocalizePlaceholder(RegistePassword(), "cloudsave/password");
  LocalizePlaceholder(RegisteConfirmPassword(), "cloudsave/re_enter_password");
  LocalizeLabel(RegisteBtn.TryGet(), "cloudsave/registe");
  // Both pages name their consent nodes alike, so one pass over the two path prefixes labels them
  // all.
  for (const auto* page : {kLogin, kRegiste}) {
    LocalizeText(root, std::string(page) + "PrivacyTog/Label", "cloudsave/privacy_agree");
    LocalizeText(root, std::string(page) + "PrivacyTog/Button", "cloudsave/privacy_policy");
  }
  Utils::UI::BindFormKeys(bindings_, {LoginEmailInputField, LoginPasswordInputField}, LoginBtn);
  Utils::UI::BindFormKeys(
      bindings_,
      {RegisteEmailInputField, RegistePasswordInputField, RegisteConfirmPasswordInputField},
      RegisteBtn);
  BaseUIView::InitView();
}

void EmailLoginRegisteView::ShowView(const Utils::UI::ViewArgs& objects) {
  if (!hasInitView) InitView();
  BaseUIView::ShowView(objects);
  for (auto* field : {LoginEmail(), LoginPassword(), RegisteEmail(), RegistePassword(),
                      RegisteConfirmPassword()}) {
    RedrawField(field);
  }
  const auto manager = Manager();
  if (manager && manager->Config && manager->OnlyLoginByOAuth() && !SignedIn()) {
    // A signed-out player does not get this form where OAuth is the sole way in. The base hide is
    // enough for the entries, as InitInputField below empties the password fields that this
    // class's own HideView would.
    BaseUIView::HideView(objects);
  }
  ClickLoginViewBtn2();
  InitInputField();
  if (!SignedIn() && manager && manager->Core && manager->Core->Cache()) {
    auto& cache = *manager->Core->Cache();
    // Both values have to be remembered; one alone starts nothing. The request object is the one
    // ClickLoginBtn uses, so the login button does nothing while the remembered login runs.
    if (!cache.LastLoginSuccessAccount().empty() && !cache.LastLoginSuccessPassword().empty()) {
      loginRequest_.Send(Opening(), "EmailLoginRegisteView.DefaultLogin",
                         [](qm::OwnerTicket opening) { return AutoLogin(std::move(opening)); });
    }
  }
  // Repeats the check made at set-up, so that a setting changed since then takes effect at the
  // next opening.
  SetShown(GotoChangePasswordBtn, PasswordEditable());
  // Consent does not carry over: both boxes start unticked at each opening.
  LoginPrivacyPolicyToggle->SetIsOn(false);
  RegistePrivacyPolicyToggle->SetIsOn(false);
  // A reminder cut short never reaches the line that resets this flag. Without the reset here, the
  // next opening could refuse to show the reminder again.
  bShake = false;
}

// Empties the password fields and masks them again, so a reopened card does not start with
// readable text. The e-mail fields keep their content, which Registe relies on when it copies the
// address after a hide.
void EmailLoginRegisteView::HideView(const Utils::UI::ViewArgs& objects) {
  BaseUIView::HideView(objects);
  for (auto* field : {RegistePassword(), RegisteConfirmPassword(), LoginPassword()}) {
    if (field) field->SetText("");
  }
  ClickLoginPasswordSeeBtn();
  ClickRegistePasswordSeeBtn();
}

// Asks for the state in the hierarchy, so the answer is also false when the login page is on but a
// parent is hidden.
bool EmailLoginRegisteView::OnLoginPage() const {
  auto* page = LoginView.TryGet();
  return page && page->ActiveInHierarchy();
}

void EmailLoginRegisteView::ShowPage(bool login) {
  LoginView->SetActive(login);
  RegisteView->SetActive(!login);
  TitleText->SetText(login ? Term("cloudsave/login", "登录") : Term("cloudsave/registe", "注册"));
}

void EmailLoginRegisteView::ClickLoginViewBtn2() {
  ShowPage(true);
}

// Sign-up counts as open unless the password grant explicitly disables it; a missing grant or
// setting leaves it open. When closed, the call itself shows the configured warning, or a built-in
// text if that is empty, so callers simply return.
bool EmailLoginRegisteView::RegistrationOpen() {
  const auto grant = PasswordAuth();
  if (!grant || !grant->AllowRegister || !grant->AllowRegister->Disabled) return true;
  const auto& warning = grant->AllowRegister->DisabledWarning;
  Utils::CommonUiUtil::ShowMsg(Utils::AccountUiParents::Current().ShowLoadingTransformParent,
                               warning.empty() ? "注册功能暂时关闭" : warning, 2);
  return false;
}

void EmailLoginRegisteView::ClickRegisteViewBtn1() {
  if (!RegistrationOpen()) return;
  RegisteView->SetActive(true);
  LoginView->SetActive(false);
  // A suggested account is used once. Clearing it means that a later visit to this page does not
  // overwrite what the player typed with the old suggestion.
  if (!suggestRegisteAccount.empty()) {
    RegisteEmail()->SetText(suggestRegisteAccount);
    suggestRegisteAccount.clear();
  }
  TitleText->SetText(Term("cloudsave/registe", "注册"));
}

// From the login page this asks for the whole window to close. From the sign-up page it goes one
// step back: to the separate login view if e-mail and phone are both accepted, otherwise to the
// login page of this card.
void EmailLoginRegisteView::ClickExitBtn() {
  if (OnLoginPage()) {
    Utils::EventSystem::Broadcast<>(NewUIEventEnum::CloseCloudSaveView);
  } else if (BothLoginKinds()) {
    HideView({});
    Utils::EventSystem::Broadcast<std::string>(NewUIEventEnum::OpenLoginView, std::string());
  } else {
    ClickLoginViewBtn2();
  }
}

void EmailLoginRegisteView::ClickLoginBtn() {
  // Comes before the consent check, so a click during a running login, the remembered one
  // included, does not start the reminder either.
  if (loginRequest_.Running()) return;
  if (ShowPrivacyPolicy() && !LoginPrivacyPolicyToggle->IsOn()) {
    StartRoutine(TwinkleRedStroke(true), "TwinkleRedStroke");
    return;
  }
  loginRequest_.Send(
      Opening(), "EmailLoginRegisteView.Login",
      [email = TextOf(LoginEmailInputField), password = TextOf(LoginPasswordInputField)](
          qm::OwnerTicket opening) { return Login(std::move(opening), email, password); });
}

void EmailLoginRegisteView::ClickRegisteBtn() {
  // The order matters: RegistrationOpen shows a message when sign-up is closed, and the running
  // check in front keeps that message away during a request. Asking again here covers a page that
  // was opened before sign-up was closed.
  if (registeRequest_.Running() || !RegistrationOpen()) return;
  if (ShowPrivacyPolicy() && !RegistePrivacyPolicyToggle->IsOn()) {
    StartRoutine(TwinkleRedStroke(false), "TwinkleRedStroke");
    return;
  }
  registeRequest_.Send(
      Opening(), "EmailLoginRegisteView.Registe",
      [self = Handle<EmailLoginRegisteView>(this), email = TextOf(RegisteEmailInputField),
       password = TextOf(RegistePasswordInputField),
       confirm = TextOf(RegisteConfirmPasswordInputField)](qm::OwnerTicket opening) {
        return Registe(self, std::move(opening), email, password, confirm);
      });
}

qm::Task<void> EmailLoginRegisteView::Login(qm::OwnerTicket opening, std::string email,
                                            std::string password) {
  // The result is only logged here. OnLoginResult closes the card when the shared login action
  // reports success.
  const auto result =
      co_await AccountSdkController::EmailOrPhoneLogin(std::move(email), std::move(password));
  Core::Libs::LogHelper::Instance().Log("Login result is " +
                                        AccountSdkController::PairText(result));
  opening.Check("the login's reply");
}

qm::Task<void> EmailLoginRegisteView::Registe(Handle<EmailLoginRegisteView> self,
                                              qm::OwnerTicket opening, std::string email,
                                              std::string password, std::string confirm) {
  const auto result = co_await AccountSdkController::EmailRegiste(email, "", std::move(password),
                                                                  std::move(confirm));
  Log("ClickRegisteBtn", result);
  // Must come before the view is touched, so that a reply belonging to an earlier opening does not
  // change the current one. It also has to precede OnRegistSuccessHandle, which may hide the view
  // and so end the opening.
  opening.Check("the sign-up's reply");
  // A failed sign-up leaves the page and its entries as they are, so the player can correct them
  // and try again.
  if (!result.first) co_return;
  if (auto* view = self.TryGet()) {
    view->OnRegistSuccessHandle();
    // Works even if the line above hid the view, because HideView empties only the password
    // fields. The new address is then already in the login field.
    view->LoginEmail()->SetText(TextOf(view->RegisteEmailInputField));
  }
}

qm::Task<void> EmailLoginRegisteView::AutoLogin(qm::OwnerTicket opening) {
  // A success hides the view through the login result.
  co_await AccountSdkController::DefaultLogin();
  opening.Check("the remembered login's reply");
}

void EmailLoginRegisteView::ClickGotoChangePasswordBtn() {
  // Hands over the typed address, so the player need not enter it again. The card hides before the
  // broadcast, so the next view does not open on top of it.
  AccountChangePasswordOptions options;
  options.Account = TextOf(LoginEmailInputField);
  options.AccountType = UniversalSdkType::Email;
  HideView({});
  Utils::EventSystem::Broadcast<AccountChangePasswordOptions>(
      NewUIEventEnum::OpenChangeAccountPasswordView, options);
}

// The See button is the one shown while the password is readable: pressing it masks the text and
// puts NotSee in its place. NotSee does the reverse. HideView calls this method to return to the
// masked state.
void EmailLoginRegisteView::ClickLoginPasswordSeeBtn() {
  Mask(LoginPassword(), true);
  SetShown(LoginPasswordSeeBtn, false);
  SetShown(LoginPasswordNotSeeBtn, true);
}

void EmailLoginRegisteView::ClickLoginPasswordNotSeeBtn() {
  Mask(LoginPassword(), false);
  SetShown(LoginPasswordSeeBtn, true);
  SetShown(LoginPasswordNotSeeBtn, false);
}

// One pair of buttons governs both sign-up password fields, so the password and its confirmation
// are always masked or readable together.
void EmailLoginRegisteView::ClickRegistePasswordSeeBtn() {
  Mask(RegistePassword(), true);
  Mask(RegisteConfirmPassword(), true);
  SetShown(RegistePasswordSeeBtn, false);
  SetShown(RegistePasswordNotSeeBtn, true);
}

void EmailLoginRegisteView::ClickRegistePasswordNotSeeBtn() {
  Mask(RegistePassword(), false);
  Mask(RegisteConfirmPassword(), false);
  SetShown(RegistePasswordSeeBtn, true);
  SetShown(RegistePasswordNotSeeBtn, false);
}

// InitView must have run first, because the field is used without a null check.
void EmailLoginRegisteView::SetAccount(const std::string& account) {
  LoginEmail()->SetText(account);
}

void EmailLoginRegisteView::AddUsedAccounts(const std::string& account) {
  if (auto* dropdown = accountDropdown.TryGet()) dropdown->AddAccounts(account);
}

// Only stores the account. The sign-up field receives it when the player next goes to that page
// through ClickRegisteViewBtn1.
void EmailLoginRegisteView::SetRegisteViewAccount(const std::string& account) {
  suggestRegisteAccount = account;
}

void EmailLoginRegisteView::SetMarks(bool shown) {
  for (const auto* mark : {&PasswordDiffGa, &ConfirmPasswordDiffGa}) {
    if (auto* object = mark->TryGet()) object->SetActive(shown);
  }
}

void EmailLoginRegisteView::PasswordDiffAction() {
  // The action is shared, so it can be raised while this card is hidden; the marks and their timer
  // are then left alone.
  if (!Active()) return;
  SetMarks(true);
  const Handle<EmailLoginRegisteView> self(this);
  Invoke("HideDiffMarks", kMarkSeconds, [self] {
    if (auto* view = self.TryGet()) view->SetMarks(false);
  });
}

void EmailLoginRegisteView::ExplainTextLongTouchAction(bool isLongTouch) {
  // The tip is looked up at the press, so it follows the current language. On release the text
  // stays as it is and just the object is hidden.
  if (isLongTouch) {
    ExplainText->SetText(
        Term("cloudsave/email_registe_tips1", "账号仅支持邮箱输入，且确保为有效正确的邮箱"));
  }
  ExplainText->Owner().SetActive(isLongTouch);
}

void EmailLoginRegisteView::OnLoginResult(const AccountResult& result) {
  // Reacts to a success reported by any login, not just one sent from this card. An empty or
  // failed result leaves the form open for another try.
  if (result && result->IsOk()) HideView({});
}

void EmailLoginRegisteView::InitInputField() {
  // The drop-down supplies the login address from its first entry, which is why the login e-mail
  // is missing from the fields emptied below.
  accountDropdown->InvokeFirstValue();
  for (auto* field :
       {LoginPassword(), RegisteEmail(), RegistePassword(), RegisteConfirmPassword()}) {
    field->SetText("");
  }
}

// Makes the same choice as the exit button on the sign-up page, so a finished sign-up and a step
// back lead to the same login form.
void EmailLoginRegisteView::OnRegistSuccessHandle() {
  if (BothLoginKinds()) {
    HideView({});
    Utils::EventSystem::Broadcast<std::string>(NewUIEventEnum::OpenLoginView, std::string());
  } else {
    ShowPage(true);
  }
}

qm::engine::Routine EmailLoginRegisteView::TwinkleRedStroke(bool isLoginView) {
  // A second click during the shake ends here, so two runs do not move the same content at once.
  // The flag falls when the effect ends, or at the next ShowView.
  if (bShake) co_return;
  bShake = true;
  // The content or the red mark may be missing; either is then passed on as null.
  auto* rect = Content ? qm::ui::RectOf(*Content) : nullptr;
  const auto& toggle = isLoginView ? LoginPrivacyPolicyToggle : RegistePrivacyPolicyToggle;
  auto* red = toggle->Owner().FindChild("Background_Red");
  co_await ShakeAndBlink(rect, red, toggle);
  bShake = false;
}

void EmailLoginRegisteView::OnDestroyed() {
  // The lists outlive the view, so the slots have to be removed with their tokens. A view that
  // never ran InitView holds no tokens, and resetting them keeps a second call from removing a
  // slot twice.
  if (loginToken_) SdkEvents::All().LoginResultAction.Remove(*loginToken_);
  if (accountToken_) {
    Utils::CloudSaveUiUtil::Actions().SetRegisteViewAccountAction.Remove(*accountToken_);
  }
  if (diffToken_) Utils::CloudSaveUiUtil::Actions().PasswordDiffAction.Remove(*diffToken_);
  loginToken_.reset();
  accountToken_.reset();
  diffToken_.reset();
  BaseUIView::OnDestroyed();
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
