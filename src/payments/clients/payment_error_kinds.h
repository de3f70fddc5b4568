#pragma once

// The error kinds of the payment feature's results, in a header of their own so that the
// payment client's toast rule and the feature share them. Values are part of what the game
// module sees.

#include <cstdint>

#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Accounts::Features {

enum class ListSkuErrorKind : std::int32_t {
  UnknownError = 0,
  PaymentModuleNotReady = 1,
  ListSkutThrottled = 2,
};
QM_ENUM_NAMES(ListSkuErrorKind, UnknownError, PaymentModuleNotReady, ListSkutThrottled)

// `OrderNotFound`, `InternalError` and `Timeout` are never produced; they stay for the game
// module's switch statements.
enum class PurchaseErrorKind : std::int32_t {
  UnKnowError = 0,
  OrderAlreadyClaimed = 1,
  SkuNotFound = 2,
  InvalidArguments = 3,
  OrderNotFound = 4,
  OrderHasBeenExpired = 5,
  Cancelled = 6,
  NativePayFailure = 7,
  PaymentModuleNotReady = 8,
  InternalError = 9,
  Timeout = 10,
  AntiaddictionLimit = 11,
};
QM_ENUM_NAMES(PurchaseErrorKind, UnKnowError, OrderAlreadyClaimed, SkuNotFound, InvalidArguments,
              OrderNotFound, OrderHasBeenExpired, Cancelled, NativePayFailure,
              PaymentModuleNotReady, InternalError, Timeout, AntiaddictionLimit)

enum class ClaimOrderErrorKind : std::int32_t {
  UnknownError = 0,
  OrderAlreadyClaimed = 1,
  SkuNotFound = 2,
  InvalidArguments = 3,
  OrderNotFound = 4,
  OrderNotClaimable = 5,
  OrderClosed = 6,
};
QM_ENUM_NAMES(ClaimOrderErrorKind, UnknownError, OrderAlreadyClaimed, SkuNotFound, InvalidArguments,
              OrderNotFound, OrderNotClaimable, OrderClosed)

enum class QueryOrderRetryConditionKind : std::int32_t { OrderNotClaimable = 0 };
QM_ENUM_NAMES(QueryOrderRetryConditionKind, OrderNotClaimable)

enum class QueryOrderErrorKind : std::int32_t { UnknownError = 0, OrderNotFound = 1 };
QM_ENUM_NAMES(QueryOrderErrorKind, UnknownError, OrderNotFound)

enum class ListOrderErrorKind : std::int32_t { UnknownError = 0 };
QM_ENUM_NAMES(ListOrderErrorKind, UnknownError)

}  // namespace Quillmarsh::Services::Accounts::Features
