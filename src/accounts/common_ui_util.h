#pragma once

// The hub through which account logic, the minors' rules, payments and the account views ask for
// something to be shown or done: a loading overlay, a dialog, a toast, a resend countdown, a URL
// to open, a callback on regained focus, an application quit or a scene change. Whoever draws
// installs handlers; a request with nothing installed does nothing. A throwing handler stops that
// request's remaining handlers and is logged; the caller goes on.
//
// The parent of a display request is passed on untouched (`std::any`); the accounts facade's
// handlers read an engine transform handle from it and treat anything else as none.
//
// Handlers are added and removed from any thread; requests are raised on the main thread. The
// slots are one runtime slot, empty at start.

#include <any>
#include <functional>
#include <string>

#include "accounts/multicast.h"
#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Accounts::Utils {

using UiParent = std::any;
using UiAction = std::function<void()>;

class CommonUiUtil {
 public:
  // Which buttons of a dialog stay visible.
  enum class DialogOption : std::int32_t { Both = 0, OnlyDisAgreeBtn = 1, OnlyAgreeBtn = 2 };
  QM_FRIEND_ENUM_NAMES(DialogOption, Both, OnlyDisAgreeBtn, OnlyAgreeBtn)

  // A button's label and what it does.
  using LabelledAction = std::pair<std::string, UiAction>;

  struct Slots {
    Multicast<void(const UiParent&, float, const std::string&)> ShowLoadingAction;
    Multicast<void(const UiParent&)> HideLoadingAction;
    Multicast<void(const UiParent&, const std::string&, const std::string&, const UiAction&,
                   const UiAction&, DialogOption)>
        ShowDialogAction;
    Multicast<void(const UiParent&, const std::string&, const std::string&, const LabelledAction&,
                   const LabelledAction&)>
        ShowNewDialogAction;
    Multicast<void(const UiParent&, const std::string&, float)> ShowMsgAction;
    Multicast<void(float)> WaitSmsTextAction;
    Multicast<void(const std::string&)> OpenUrlAction;
    Multicast<void(const UiAction&)> FocusCheckAction;
    Multicast<void()> ApplicationQuit;
    Multicast<void(const std::string&)> OpenScene;
  };

  // The slots of the current runtime, for adding and removing handlers.
  static Slots& Actions();

  // `destoryTime` in seconds; negative: until hidden.
  static void ShowLoadingWindow(const UiParent& parent, float destoryTime,
                                const std::string& extra = "");
  static void HideLoadingWindow(const UiParent& parent);
  // The dialogs are false when none could be shown (no display handler, or it failed and the
  // failure is logged): a caller that waits for an answer then has none to wait for.
  static bool ShowDialogWindow(const UiParent& parent, const std::string& title,
                               const std::string& content, UiAction onConfirm, UiAction onCancel,
                               DialogOption hideConfirmOrCancel = DialogOption::Both);
  // The labels are not passed on: the dialog keeps its template's own.
  static bool ShowDialogWindow(const UiParent& parent, const std::string& title,
                               const std::string& content, LabelledAction onConfirm,
                               LabelledAction onCancel, DialogOption hideConfirmOrCancel);
  static bool ShowDialogWindow(const UiParent& parent, const std::string& title,
                               const std::string& content, LabelledAction btnStr2OnConfirm,
                               LabelledAction btnStr2OnCancel);
  static void ShowMsg(const UiParent& parent, const std::string& msg, float seconds);
  static void SetWaitSmsText(float waitSeconds);
  static void OpenUlr(const std::string& url);
  static void AddFocusCheckAction(UiAction action);
  static void OnApplicationQuit();
  static void OnOpenScene(const std::string& sceneName);
};

}  // namespace Quillmarsh::Services::Accounts::Utils
