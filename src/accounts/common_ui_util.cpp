#include "accounts/common_ui_util.h"

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts::Utils {

CommonUiUtil::Slots& CommonUiUtil::Actions() {
  return qm::Runtime::Current().Get<Slots>();
}

void CommonUiUtil::ShowLoadingWindow(const UiParent& parent, float destoryTime,
                                     const std::string& extra) {
  Actions().ShowLoadingAction.InvokeLogged("ShowLoadingWindow Get Err:{0}", parent, destoryTime,
                                           extra);
}

void CommonUiUtil::HideLoadingWindow(const UiParent& parent) {
  Actions().HideLoadingAction.InvokeLogged("HideLoadingWindow Get Err:{0}", parent);
}

void CommonUiUtil::ShowDialogWindow(const UiParent& parent, const std::string& title,
                                    const std::string& content, UiAction onConfirm,
                                    UiAction onCancel, DialogOption hideConfirmOrCancel) {
  Actions().ShowDialogAction.InvokeLogged("ShowDialogAction Get Err:{0}", parent, title, content,
                                          onConfirm, onCancel, hideConfirmOrCancel);
}

void CommonUiUtil::ShowDialogWindow(const UiParent& parent, const std::string& title,
                                    const std::string& content, LabelledAction onConfirm,
                                    LabelledAction onCancel, DialogOption hideConfirmOrCancel) {
  ShowDialogWindow(parent, title, content, std::move(onConfirm.second), std::move(onCancel.second),
                   hideConfirmOrCancel);
}

void CommonUiUtil::ShowDialogWindow(const UiParent& parent, const std::string& title,
                                    const std::string& content, LabelledAction btnStr2OnConfirm,
                                    LabelledAction btnStr2OnCancel) {
  Actions().ShowNewDialogAction.InvokeLogged("ShowNewDialogWindow Get Err:{0}", parent, title,
                                             content, btnStr2OnConfirm, btnStr2OnCancel);
}

void CommonUiUtil::ShowMsg(const UiParent& parent, const std::string& msg, float seconds) {
  Actions().ShowMsgAction.InvokeLogged("ShowMsg Get Err:{0}", parent, msg, seconds);
}

void CommonUiUtil::SetWaitSmsText(float waitSeconds) {
  Actions().WaitSmsTextAction.InvokeLogged("SetWaitSmsText Get Err:{0}", waitSeconds);
}

void CommonUiUtil::OpenUlr(const std::string& url) {
  Actions().OpenUrlAction.InvokeLogged("OpenUlr Get Err:{0}", url);
}

void CommonUiUtil::AddFocusCheckAction(UiAction action) {
  Actions().FocusCheckAction.InvokeLogged("AddFocusCheckAction Get Err:{0}", action);
}

void CommonUiUtil::OnApplicationQuit() {
  Actions().ApplicationQuit.InvokeLogged("ApplicationQuit Get Err:{0}");
}

void CommonUiUtil::OnOpenScene(const std::string& sceneName) {
  Actions().OpenScene.InvokeLogged("OpenScene Get Err:{0}", sceneName);
}

}  // namespace Quillmarsh::Services::Accounts::Utils
