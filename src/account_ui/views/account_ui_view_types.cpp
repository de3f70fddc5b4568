#include "account_ui/views/account_ui_view_types.h"

#include "account_ui/views/change_email_view.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

void RegisterAccountUiViewTypes(qm::engine::TypeRegistry& r) {
  r.Register<ChangeEmailView>("Quillmarsh.Services.Accounts.Sdk.UI.ChangeEmailView")
      .Message("ClickExitBtn", &ChangeEmailView::ClickExitBtn)
      .Message("ClickSendVerificationCodeBtn", &ChangeEmailView::ClickSendVerificationCodeBtn)
      .Message("ClickChangeEmailBtn", &ChangeEmailView::ClickChangeEmailBtn);
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
