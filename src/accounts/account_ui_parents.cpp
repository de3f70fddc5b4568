/*
 * Sends the account notices to `CommonUiUtil` under one of the two parents kept in the current
 * runtime. The parent is read at each call, so a notice uses the value set last.
 */
#include "accounts/account_ui_parents.h"

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts::Utils {

AccountUiParents& AccountUiParents::Current() {
  return qm::Runtime::Current().Get<AccountUiParents>();
}

void Notices::Toast(const std::string& text, float seconds) {
  CommonUiUtil::ShowMsg(AccountUiParents::Current().ShowLoadingTransformParent, text, seconds);
}

void Notices::CloudSaveToast(const std::string& text, float seconds) {
  CommonUiUtil::ShowMsg(AccountUiParents::Current().ShowLoadingCloudSaveParent, text, seconds);
}

void Notices::ShowLoading(float seconds) {
  CommonUiUtil::ShowLoadingWindow(AccountUiParents::Current().ShowLoadingTransformParent, seconds,
                                  "");
}

// Reads the same parent field as `ShowLoading`, so both name one parent unless it was set again in
// between.
void Notices::HideLoading() {
  CommonUiUtil::HideLoadingWindow(AccountUiParents::Current().ShowLoadingTransformParent);
}

}  // namespace Quillmarsh::Services::Accounts::Utils
