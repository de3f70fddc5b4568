/*
 * Forwards requests from account logic to whichever view handlers are installed in the matching
 * slot. Nothing is kept here between calls.
 */
#include "accounts/cloud_save_ui_util.h"

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts::Utils {

// The slots belong to the current runtime, so a handler added under one runtime is not reached by
// requests raised under another.
CloudSaveUiUtil::Slots& CloudSaveUiUtil::Actions() {
  return qm::Runtime::Current().Get<Slots>();
}

void CloudSaveUiUtil::OnAddAccountViewAction(const std::string& account) {
  Actions().AddAccountViewAction.InvokeLogged("AddAccountViewAction Get Err:{0}", account);
}

// Handlers receive the callback by reference to this call's parameter, so one that runs it later
// has to keep a copy.
void CloudSaveUiUtil::OnOpenBindPhoneViewAction(std::function<void()> callback) {
  Actions().OpenBindPhoneViewAction.InvokeLogged("OpenBindPhoneViewAction Get Err:{0}", callback);
}

void CloudSaveUiUtil::OnSetRegisteViewAccountAction(const std::string& account) {
  Actions().SetRegisteViewAccountAction.InvokeLogged("SetRegisteViewAccountAction Get Err:{0}",
                                                     account);
}

void CloudSaveUiUtil::OnOpenLoginViewAction() {
  Actions().OpenLoginViewAction.InvokeLogged("OpenLoginViewAction Get Err:{0}");
}

void CloudSaveUiUtil::OnPasswordDiffAction() {
  Actions().PasswordDiffAction.InvokeLogged("PasswordDiffAction Get Err:{0}");
}

void CloudSaveUiUtil::AddLocalize(const qm::engine::Handle<qm::engine::GameObject>& text,
                                  const std::string& term) {
  Actions().AddLocalizeAction.Invoke(text, term);
}

}  // namespace Quillmarsh::Services::Accounts::Utils
