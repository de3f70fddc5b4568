#pragma once

// The purchase result's toast rule: an order creation that the service refused because the order
// was already claimed shows the player the "Owned" text for 4 s. Main thread (it shows UI).

#include <string>
#include <utility>

#include "payments/clients/pay_records.h"
#include "payments/clients/payment_error_kinds.h"
#include "service_core/core/failure.h"
#include "service_core/core/result.h"

namespace Quillmarsh::Payment::V1 {

struct GenericLoginResultExtensions {
  using PurchaseOutcome = Services::Core::Result<
      Order, Services::Core::Failure<Services::Accounts::Features::PurchaseErrorKind>>;

  // Always (false, ""); `payment` is not used.
  static std::pair<bool, std::string> ShowUINotification(const PurchaseOutcome& result,
                                                         const std::string& payment);
};

}  // namespace Quillmarsh::Payment::V1
