#include "account_ui/views/account_ui_view_types.h"

#include "account_ui/views/account_change_password_view.h"
#include "account_ui/views/account_dropdown.h"
#include "account_ui/views/account_information_view.h"
#include "account_ui/views/account_login_view.h"
#include "account_ui/views/change_email_view.h"
#include "account_ui/views/cloud_save_info_view.h"
#include "account_ui/views/common_phone_verify_view.h"
#include "account_ui/views/drop_down_item_remove.h"
#include "account_ui/views/email_login_registe_view.h"
#include "account_ui/views/phone_registe_view.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

void RegisterAccountUiViewTypes(qm::engine::TypeRegistry& r) {
  r.Register<AccountLoginView>("Quillmarsh.Services.Accounts.Sdk.UI.AccountLoginView")
      .Message("ClickLoginBtn", &AccountLoginView::ClickLoginBtn)
      .Message("ClickGotoRegisteViewBtn", &AccountLoginView::ClickGotoRegisteViewBtn)
      .Message("ClickGotoChangePasswordViewBtn", &AccountLoginView::ClickGotoChangePasswordViewBtn)
      .Message("ClickExitBtn", &AccountLoginView::ClickExitBtn)
      .Message("ClickPasswordSeeBtn", &AccountLoginView::ClickPasswordSeeBtn)
      .Message("ClickPasswordNotSeeBtn", &AccountLoginView::ClickPasswordNotSeeBtn)
      .Message("OnSelectPhone", &AccountLoginView::OnSelectPhone)
      .Message("OnSelectEmail", &AccountLoginView::OnSelectEmail);
  r.Register<EmailLoginRegisteView>("Quillmarsh.Services.Accounts.Sdk.UI.EmailLoginRegisteView")
      .Message("ClickLoginViewBtn2", &EmailLoginRegisteView::ClickLoginViewBtn2)
      .Message("ClickRegisteViewBtn1", &EmailLoginRegisteView::ClickRegisteViewBtn1)
      .Message("ClickExitBtn", &EmailLoginRegisteView::ClickExitBtn)
      .Message("ClickLoginBtn", &EmailLoginRegisteView::ClickLoginBtn)
      .Message("ClickRegisteBtn", &EmailLoginRegisteView::ClickRegisteBtn)
      .Message("ClickGotoChangePasswordBtn", &EmailLoginRegisteView::ClickGotoChangePasswordBtn);
  r.Register<AccountDropdown>("Quillmarsh.Services.Accounts.Sdk.UI.AccountDropdown")
      .Message("RefreshOptions", &AccountDropdown::RefreshOptions)
      .Message("InvokeFirstValue", &AccountDropdown::InvokeFirstValue);
  r.Register<DropDownItemRemove>("Quillmarsh.Services.Accounts.Sdk.UI.DropDownItemRemove")
      .Message("RemoveDropDownItem", &DropDownItemRemove::RemoveDropDownItem);
  r.Register<AccountChangePasswordView>(
       "Quillmarsh.Services.Accounts.Sdk.UI.AccountChangePasswordView")
      .Message("ClickExitBtn", &AccountChangePasswordView::ClickExitBtn)
      .Message("ClickSendSmsBtn", &AccountChangePasswordView::ClickSendSmsBtn)
      .Message("ClickConfirmChangePasswordBtn",
               &AccountChangePasswordView::ClickConfirmChangePasswordBtn)
      .Message("ClickPasswordSeeBtn", &AccountChangePasswordView::ClickPasswordSeeBtn)
      .Message("ClickPasswordNotSeeBtn", &AccountChangePasswordView::ClickPasswordNotSeeBtn);
  r.Register<CommonPhoneVerifyView>("Quillmarsh.Services.Accounts.Sdk.UI.CommonPhoneVerifyView")
      .Message("ClickExitBtn", &CommonPhoneVerifyView::ClickExitBtn)
      .Message("ClickCloseBtn", &CommonPhoneVerifyView::ClickCloseBtn)
      .Message("ClickSendSmsBtn", &CommonPhoneVerifyView::ClickSendSmsBtn)
      .Message("ClickVerifySmsCodeBtn", &CommonPhoneVerifyView::ClickVerifySmsCodeBtn);
  r.Register<PhoneRegisteView>("Quillmarsh.Services.Accounts.Sdk.UI.PhoneRegisteView")
      .Message("ClickReturnBtn", &PhoneRegisteView::ClickReturnBtn)
      .Message("ClickTwoStep1SendSmsBtn", &PhoneRegisteView::ClickTwoStep1SendSmsBtn)
      .Message("ClickTwoStep1ConfirmSmsBtn", &PhoneRegisteView::ClickTwoStep1ConfirmSmsBtn)
      .Message("ClickTwoStep2SetPasswordBtn", &PhoneRegisteView::ClickTwoStep2SetPasswordBtn);
  r.Register<AccountInformationView>("Quillmarsh.Services.Accounts.Sdk.UI.AccountInformationView")
      .Message("ClickExitBtn", &AccountInformationView::ClickExitBtn)
      .Message("ClickLogOutBtn", &AccountInformationView::ClickLogOutBtn);
  r.Register<CloudSaveInfoView>("Quillmarsh.Services.Accounts.Sdk.UI.CloudSaveInfoView")
      .Message("ClickExitBtn", &CloudSaveInfoView::ClickExitBtn)
      .Message("ClickCloudSaveInfoBtn", &CloudSaveInfoView::ClickCloudSaveInfoBtn);
  r.Register<ChangeEmailView>("Quillmarsh.Services.Accounts.Sdk.UI.ChangeEmailView")
      .Message("ClickExitBtn", &ChangeEmailView::ClickExitBtn)
      .Message("ClickSendVerificationCodeBtn", &ChangeEmailView::ClickSendVerificationCodeBtn)
      .Message("ClickChangeEmailBtn", &ChangeEmailView::ClickChangeEmailBtn);
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
