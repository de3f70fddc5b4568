#pragma once

// The two UI parents under which the account module shows its overlays, toasts and dialogs: the
// general one and the one that account-management steps name. Set once, to the accounts canvas,
// when the accounts facade is made; none until then. One pair of values per runtime, which the
// account controller and the password-account service both read and write. Main thread.

#include "accounts/common_ui_util.h"

namespace Quillmarsh::Services::Accounts::Utils {

struct AccountUiParents {
  UiParent ShowLoadingTransformParent;
  UiParent ShowLoadingCloudSaveParent;

  static AccountUiParents& Current();
};

// The notices of the account module, as its steps name them.
struct Notices {
  static void Toast(const std::string& text, float seconds = 4);
  static void CloudSaveToast(const std::string& text, float seconds = 4);
  static void ShowLoading(float seconds);
  static void HideLoading();
};

}  // namespace Quillmarsh::Services::Accounts::Utils
