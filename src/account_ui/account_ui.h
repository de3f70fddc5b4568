#pragma once

// The account UI as the accounts module sees it: the accounts canvas, the login window, and the
// display handlers of toasts, dialogs and loading overlays. The composition root registers one
// with `SetAccountUi` before the accounts bootstrap.
//
// Main thread only.

#include <memory>
#include <string>

#include "accounts/account_ui.h"

namespace Quillmarsh::Services::Accounts::Sdk {

class AccountUi : public IAccountUi {
 public:
  Utils::UiParent GetCloudSaveCanvas() override;
  std::shared_ptr<IAccountSdkUIFacade> GetAccountSdkUIFacade() override;
  void SetCanvasSortingOrder(int order) override;
  void ShowLoadingWindow(const Utils::UiParent& parent, float seconds) override;
  void HideLoadingWindow(const Utils::UiParent& parent) override;
  void ShowDialogWindow(const Utils::UiParent& parent, const std::string& title,
                        const std::string& content, const Utils::UiAction& onConfirm,
                        const Utils::UiAction& onCancel,
                        Utils::CommonUiUtil::DialogOption option) override;
  void ShowDialogWindow(const Utils::UiParent& parent, const std::string& title,
                        const std::string& content,
                        const Utils::CommonUiUtil::LabelledAction& onConfirm,
                        const Utils::CommonUiUtil::LabelledAction& onCancel) override;
  void ShowTmpMsg(const Utils::UiParent& parent, const std::string& message,
                  float seconds) override;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk
