#pragma once

// What the accounts module needs of the account UI, which is built above it: the accounts canvas,
// the login window and the five display handlers that back the UI action hub. The account UI
// implements `IAccountUi` and registers it with `SetAccountUi` before the accounts bootstrap;
// without one, the UI operations of the facade do nothing, so a headless run signs in all the same.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "accounts/common_ui_util.h"

namespace Quillmarsh::Services::Accounts {

// The login window.
class IAccountSdkUIFacade {
 public:
  virtual ~IAccountSdkUIFacade() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The password login view; hidden while someone is signed in.
  virtual void ShowPasswordLoginUI() = 0;
  // The phone-binding view; `callback` runs when it closes or a binding through it succeeded.
  virtual void ShowCommonPhoneVerifyView(std::function<void()> callback) = 0;
  virtual void ClickInfoBtn() = 0;
  virtual void ClickDataBtn() = 0;
  virtual void ShowRightBottom() = 0;
  virtual void HideRightBottom() = 0;
  virtual void SetAccountInformationBtnActive(bool active) = 0;
};

class IAccountUi {
 public:
  virtual ~IAccountUi() = default;
  // The accounts canvas ("AccountsCanvas"), made from its template when missing; the parent of
  // every overlay, toast and dialog of the module.
  virtual Utils::UiParent GetCloudSaveCanvas() = 0;
  // The existing login window, or a new one under the canvas.
  virtual std::shared_ptr<IAccountSdkUIFacade> GetAccountSdkUIFacade() = 0;
  virtual void SetCanvasSortingOrder(int order) = 0;

  // The display handlers the facade installs into `CommonUiUtil`.
  virtual void ShowLoadingWindow(const Utils::UiParent& parent, float seconds) = 0;
  virtual void HideLoadingWindow(const Utils::UiParent& parent) = 0;
  virtual void ShowDialogWindow(const Utils::UiParent& parent, const std::string& title,
                                const std::string& content, const Utils::UiAction& onConfirm,
                                const Utils::UiAction& onCancel,
                                Utils::CommonUiUtil::DialogOption option) = 0;
  virtual void ShowDialogWindow(const Utils::UiParent& parent, const std::string& title,
                                const std::string& content,
                                const Utils::CommonUiUtil::LabelledAction& onConfirm,
                                const Utils::CommonUiUtil::LabelledAction& onCancel) = 0;
  virtual void ShowTmpMsg(const Utils::UiParent& parent, const std::string& message,
                          float seconds) = 0;
};

// The registered account UI of this runtime; null when none is registered.
std::shared_ptr<IAccountUi> GetAccountUi();
void SetAccountUi(std::shared_ptr<IAccountUi> ui);

}  // namespace Quillmarsh::Services::Accounts
