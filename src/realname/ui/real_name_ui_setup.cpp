/*
 * Connects the real-name views to the engine and to the callers that open them through a table of
 * functions. The table holds plain lambdas over static functions, so installing creates no view.
 */
#include "realname/ui/real_name_ui_setup.h"

#include "platform/engine/localization.h"
#include "realname/core/real_name_ui.h"
#include "realname/ui/anti_addiction_view.h"
#include "realname/ui/verify_real_name_view.h"
#include "realname/ui/verify_real_name_view_vietnam.h"

namespace Quillmarsh::RealName::UI {

void RegisterRealNameUiTypes(qm::engine::TypeRegistry& registry) {
  // Each string is the key under which the type is registered and must stay equal to the name that
  // templates carry.
  registry.Register<VerifyRealNameView>("Quillmarsh.RealName.UI.VerifyRealNameView");
  registry.Register<RealNameGuideView>("Quillmarsh.RealName.UI.RealNameGuideView");
  registry.Register<AntiAddictionView>("Quillmarsh.RealName.UI.AntiAddictionView");
  registry.Register<VerifyRealNameViewVietnam>("Quillmarsh.RealName.UI.VerifyRealNameViewVietnam");
}

void InstallRealNameViews() {
  auto& views = Utils::RealNameViews::Current();
  views.LaunchChinaForm = [] { return VerifyRealNameView::LaunchSetRealNameViewObservable(); };
  views.CloseChinaForm = [] { VerifyRealNameView::DoDestroy(); };
  views.LaunchVietnamForm = [] {
    return VerifyRealNameViewVietnam::LaunchSetRealNameViewObservable();
  };
  views.CloseVietnamForm = [] { VerifyRealNameViewVietnam::DoDestroy(); };
  // Unlike the two form launchers this returns nothing: the view reference from Show is dropped,
  // and the caller gets no result from the dialog.
  views.ShowPlayLimitDialog = [](const Utils::PlayLimitDialogRequest& request) {
    AntiAddictionView::Show(request.message, request.justNotice);
  };
}

bool LoadRealNameTerms() {
  return qm::engine::Localization::Current().LoadResourceTable(kRealNameTermsPath);
}

}  // namespace Quillmarsh::RealName::UI
