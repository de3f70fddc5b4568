/*
 * Fetches the link from the current runtime, so each runtime keeps its own slot.
 */
#include "payments/clients/payment_accounts_link.h"

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts::Features {

PaymentAccountsLink& PaymentAccountsLink::Current() {
  return qm::Runtime::Current().Get<PaymentAccountsLink>();
}

}  // namespace Quillmarsh::Services::Accounts::Features
