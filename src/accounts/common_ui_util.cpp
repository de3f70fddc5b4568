/*
 * Passes each display or application request to the handlers in its slot, with a log text naming
 * the request should one fail. Most requests are fire and forget, but the dialogs go through
 * RaiseDialog so that the caller learns whether an answer can be expected.
 */
#include "accounts/common_ui_util.h"

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts::Utils {

// Slots are looked up on every request rather than cached, so requests follow the current runtime.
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

namespace {

// Raises a dialog slot as the other requests are raised; false when nothing could show it.
template <class Slot, class... Args>
bool RaiseDialog(const Slot& slot, std::string_view errorText, const Args&... args) {
  // Without this test an empty slot would run no handler, throw nothing and be reported as a shown
  // dialog.
  if (slot.Empty()) return false;
  try {
    // Reaching the next line means that every handler returned; what the user answers arrives
    // later or not at all through the actions.
    slot.Invoke(args...);
    return true;
  } catch (...) {
    // The exception has to be captured inside the catch block, where std::current_exception still
    // refers to it.
    slot.LogFailure(errorText, std::current_exception());
    return false;
  }
}

}  // namespace

bool CommonUiUtil::ShowDialogWindow(const UiParent& parent, const std::string& title,
                                    const std::string& content, UiAction onConfirm,
                                    UiAction onCancel, DialogOption hideConfirmOrCancel) {
  return RaiseDialog(Actions().ShowDialogAction, "ShowDialogAction Get Err:{0}", parent, title,
                     content, onConfirm, onCancel, hideConfirmOrCancel);
}

// Moving out just the actions makes this call resolve to the UiAction overload above, and so to
// ShowDialogAction.
bool CommonUiUtil::ShowDialogWindow(const UiParent& parent, const std::string& title,
                                    const std::string& content, LabelledAction onConfirm,
                                    LabelledAction onCancel, DialogOption hideConfirmOrCancel) {
  return ShowDialogWindow(parent, title, content, std::move(onConfirm.second),
                          std::move(onCancel.second), hideConfirmOrCancel);
}

// The argument list decides the slot: labelled actions without a DialogOption come here and keep
// their labels, while adding a DialogOption selects the overload above and the other slot.
bool CommonUiUtil::ShowDialogWindow(const UiParent& parent, const std::string& title,
                                    const std::string& content, LabelledAction btnStr2OnConfirm,
                                    LabelledAction btnStr2OnCancel) {
  return RaiseDialog(Actions().ShowNewDialogAction, "ShowNewDialogWindow Get Err:{0}", parent,
                     title, content, btnStr2OnConfirm, btnStr2OnCancel);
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

// The action is not stored here; a handler that wants to run it on a later focus change must copy
// it.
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
