#include "accounts/sdk_events.h"

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts::Sdk {

SdkEvents::Members& SdkEvents::All() {
  return qm::Runtime::Current().Get<Members>();
}

void SdkEvents::Initialized() const {
  All().OnInitialized.Invoke();
}
void SdkEvents::MailClaimTopic() {
  All().OnMailClaimTopic.Invoke();
}
void SdkEvents::OnMialClaim(const ClaimedItems& list) {
  All().OnMailClaim.Invoke(list);
}
void SdkEvents::BindPhone(const std::string& state, const std::string& extra) {
  All().OnBindPhone.Invoke(state, extra);
}
void SdkEvents::BindEmail(const std::string& state, const std::string& extra) {
  All().OnBindEmail.Invoke(state, extra);
}
void SdkEvents::DisAgreePrivacy(const std::string& extra) const {
  All().OnDisAgreePrivacy.Invoke(extra);
}
void SdkEvents::ShowPrivacyPolicy() const {
  All().OnShowPrivacyPolicy.Invoke();
}

std::optional<std::string> SdkEvents::GetLocalDeviceId() const {
  return All().OnGetLocalDeviceId.Invoke().value_or(std::nullopt);
}
std::optional<std::string> SdkEvents::GetLocalDataId() const {
  return All().OnGetLocalDataId.Invoke().value_or(std::nullopt);
}

void SdkEvents::OnLoginResultAction(const AccountResult& r) const {
  All().LoginResultAction.InvokeLogged("CloudSavaLoginResultAction Get Err:{0}", r);
}
void SdkEvents::OnLoginResultForRealName(const AccountResult& r) const {
  All().LoginResultForRealName.InvokeLogged("LoginResultForRealName Get Err:{0}", r);
}
void SdkEvents::OnShouldShowRealNameView(const std::string& extra) const {
  All().ShouldShowRealNameView.InvokeLogged("ShouldShowRealNameView Get Err:{0}", extra);
}
void SdkEvents::OnShouldCloseRealNameView(const std::string& extra) const {
  All().ShouldCloseRealNameView.InvokeLogged("ShouldCloseRealNameView Get Err:{0}", extra);
}
void SdkEvents::OnShouldShowAntiAddictionView(const std::string& extra) const {
  All().ShouldShowAntiAddictionView.InvokeLogged("ShouldShowAntiAddictionView Get Err:{0}", extra);
}
void SdkEvents::OnShouldCloseAntiAddictionView(const std::string& extra) const {
  All().ShouldCloseAntiAddictionView.InvokeLogged("ShouldCloseAntiAddictionView Get Err:{0}",
                                                  extra);
}
void SdkEvents::OnLogoffAction(bool e, const LogOffExtra& extra) const {
  All().LogoffAction.InvokeLogged("LogoffAction Get Err:{0}", e, extra);
}
void SdkEvents::OnLogoutAction(bool e) const {
  All().LogoutAction.InvokeLogged("LogOutAction Get Err:{0}", e);
}
void SdkEvents::OnSignUpResultAction(const AccountResult& r) const {
  All().SignUpResultAction.InvokeLogged("RegisteResultAction Get Err:{0}", r);
}
void SdkEvents::OnAccountChanged(const StateResult& r) const {
  All().OnAccountChange.InvokeLogged("OnChangeAccount Get Err:{0}", r);
}
void SdkEvents::OnRenewResultAction(const AccountResult& r) const {
  All().RenewResultAction.InvokeLogged("RenewResultAction Get Err:{0}", r);
}
void SdkEvents::ClickBindApple() const {
  All().OnClickBindApple.Invoke();
}
void SdkEvents::ClickBindGoogle() const {
  All().OnClickBindGoogle.Invoke();
}
bool SdkEvents::GetLegencyAvailable() const {
  return All().OnGetLegencyAvailable.Invoke().value_or(false);
}

}  // namespace Quillmarsh::Services::Accounts::Sdk
