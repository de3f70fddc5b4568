/*
 * Connects payments to accounts through the hooks of the current `PaymentAccountsLink`. Queries
 * and overlay requests go from payments to the accounts, through lambdas that capture nothing and
 * look up their target when called. Login results go the other way, from the accounts' event to
 * the link's own.
 */
#include "app/payment_accounts_wiring.h"

#include <optional>

#include "accounts/account_state_manager.h"
#include "accounts/account_ui_parents.h"
#include "accounts/common_ui_util.h"
#include "accounts/localization.h"
#include "accounts/sdk_events.h"
#include "payments/clients/payment_accounts_link.h"

namespace qm::app {

namespace Accounts = Quillmarsh::Services::Accounts;
using Accounts::Features::PaymentAccountsLink;
using Accounts::Sdk::AccountStateManager;
using Accounts::Utils::AccountUiParents;
using Accounts::Utils::CommonUiUtil;

void InstallPaymentAccountsLink() {
  auto& link = PaymentAccountsLink::Current();
  link.SignedInUserId = []() -> std::optional<std::int64_t> {
    const auto manager = AccountStateManager::Instance();
    // The order matters: the manager is tested before it is used, and the user before its `Id` is
    // read. A logged-in state without a user gives no id instead of 0.
    if (!manager || !manager->HasLoggedIn() || !manager->State->User) return std::nullopt;
    return manager->State->User->Id;
  };
  link.Session = []() -> std::optional<OwnerTicket> {
    const auto manager = AccountStateManager::Instance();
    if (!manager) return std::nullopt;
    return manager->CurrentSession();
  };
  link.Cache = []() -> std::shared_ptr<Quillmarsh::Services::Core::Libs::SdkCache> {
    const auto manager = AccountStateManager::Instance();
    // Null when there is no manager or its `Core` is not set, so a caller tests the pointer.
    return manager && manager->Core ? manager->Core->Cache() : nullptr;
  };
  // Failures are passed on too: a null result or one that is not OK raises false.
  Accounts::Sdk::SdkEvents::All().LoginResultAction.Add([](const Accounts::Sdk::AccountResult& r) {
    PaymentAccountsLink::Current().LoginResult.Raise(r && r->IsOk());
  });

  link.HasCloudSaveParent = [] {
    return AccountUiParents::Current().ShowLoadingCloudSaveParent.has_value();
  };
  link.ShowLoadingWindow = [](float seconds, const std::string& extra) {
    CommonUiUtil::ShowLoadingWindow(AccountUiParents::Current().ShowLoadingCloudSaveParent, seconds,
                                    extra);
  };
  link.HideLoadingWindow = [] {
    CommonUiUtil::HideLoadingWindow(AccountUiParents::Current().ShowLoadingCloudSaveParent);
  };
  link.ShowMsg = [](const std::string& text, float seconds) {
    CommonUiUtil::ShowMsg(AccountUiParents::Current().ShowLoadingCloudSaveParent, text, seconds);
  };
  // Uses a different parent from the hooks above, so `HasCloudSaveParent` says nothing about this
  // one.
  link.ShowMsgOnTransformParent = [](const std::string& text, float seconds) {
    CommonUiUtil::ShowMsg(AccountUiParents::Current().ShowLoadingTransformParent, text, seconds);
  };
  link.LegacyErrorText = [](PaymentAccountsLink::LegacyErrCode code,
                            const std::string& defaultText) {
    // The cast keeps the number, so both enums must give the same number to the same error.
    return Accounts::Localize::Localization::Instance().GetErrorCodeLocalization(
        static_cast<Accounts::Sdk::LegacyErrCode>(code), defaultText);
  };
}

}  // namespace qm::app
