/*
 * Builds and runs the account window, which holds the login, registration, password, email, phone
 * and cloud-save pages. GetAccountSdkUIFacade finds or makes the window, InitView attaches the
 * pages and subscribes to UI events, SDK events and action hubs, and OnDestroyed takes those
 * subscriptions back. Requests come in by event, by button or through AccountSdkUIFacadePort, and
 * mostly end in ShowView or HideView of a page. Which login page is used, and whether it shows,
 * depends on AccountStateManager, with defaults where its parts are absent. Window callbacks hold
 * a handle, so one that comes late finds null and does nothing.
 */
#include "account_ui/account_sdk_ui_facade.h"

#include <utility>

#include "account_ui/kit/ui_util.h"
#include "account_ui/views/view_parts.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui_parents.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/common_ui_util.h"
#include "accounts/legacy_err_code.h"
#include "accounts/localization.h"
#include "accounts/resources_helper.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/text/format.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "service_core/core/log_helper.h"

namespace Quillmarsh::Services::Accounts::Sdk {

using qm::engine::GameObject;
using qm::engine::Handle;
using UI::NewUIEventEnum;
using Utils::EventSystem;

namespace {

// Whether a window made from now on shows the account button at first.
struct AutoShowInfoBtn {
  bool value = true;
};

std::shared_ptr<AccountStateManager> Manager() {
  return AccountStateManager::Instance();
}

// The button is allowed unless a rule says otherwise: a missing manager, config, distro or rule
// set all count as yes.
bool CloudInfoButtonAllowed() {
  const auto manager = Manager();
  if (!manager || !manager->Config || !manager->Config->Distro) return true;
  const auto& rules = manager->Config->Distro->AdditionalRules;
  return !rules || rules->ShowCloudInfoButton;
}

// Without a manager or its state this answers false, so callers treat an SDK that is not set up as
// signed out.
bool SignedIn() {
  const auto manager = Manager();
  return manager && manager->State && manager->HasLoggedIn();
}

bool OnlyOAuth() {
  const auto manager = Manager();
  return manager && manager->Config && manager->OnlyLoginByOAuth();
}

// Default settings apply until the manager has a state, so the choice of login and registration
// page works before then too.
SdkLoginView ViewSettings() {
  const auto manager = Manager();
  return manager && manager->State ? manager->State->View : SdkLoginView{};
}

std::string Term(const char* term, const char* fallback) {
  return Localize::Localization::Instance().GetNetLocalization(term, fallback);
}

void Log(const std::string& line) {
  Core::Libs::LogHelper::Instance().Log(line);
}

void SetShown(const Handle<qm::ui::Button>& button, bool shown) {
  if (auto* widget = button.TryGet()) widget->Owner().SetActive(shown);
}

}  // namespace

// The canvas is recognised by its name alone. A new one is renamed to kCanvasName at once, because
// the next call would otherwise not find it and would make a second canvas.
qm::engine::Transform& AccountSdkUIFacade::GetCloudSaveCanvas() {
  auto& engine = qm::engine::Engine::Current();
  for (auto* canvas : engine.FindObjectsOfType<qm::ui::Canvas>(true)) {
    if (canvas->Owner().Name() == kCanvasName) return canvas->Owner().GetTransform();
  }
  auto& made = Utils::ResourcesHelper::Instance().Instantiate(kCanvasTemplate);
  made.SetName(kCanvasName);
  made.KeepAcrossLoads();
  return made.GetTransform();
}

// The search takes in inactive objects. HideView deactivates the window, so a search of active
// ones alone would miss a hidden window and build another.
AccountSdkUIFacade& AccountSdkUIFacade::GetAccountSdkUIFacade() {
  if (auto* found = qm::engine::Engine::Current().FindObjectOfType<AccountSdkUIFacade>(true)) {
    return *found;
  }
  auto& canvas = GetCloudSaveCanvas();
  auto& window = Utils::ResourcesHelper::Instance().Instantiate(kWindowTemplate, &canvas.Owner());
  return window.GetOrAddComponent<AccountSdkUIFacade>();
}

// Closes the login page, not the window, and makes no window when none exists.
void AccountSdkUIFacade::HideCloudSave() {
  if (auto* found = qm::engine::Engine::Current().FindObjectOfType<AccountSdkUIFacade>(true)) {
    found->CloseAccountLoginView();
  }
}

// InitView reads this value once, so it has to be set before the window is initialised. It is kept
// in the Runtime rather than in the window, which may not exist yet.
void AccountSdkUIFacade::SetAutoShowRightBottom(bool isAutoShow) {
  qm::Runtime::Current().Get<AutoShowInfoBtn>().value = isAutoShow;
}

// The name serves as both child name and template name: a missing "PhoneRegisteView" is made from
// "AccountSdkPrefabs/PhoneRegisteView" and then given the plain name, so that it matches the
// children the window's file supplies.
template <class View>
Handle<View> AccountSdkUIFacade::AddView(const char* name) {
  auto* node = Owner().FindChild(name);
  // The window's file may leave a view out; it then comes from the view's own template, drawn
  // above the views before it.
  if (!node) {
    node = &Utils::ResourcesHelper::Instance().Instantiate(std::string("AccountSdkPrefabs/") + name,
                                                           &Owner());
    node->SetName(name);
  }
  return Handle<View>(Utils::UI::UiUtil::GetOrAddComponent<View>(node->GetTransform()));
}

// Works in a fixed order: find the parts, add the views, subscribe, then set what is visible at
// first. The later steps dereference the buttons and views directly, so these must be in place by
// then. ShowView and HideView run it when hasInitView is not set.
void AccountSdkUIFacade::InitView() {
  auto& root = Owner();
  CloudSaveInfoBtn = UI::ViewPart<qm::ui::Button>(root, "CloudSaveInfoBtn");
  AccountInformationBtn = UI::ViewPart<qm::ui::Button>(root, "AccountInformationBtn");
  Backdrop = Handle<qm::engine::GameObject>(root.FindChild("Backdrop"));
  // In drawing order: the login views below the pages that open over them.
  _accountLoginView = AddView<UI::AccountLoginView>("AccountLoginView");
  _emailLoginRegisteView = AddView<UI::EmailLoginRegisteView>("EmailLoginRegisteView");
  _phoneRegisteView = AddView<UI::PhoneRegisteView>("PhoneRegisteView");
  _accountChangePasswordView = AddView<UI::AccountChangePasswordView>("AccountChangePasswordView");
  _changeEmailView = AddView<UI::ChangeEmailView>("ChangeEmailView");
  _accountInformationView = AddView<UI::AccountInformationView>("AccountInformationView");
  _cloudSaveInfoView = AddView<UI::CloudSaveInfoView>("CloudSaveInfoView");
  _commonPhoneVerifyView = AddView<UI::CommonPhoneVerifyView>("CommonPhoneVerifyView");
  // The information page opens the shared phone dialog, so the link is made once both views exist.
  _accountInformationView->SetPhoneVerifyView(_commonPhoneVerifyView.TryGet());
  _canvasGroup = Handle<qm::ui::CanvasGroup>(root.GetOrAddComponent<qm::ui::CanvasGroup>());

  // Callbacks capture this handle rather than the bare pointer, because events can still arrive
  // after the window is gone.
  const Handle<AccountSdkUIFacade> self(this);
  bindings_ += CloudSaveInfoBtn->OnClick().AddListener([self] {
    if (auto* window = self.TryGet()) window->ClickInfoBtn();
  });
  bindings_ += AccountInformationBtn->OnClick().AddListener([self] {
    if (auto* window = self.TryGet()) window->ClickDataBtn();
  });

  // Subscribes a member function and stores the matching removal. The argument types are taken
  // from the handler with references and const stripped: OpenLoginView(const std::string&) is
  // registered for std::string, the type a broadcast has to name, as BindPhone does for
  // AddUseAccount. The removal repeats the same types and token.
  const auto listen = [&]<class... Args>(NewUIEventEnum event,
                                         void (AccountSdkUIFacade::*handler)(Args...)) {
    using Handler = std::function<void(std::decay_t<Args>...)>;
    const auto token = EventSystem::AddListener<std::decay_t<Args>...>(
        event, Handler([self, handler](std::decay_t<Args>... args) {
          if (auto* window = self.TryGet()) (window->*handler)(args...);
        }));
    listenerRemovals_.push_back(
        [event, token] { EventSystem::RemoveListener<std::decay_t<Args>...>(event, token); });
  };
  {
    // Subscribed by hand because HideCloudSave is static and the helper above takes member
    // functions.
    const auto token = EventSystem::AddListener<>(NewUIEventEnum::CloseCloudSaveView,
                                                  std::function<void()>([] { HideCloudSave(); }));
    listenerRemovals_.push_back(
        [token] { EventSystem::RemoveListener<>(NewUIEventEnum::CloseCloudSaveView, token); });
  }
  listen(NewUIEventEnum::OpenPhoneRegisteView, &AccountSdkUIFacade::OpenPhoneRegisteView);
  listen(NewUIEventEnum::OpenEmailRegisteView, &AccountSdkUIFacade::OpenEmailRegisteView);
  listen(NewUIEventEnum::OpenChangeAccountPasswordView,
         &AccountSdkUIFacade::OpenChangePasswordView);
  listen(NewUIEventEnum::OpenLoginView, &AccountSdkUIFacade::OpenLoginView);
  listen(NewUIEventEnum::CloseLoginView, &AccountSdkUIFacade::CloseAccountLoginView);
  listen(NewUIEventEnum::OpenChangeEmailView, &AccountSdkUIFacade::OpenChangeEmailView);
  listen(NewUIEventEnum::AddUseAccount, &AccountSdkUIFacade::AddUsedAccount);

  // Runs after the views are added, so that input fields in views made from their own templates
  // are included as well.
  for (auto* field : root.GetComponentsInChildren<qm::ui::InputField>(true)) {
    if (auto* text = field->TextComponent().TryGet()) {
      text->SetHorizontalOverflow(qm::ui::HorizontalWrapMode::Wrap);
    }
  }

  {
    auto& events = SdkEvents::All();
    const auto logout = events.LogoutAction.Add([self](bool ok) {
      if (auto* window = self.TryGet()) window->LogOut(ok);
    });
    const auto login = events.LoginResultAction.Add([self](const AccountResult& result) {
      if (auto* window = self.TryGet()) window->OnLoginResult(result);
    });
    // The tokens are kept by value and the hub is looked up again at removal, so no reference to
    // it is stored.
    slotRemovals_.push_back([logout, login] {
      SdkEvents::All().LogoutAction.Remove(logout);
      SdkEvents::All().LoginResultAction.Remove(login);
    });
    auto& common = Utils::CommonUiUtil::Actions();
    const auto focus = common.FocusCheckAction.Add([self](const Utils::UiAction& action) {
      if (auto* window = self.TryGet()) window->FoucusAction(action);
    });
    auto& cloud = Utils::CloudSaveUiUtil::Actions();
    const auto add = cloud.AddAccountViewAction.Add([self](const std::string& account) {
      if (auto* window = self.TryGet()) window->AddUsedAccount(account);
    });
    const auto bind =
        cloud.OpenBindPhoneViewAction.Add([self](const std::function<void()>& action) {
          if (auto* window = self.TryGet()) window->OpenBindPhoneViewAction(action);
        });
    const auto open = cloud.OpenLoginViewAction.Add([self] {
      if (auto* window = self.TryGet()) window->OpenLoginViewAction();
    });
    slotRemovals_.push_back([focus, add, bind, open] {
      Utils::CommonUiUtil::Actions().FocusCheckAction.Remove(focus);
      auto& hub = Utils::CloudSaveUiUtil::Actions();
      hub.AddAccountViewAction.Remove(add);
      hub.OpenBindPhoneViewAction.Remove(bind);
      hub.OpenLoginViewAction.Remove(open);
    });
  }

  CloudSaveInfoBtn->Owner().SetActive(CloudInfoButtonAllowed());
  AccountInformationBtn->Owner().SetActive(qm::Runtime::Current().Get<AutoShowInfoBtn>().value);
  // Each view starts hidden, whatever active state its template was saved with. This needs the
  // view handles, since Views leaves out empty ones.
  for (auto* view : Views())
    view->HideView({});
  BaseUIView::InitView();
}

// Resolves the handles anew on each call and skips views that are gone, so callers may use the
// pointers without a null check, but should not keep them.
std::vector<Utils::UI::BaseUIView*> AccountSdkUIFacade::Views() const {
  std::vector<Utils::UI::BaseUIView*> views;
  for (Utils::UI::BaseUIView* view : std::initializer_list<Utils::UI::BaseUIView*>{
           _commonPhoneVerifyView.TryGet(), _accountLoginView.TryGet(), _phoneRegisteView.TryGet(),
           _emailLoginRegisteView.TryGet(), _changeEmailView.TryGet(),
           _accountInformationView.TryGet(), _accountChangePasswordView.TryGet(),
           _cloudSaveInfoView.TryGet()}) {
    if (view) views.push_back(view);
  }
  return views;
}

// Keeps the backdrop active exactly while at least one view is, so no page has to switch it
// itself. The list holds the same views as Views(); a view added to one belongs in the other.
// SetActive is called on a change alone.
void AccountSdkUIFacade::OnLateUpdate() {
  auto* backdrop = Backdrop.TryGet();
  if (!backdrop) return;
  bool shown = false;
  for (const Utils::UI::BaseUIView* view : std::initializer_list<const Utils::UI::BaseUIView*>{
           _commonPhoneVerifyView.TryGet(), _accountLoginView.TryGet(), _phoneRegisteView.TryGet(),
           _emailLoginRegisteView.TryGet(), _changeEmailView.TryGet(),
           _accountInformationView.TryGet(), _accountChangePasswordView.TryGet(),
           _cloudSaveInfoView.TryGet()}) {
    shown = shown || (view && view->Owner().ActiveSelf());
  }
  if (backdrop->ActiveSelf() != shown) backdrop->SetActive(shown);
}

// Switches drawing, interaction and raycast blocking together with the window's active state, so
// that the four agree.
void AccountSdkUIFacade::SetCanvasGroup(bool shown) {
  if (auto* group = _canvasGroup.TryGet()) {
    group->SetAlpha(shown ? 1.f : 0.f);
    group->SetInteractable(shown);
    group->SetBlocksRaycasts(shown);
  }
  SetActive(shown);
}

void AccountSdkUIFacade::ShowView(const Utils::UI::ViewArgs&) {
  if (!hasInitView) InitView();
  SetCanvasGroup(true);
}

void AccountSdkUIFacade::HideView(const Utils::UI::ViewArgs&) {
  // Hiding a window that was never shown still initialises it, because the canvas group is set up
  // in InitView.
  if (!hasInitView) InitView();
  SetCanvasGroup(false);
}

// One setting picks the page: PhoneOrEmail gives the account page, any other value the email page.
// The result is null if that view is gone.
Utils::UI::BaseUIView* AccountSdkUIFacade::GetLoginView() const {
  if (ViewSettings().LoginPlaneType == LoginPlaneType::PhoneOrEmail) {
    return _accountLoginView.TryGet();
  }
  return _emailLoginRegisteView.TryGet();
}

// The email view serves for login and registration alike, so this can return the same view as
// GetLoginView.
Utils::UI::BaseUIView* AccountSdkUIFacade::GetRegisteView() const {
  if (ViewSettings().RegisterPlaneType == RegisterPlaneType::Phone) {
    return _phoneRegisteView.TryGet();
  }
  return _emailLoginRegisteView.TryGet();
}

Utils::UI::BaseUIView* AccountSdkUIFacade::GetCommonPhoneVerifyView() const {
  return _commonPhoneVerifyView.TryGet();
}

// Settles which login page shows. Signed in or OAuth only: neither page. Otherwise the configured
// page is shown and the other hidden; with PhoneOrEmail, for example, the account page opens and
// the email page closes. When OAuth is the only way in and nobody is signed in, the corner buttons
// go too.
void AccountSdkUIFacade::ShowPasswordLoginUI() {
  Log(std::string("InitChildView ") + (SignedIn() ? "True" : "False"));
  const bool oauthOnly = OnlyOAuth();
  if (oauthOnly && !SignedIn()) HideRightBottom();
  auto* view = GetLoginView();
  Utils::UI::BaseUIView* other = nullptr;
  if (view == _accountLoginView.TryGet()) {
    other = _emailLoginRegisteView.TryGet();
  } else {
    other = _accountLoginView.TryGet();
  }
  if (view) {
    if (SignedIn() || oauthOnly) {
      view->HideView({});
    } else {
      view->ShowView({});
    }
  }
  if (other) other->HideView({});
  const auto manager = Manager();
  // Checked whichever page was chosen, so a banned user gets the message even when no login page
  // is shown.
  if (manager && manager->State && manager->State->User && manager->State->User->Banned) {
    Utils::CommonUiUtil::ShowMsg(Utils::AccountUiParents::Current().ShowLoadingTransformParent,
                                 Localize::Localization::Instance().GetErrorCodeLocalization(
                                     LegacyErrCode::Account_forbidden, ""),
                                 2);
  }
}

void AccountSdkUIFacade::OpenLoginView(const std::string& account) {
  if (auto* view = GetLoginView()) view->ShowView({});
  // An empty account leaves the page's current text in place.
  if (!account.empty()) SetAccount(account);
}

void AccountSdkUIFacade::OpenLoginViewAction() {
  if (auto* view = GetLoginView()) view->ShowView({});
}

void AccountSdkUIFacade::CloseAccountLoginView() {
  if (auto* view = GetLoginView()) view->HideView({});
}

void AccountSdkUIFacade::SetAccount(const std::string& account) {
  auto* view = GetLoginView();
  // The second test matters when both pointers are null: they compare equal, and without it a
  // missing account page would be dereferenced instead of falling through to the email page.
  if (view == _accountLoginView.TryGet() && view) {
    _accountLoginView->SetAccount(account);
  } else if (auto* email = _emailLoginRegisteView.TryGet()) {
    email->SetAccount(account);
  }
}

void AccountSdkUIFacade::AddUsedAccount(const std::string& account) {
  auto* view = GetLoginView();
  if (view == _accountLoginView.TryGet() && view) {
    _accountLoginView->AddUsedAccounts(account);
  } else if (auto* email = _emailLoginRegisteView.TryGet()) {
    email->AddUsedAccounts(account);
  }
}

void AccountSdkUIFacade::OpenPhoneRegisteView() {
  if (auto* view = _phoneRegisteView.TryGet()) view->ShowView({});
}

void AccountSdkUIFacade::OpenEmailRegisteView() {
  if (auto* view = _emailLoginRegisteView.TryGet()) {
    // The view is shown first and then switched through its own button handler, because the same
    // view is also used for login.
    view->ShowView({});
    view->ClickRegisteViewBtn1();
  }
}

void AccountSdkUIFacade::OpenChangePasswordView(const UI::AccountChangePasswordOptions& options) {
  // The options travel as std::any, so the receiving view has to cast to exactly
  // UI::AccountChangePasswordOptions.
  if (auto* view = _accountChangePasswordView.TryGet()) view->ShowView({std::any(options)});
}

void AccountSdkUIFacade::OpenChangeEmailView() {
  if (auto* view = _changeEmailView.TryGet()) view->ShowView({});
}

// The cloud-save page and the information page replace each other: this and ClickDataBtn each hide
// one before showing the other.
void AccountSdkUIFacade::ClickInfoBtn() {
  if (auto* page = _accountInformationView.TryGet()) page->HideView({});
  if (auto* page = _cloudSaveInfoView.TryGet()) page->ShowView({});
}

void AccountSdkUIFacade::ClickDataBtn() {
  if (auto* page = _cloudSaveInfoView.TryGet()) page->HideView({});
  if (auto* page = _accountInformationView.TryGet()) page->ShowView({});
}

void AccountSdkUIFacade::OpenBindPhoneViewAction(const std::function<void()>& action) {
  auto* page = _accountInformationView.TryGet();
  // No page to bind on: whoever waits for the binding's end is done at once.
  if (!page) {
    if (action) action();
    return;
  }
  page->ClickBindPhoneBtn();
  page->SetHideBindPhoneCallback(action);
}

// Prepares the shared phone dialog for one binding and promises the caller a single callback. The
// order is: end the previous use, set the texts, hook up the end of the dialog, fit the password
// field, subscribe to the verification result, then show. A verified phone goes on to BindPhone,
// which ends the promise on success.
void AccountSdkUIFacade::ShowCommonPhoneVerifyView(std::function<void()> callback) {
  auto* view = _commonPhoneVerifyView.TryGet();
  // Nothing to bind with: the caller is done at once.
  if (!view) {
    if (callback) callback();
    return;
  }
  // An earlier caller's dialog ends here, and that caller is done.
  view->StartOver();
  view->SetTitleGa(view->BindPhoneImageGa());
  view->SetTitleText(Term("cloudsave/bind_phone", "绑定手机号"));
  const auto manager = Manager();
  std::string email;
  if (manager && manager->State && manager->State->User) {
    email = manager->State->User->Email.value_or("");
  }
  // No manager, no user and a user without an email all end up here as an empty string, and then
  // there is no account to name in the guide text.
  if (email.empty()) {
    view->HideGuideText();
  } else {
    view->SetGuideText(qm::text::Format(
        Term("cloudsave/phone_bind_account",
             "手机号绑定后，可以用手机号登录账号，您现在的账号是：<color=#ffc952>{0}</color>"),
        email));
  }
  // The caller is done once: when the binding succeeds or when this opening of the dialog ends,
  // however it ends (closed, backed out of, taken by the next caller, torn down).
  const Handle<AccountSdkUIFacade> self(this);
  // The function sits behind a shared_ptr so that all copies of finish see the same one: once any
  // of them empties it, the others have nothing left to run.
  auto done = std::make_shared<std::function<void()>>([self, callback] {
    if (auto* window = self.TryGet()) {
      if (auto* button = window->AccountInformationBtn.TryGet()) button->SetInteractable(true);
    }
    if (callback) callback();
  });
  const auto finish = [done] {
    // Emptied before it runs. After a successful binding BindPhone calls it first and then hides
    // the dialog; the finish hooked to the dialog's end then finds nothing. The same holds if the
    // callback itself closes the dialog.
    const auto run = std::exchange(*done, nullptr);
    if (run) run();
  };
  view->SetDirectClose(finish);
  view->AfterHideView.Add(finish);
  if (auto* password = view->Password()) {
    // Shown first because an earlier opening may have hidden it. It stays visible for a session
    // that logged in by email; for any other it is cleared and hidden.
    password->Owner().SetActive(true);
    const bool byEmail =
        manager && manager->State && manager->State->Session.LoginBy == UniversalSdkType::Email;
    if (!byEmail) {
      password->SetText("");
      password->Owner().SetActive(false);
    }
  }
  // Disabled while the dialog is in use; the done function above enables it again.
  AccountInformationBtn->SetInteractable(false);
  const Handle<UI::CommonPhoneVerifyView> verify(view);
  view->VerifyPhoneResult.Add([verify, finish](bool ok, const std::string& phone,
                                               const std::string& password,
                                               const std::string& code) {
    auto* dialog = verify.TryGet();
    // A failed verification does not finish the promise, so the caller goes on waiting until a
    // later success or the end of the dialog.
    if (!ok || !dialog) return;
    dialog->VerifyRequest().Send(dialog->Opening(), "AccountSdkUIFacade.BindPhone",
                                 [verify, finish, phone, password, code](qm::OwnerTicket opening) {
                                   return BindPhone(verify, std::move(opening), finish, phone,
                                                    password, code);
                                 });
  });
  view->ShowView({});
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the handler's arguments would dangle after the first suspension.
qm::Task<void> AccountSdkUIFacade::BindPhone(Handle<UI::CommonPhoneVerifyView> verify,
                                             qm::OwnerTicket opening, std::function<void()> done,
                                             std::string phone, std::string password,
                                             std::string code) {
  const auto result = co_await AccountSdkController::AccountBindPhone(phone, password, code);
  Log("BindPhone result " + AccountSdkController::PairText(result));
  // Stands between the reply and its effects, so the opening that sent the request is checked
  // before the caller is told or the dialog touched.
  opening.Check("the phone binding's reply");
  // On failure the dialog stays open and done is not called; closing the dialog still finishes the
  // caller.
  if (!result.first) co_return;
  done();
  // This window listens to the event itself: AddUsedAccount passes the phone on to the login
  // page's used accounts.
  EventSystem::Broadcast<std::string>(NewUIEventEnum::AddUseAccount, phone);
  if (auto* dialog = verify.TryGet()) dialog->HideView({});
}

void AccountSdkUIFacade::HideRightBottom() {
  SetShown(CloudSaveInfoBtn, false);
  SetShown(AccountInformationBtn, false);
}

// Not the plain reverse of HideRightBottom: the cloud button returns only if the distro rules
// allow it, while the information button returns regardless.
void AccountSdkUIFacade::ShowRightBottom() {
  SetShown(CloudSaveInfoBtn, CloudInfoButtonAllowed());
  SetShown(AccountInformationBtn, true);
}

// With all views hidden and a corner button visible, the answer is false when the argument is true
// and true when it is false. An open view counts either way.
bool AccountSdkUIFacade::GetAccountisActiveAndEnabled(bool isIgnorerightbottombtn) const {
  for (auto* view : Views()) {
    if (view->IsActiveAndEnabled()) return true;
  }
  if (isIgnorerightbottombtn) return false;
  for (const auto* button : {&CloudSaveInfoBtn, &AccountInformationBtn}) {
    if (auto* widget = button->TryGet(); widget && widget->Owner().ActiveInHierarchy()) return true;
  }
  return false;
}

void AccountSdkUIFacade::FoucusAction(const Utils::UiAction& action) {
  // Empty actions are dropped here, which lets OnFocus call each queued one without testing it.
  if (action) FocusActionList.push_back(action);
}

void AccountSdkUIFacade::OnFocus(bool focused) {
  // Losing focus leaves the queue untouched; it runs when focus comes back.
  if (!focused || FocusActionList.empty()) return;
  // Taken before running, so that an action queued by a running one waits for the next focus.
  auto actions = std::move(FocusActionList);
  // A moved-from vector has no guaranteed content, so it is cleared to be surely empty before the
  // actions can add to it.
  FocusActionList.clear();
  // One failing action is logged; the ones queued after it still run.
  for (const auto& action : actions) {
    try {
      action();
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "a focus action failed");
    }
  }
}

void AccountSdkUIFacade::LogOut(bool logoutSuccess) {
  // A failed logout leaves every page as it was.
  if (!logoutSuccess) return;
  if (auto* view = _phoneRegisteView.TryGet()) view->HideView({});
  if (OnlyOAuth()) HideView({});
}

void AccountSdkUIFacade::OnLoginResult(const AccountResult& result) {
  // The result is tested before it is read, so a null result is logged as "False".
  Log(std::string("OnLoginResult ") + (result && result->IsOk() ? "True" : "False"));
}

// The event hubs are shared and can outlive the window, so the registrations made through them in
// InitView are undone here. A window that was never initialised has empty lists, and the loops do
// nothing. The base class's handling comes last.
void AccountSdkUIFacade::OnDestroyed() {
  // The views' own destroy handling runs once for each of them, active or not, as the engine
  // destroys them with the window.
  for (const auto& remove : listenerRemovals_)
    remove();
  for (const auto& remove : slotRemovals_)
    remove();
  listenerRemovals_.clear();
  slotRemovals_.clear();
  BaseUIView::OnDestroyed();
}

// The port reaches the window through a handle and does nothing once the window is gone;
// ShowCommonPhoneVerifyView is the exception, as its caller waits for an answer.
void AccountSdkUIFacadePort::Show() {
  if (auto* window = window_.TryGet()) window->ShowView({});
}
void AccountSdkUIFacadePort::Hide() {
  if (auto* window = window_.TryGet()) window->HideView({});
}
void AccountSdkUIFacadePort::ShowPasswordLoginUI() {
  if (auto* window = window_.TryGet()) window->ShowPasswordLoginUI();
}
void AccountSdkUIFacadePort::ShowCommonPhoneVerifyView(std::function<void()> callback) {
  if (auto* window = window_.TryGet()) {
    window->ShowCommonPhoneVerifyView(std::move(callback));
  } else if (callback) {
    callback();  // no window to bind in: the caller is done
  }
}
void AccountSdkUIFacadePort::ClickInfoBtn() {
  if (auto* window = window_.TryGet()) window->ClickInfoBtn();
}
void AccountSdkUIFacadePort::ClickDataBtn() {
  if (auto* window = window_.TryGet()) window->ClickDataBtn();
}
void AccountSdkUIFacadePort::ShowRightBottom() {
  if (auto* window = window_.TryGet()) window->ShowRightBottom();
}
void AccountSdkUIFacadePort::HideRightBottom() {
  if (auto* window = window_.TryGet()) window->HideRightBottom();
}
void AccountSdkUIFacadePort::SetAccountInformationBtnActive(bool active) {
  // Sets the button directly, without regard to the value given to SetAutoShowRightBottom; a later
  // ShowRightBottom or HideRightBottom overrides it.
  if (auto* window = window_.TryGet(); window && window->InformationButton()) {
    window->InformationButton()->Owner().SetActive(active);
  }
}

}  // namespace Quillmarsh::Services::Accounts::Sdk
