#pragma once

// What the rules show and open: toasts and the loading overlay on the SDK canvas (drawn by
// whoever installed the account UI's handlers), and the forms and dialogs of the real-name UI,
// which that folder installs into `RealNameViews` (a runtime slot) when the component is set up.
// A view that is not installed is reported by a log line and opens nothing. Main thread.

#include <functional>
#include <string>

#include "platform/async/observable.h"
#include "realname/core/real_name_models.h"

namespace Quillmarsh::RealName::Utils {

struct RealNameUi {
  static void Toast(const std::string& text, float seconds = 4);
  static void ShowLoading(float seconds = 30);
  static void HideLoading();
};

// The play-limit dialog's request.
struct PlayLimitDialogRequest {
  std::string message;
  bool justNotice = false;
};

struct RealNameViews {
  using LaunchObservable = qm::Observable<Model::LaunchSetRealNameView::Base>;

  // The China form: an Ok launch result for each accepted confirm, one error for change-account
  // or quit. `CloseChinaForm` destroys it.
  std::function<LaunchObservable()> LaunchChinaForm;
  std::function<void()> CloseChinaForm;
  // The Vietnam form, likewise; its Ok results also carry a skip.
  std::function<LaunchObservable()> LaunchVietnamForm;
  std::function<void()> CloseVietnamForm;
  // The play-limit dialog, as a notice or blocking.
  std::function<void(const PlayLimitDialogRequest&)> ShowPlayLimitDialog;

  static RealNameViews& Current();
};

}  // namespace Quillmarsh::RealName::Utils
