/*
 * Draws the rules' toasts and loading overlay on the SDK canvas through the accounts UI helper,
 * and hands out the shared slot of installed views.
 */
#include "realname/core/real_name_ui.h"

#include "accounts/common_ui_util.h"
#include "platform/base/runtime.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/ui/canvas.h"
#include "sdk_foundation/ui/common_ui_utils.h"

namespace Quillmarsh::RealName::Utils {

namespace {

using Quillmarsh::Services::Accounts::Utils::CommonUiUtil;

// Looked up afresh for each call, so nothing here holds on to an old canvas.
std::any SdkCanvas() {
  return qm::engine::Handle<qm::engine::GameObject>(
      Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas().Owner());
}

}  // namespace

void RealNameUi::Toast(const std::string& text, float seconds) {
  CommonUiUtil::ShowMsg(SdkCanvas(), text, seconds);
}

void RealNameUi::ShowLoading(float seconds) {
  CommonUiUtil::ShowLoadingWindow(SdkCanvas(), seconds, "");
}

void RealNameUi::HideLoading() {
  CommonUiUtil::HideLoadingWindow(SdkCanvas());
}

RealNameViews& RealNameViews::Current() {
  // Members are empty functions until installed, so test one before calling it.
  return qm::Slot<RealNameViews>();
}

}  // namespace Quillmarsh::RealName::Utils
