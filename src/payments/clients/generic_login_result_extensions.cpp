#include "payments/clients/generic_login_result_extensions.h"

#include "payments/clients/payment_accounts_link.h"

namespace Quillmarsh::Payment::V1 {

using Services::Accounts::Features::PaymentAccountsLink;
using Services::Accounts::Features::PurchaseErrorKind;

std::pair<bool, std::string> GenericLoginResultExtensions::ShowUINotification(
    const PurchaseOutcome& result, const std::string&) {
  if (!result.IsOk() && result.Error().Error == PurchaseErrorKind::OrderAlreadyClaimed) {
    auto& link = PaymentAccountsLink::Current();
    const std::string text =
        link.LegacyErrorText ? link.LegacyErrorText(PaymentAccountsLink::LegacyErrCode::Owned, "")
                             : std::string();
    if (link.ShowMsgOnTransformParent) link.ShowMsgOnTransformParent(text, 4.0f);
  }
  return {false, ""};
}

}  // namespace Quillmarsh::Payment::V1
