#include "account_ui/account_ui.h"

#include "account_ui/account_sdk_ui_facade.h"
#include "account_ui/kit/ui_temp_msg.h"
#include "account_ui/kit/ui_util.h"
#include "platform/ui/canvas.h"

namespace Quillmarsh::Services::Accounts::Sdk {

Utils::UiParent AccountUi::GetCloudSaveCanvas() {
  return qm::engine::Handle<qm::engine::Transform>(AccountSdkUIFacade::GetCloudSaveCanvas());
}

std::shared_ptr<IAccountSdkUIFacade> AccountUi::GetAccountSdkUIFacade() {
  return std::make_shared<AccountSdkUIFacadePort>(
      qm::engine::Handle<AccountSdkUIFacade>(AccountSdkUIFacade::GetAccountSdkUIFacade()));
}

void AccountUi::SetCanvasSortingOrder(int order) {
  auto& canvas = AccountSdkUIFacade::GetCloudSaveCanvas();
  if (auto* component = canvas.Owner().GetComponent<qm::ui::Canvas>()) {
    component->SetSortingOrder(order);
  }
}

void AccountUi::ShowLoadingWindow(const Utils::UiParent& parent, float seconds) {
  Utils::UI::UiUtil::ShowLoadingWindow(Utils::UI::TransformOf(parent), seconds);
}

void AccountUi::HideLoadingWindow(const Utils::UiParent& parent) {
  Utils::UI::UiUtil::HideLoadingWindow(Utils::UI::TransformOf(parent));
}

void AccountUi::ShowDialogWindow(const Utils::UiParent& parent, const std::string& title,
                                 const std::string& content, const Utils::UiAction& onConfirm,
                                 const Utils::UiAction& onCancel,
                                 Utils::CommonUiUtil::DialogOption option) {
  Utils::UI::UiUtil::ShowDialogWindow(Utils::UI::TransformOf(parent), title, content, onConfirm,
                                      onCancel, option);
}

void AccountUi::ShowDialogWindow(const Utils::UiParent& parent, const std::string& title,
                                 const std::string& content,
                                 const Utils::CommonUiUtil::LabelledAction& onConfirm,
                                 const Utils::CommonUiUtil::LabelledAction& onCancel) {
  Utils::UI::UiUtil::ShowDialogWindow(Utils::UI::TransformOf(parent), title, content, onConfirm,
                                      onCancel);
}

void AccountUi::ShowTmpMsg(const Utils::UiParent& parent, const std::string& message,
                           float seconds) {
  Utils::UI::UITempMsg::ShowTmpMsg(Utils::UI::TransformOf(parent), message, seconds);
}

}  // namespace Quillmarsh::Services::Accounts::Sdk
