#pragma once

// The login window: the component on the root of the window that holds every account view. It
// shows and hides the window as a whole (by its canvas group, never on the view stack), picks the
// login and registration views that the distribution uses, routes the views' UI events, owns the
// two corner buttons, opens the phone-binding dialog and runs the actions queued for the next
// regained focus. The window is made once under the accounts canvas (see `AccountUi`).
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account_ui/kit/base_ui_view.h"
#include "account_ui/views/account_change_password_options.h"
#include "account_ui/views/account_change_password_view.h"
#include "account_ui/views/account_information_view.h"
#include "account_ui/views/account_login_view.h"
#include "account_ui/views/change_email_view.h"
#include "account_ui/views/cloud_save_info_view.h"
#include "account_ui/views/common_phone_verify_view.h"
#include "account_ui/views/email_login_registe_view.h"
#include "account_ui/views/phone_registe_view.h"
#include "accounts/account_ui.h"
#include "accounts/event_system.h"
#include "accounts/multicast.h"
#include "accounts/sdk_events.h"
#include "platform/async/owner_scope.h"
#include "platform/async/task.h"
#include "platform/base/event.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

namespace Quillmarsh::Services::Accounts::Sdk {

class AccountSdkUIFacade : public Utils::UI::BaseUIView {
 public:
  static constexpr const char* kCanvasName = "AccountsCanvas";
  static constexpr const char* kCanvasTemplate = "AccountSdkPrefabs/AccountsCanvas";
  static constexpr const char* kWindowTemplate = "AccountSdkPrefabs/LoginWindow";

  // The accounts canvas, made when missing.
  static qm::engine::Transform& GetCloudSaveCanvas();
  // The one window, made under the canvas when missing.
  static AccountSdkUIFacade& GetAccountSdkUIFacade();
  static void HideCloudSave();
  // Whether a window made later shows the account button at first.
  static void SetAutoShowRightBottom(bool isAutoShow);

  void InitView() override;
  void ShowView(const Utils::UI::ViewArgs& objects) override;
  void HideView(const Utils::UI::ViewArgs& objects) override;

  void ShowPasswordLoginUI();
  Utils::UI::BaseUIView* GetLoginView() const;
  Utils::UI::BaseUIView* GetRegisteView() const;
  Utils::UI::BaseUIView* GetCommonPhoneVerifyView() const;
  void OpenLoginView(const std::string& account);
  void OpenLoginViewAction();
  void CloseAccountLoginView();
  void SetAccount(const std::string& account);
  void AddUsedAccount(const std::string& account);
  void OpenPhoneRegisteView();
  void OpenEmailRegisteView();
  void OpenChangePasswordView(const UI::AccountChangePasswordOptions& options);
  void OpenChangeEmailView();
  void ClickInfoBtn();
  void ClickDataBtn();
  void OpenBindPhoneViewAction(const std::function<void()>& action);
  // Opens the phone-binding dialog for this caller, ending an earlier caller's. `callback` runs
  // once: when the binding succeeds, or when this opening ends in any other way.
  void ShowCommonPhoneVerifyView(std::function<void()> callback);
  void HideRightBottom();
  void ShowRightBottom();
  bool GetAccountisActiveAndEnabled(bool isIgnorerightbottombtn) const;
  void FoucusAction(const Utils::UiAction& action);
  void LogOut(bool logoutSuccess);
  void OnLoginResult(const AccountResult& result);

  void OnFocus(bool focused) override;
  void OnDestroyed() override;
  // The backdrop behind the cards shows while any view does, so that a card opened over the
  // game stands out from it and the game takes no press meanwhile.
  void OnLateUpdate() override;

  qm::ui::Button* InformationButton() const { return AccountInformationBtn.TryGet(); }
  qm::ui::Button* CloudSaveButton() const { return CloudSaveInfoBtn.TryGet(); }
  UI::AccountLoginView* AccountLogin() const { return _accountLoginView.TryGet(); }
  UI::EmailLoginRegisteView* EmailLoginRegiste() const { return _emailLoginRegisteView.TryGet(); }
  UI::PhoneRegisteView* PhoneRegiste() const { return _phoneRegisteView.TryGet(); }
  UI::CommonPhoneVerifyView* PhoneVerify() const { return _commonPhoneVerifyView.TryGet(); }
  UI::AccountInformationView* AccountInformation() const {
    return _accountInformationView.TryGet();
  }
  UI::CloudSaveInfoView* CloudSaveInfo() const { return _cloudSaveInfoView.TryGet(); }
  UI::ChangeEmailView* ChangeEmail() const { return _changeEmailView.TryGet(); }
  UI::AccountChangePasswordView* ChangePassword() const {
    return _accountChangePasswordView.TryGet();
  }

 private:
  static qm::Task<void> BindPhone(qm::engine::Handle<UI::CommonPhoneVerifyView> verify,
                                  qm::OwnerTicket opening, std::function<void()> done,
                                  std::string phone, std::string password, std::string code);
  template <class View>
  qm::engine::Handle<View> AddView(const char* name);
  std::vector<Utils::UI::BaseUIView*> Views() const;
  void SetCanvasGroup(bool shown);

  qm::engine::Handle<UI::CommonPhoneVerifyView> _commonPhoneVerifyView;
  qm::engine::Handle<UI::AccountLoginView> _accountLoginView;
  qm::engine::Handle<UI::PhoneRegisteView> _phoneRegisteView;
  qm::engine::Handle<UI::EmailLoginRegisteView> _emailLoginRegisteView;
  qm::engine::Handle<UI::ChangeEmailView> _changeEmailView;
  qm::engine::Handle<UI::AccountInformationView> _accountInformationView;
  qm::engine::Handle<UI::AccountChangePasswordView> _accountChangePasswordView;
  qm::engine::Handle<UI::CloudSaveInfoView> _cloudSaveInfoView;
  qm::engine::Handle<qm::ui::CanvasGroup> _canvasGroup;
  qm::engine::Handle<qm::ui::Button> CloudSaveInfoBtn;
  qm::engine::Handle<qm::ui::Button> AccountInformationBtn;
  qm::engine::Handle<qm::engine::GameObject> Backdrop;
  std::vector<Utils::UiAction> FocusActionList;

  std::vector<std::function<void()>> listenerRemovals_;
  std::vector<std::function<void()>> slotRemovals_;
  qm::SubscriptionBag bindings_;
};

// What the accounts module reaches the window through: a handle that does nothing once the
// window is gone.
class AccountSdkUIFacadePort : public IAccountSdkUIFacade {
 public:
  explicit AccountSdkUIFacadePort(qm::engine::Handle<AccountSdkUIFacade> window)
      : window_(std::move(window)) {}

  void Show() override;
  void Hide() override;
  void ShowPasswordLoginUI() override;
  void ShowCommonPhoneVerifyView(std::function<void()> callback) override;
  void ClickInfoBtn() override;
  void ClickDataBtn() override;
  void ShowRightBottom() override;
  void HideRightBottom() override;
  void SetAccountInformationBtnActive(bool active) override;

 private:
  qm::engine::Handle<AccountSdkUIFacade> window_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk
