/*
 * Gives each login outcome a fixed number and a printable name.
 */
#pragma once

// The error kind of every login, renew and profile result of the accounts facade.

#include <cstdint>

#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Accounts {

enum class LoginErrorCode : std::int32_t {
  // Zero is a failure here, so a value-initialized LoginErrorCode reads as UserNotExists and not
  // as Ok.
  UserNotExists = 0,
  Ok = 200,
  InvalidArgument = 10000,
  Unauthenticated = 10001,
  FunctionNotFound = 10002,
  UnExpectError = 10003,
  PlayerHasBeenBanned = 10004,
  NetworkUnavailable = 10005,
  Timeout = 10006,
  // In GatewayErrorCode 10007 is AlreadyExists, so a plain cast between the two enums changes the
  // meaning of this value, although 10000 to 10006 agree.
  ServiceUnavailable = 10007,
  NativeClientError = 10008,
  LoginAttemptThrottled = 10009,
  PlayerBetaAccessNotAvailable = 10010,
  PlayerBetaAccessExpired = 10011,
  PlayerBetaAccessNotStarted = 10012,
  CloseServices = 10013,
  Cancelled = 100014,
  InternalError = 100015,
  DistroLoginNotAllowed = 10016,
  DistroNewPlayerNotAllowed = 10017,
  AccountDeactivating = 10018,
};
// An enumerator added above must be listed here as well; a code without a name is printed as its
// number.
QM_ENUM_NAMES(LoginErrorCode, UserNotExists, Ok, InvalidArgument, Unauthenticated, FunctionNotFound,
              UnExpectError, PlayerHasBeenBanned, NetworkUnavailable, Timeout, ServiceUnavailable,
              NativeClientError, LoginAttemptThrottled, PlayerBetaAccessNotAvailable,
              PlayerBetaAccessExpired, PlayerBetaAccessNotStarted, CloseServices, Cancelled,
              InternalError, DistroLoginNotAllowed, DistroNewPlayerNotAllowed, AccountDeactivating)

}  // namespace Quillmarsh::Services::Accounts
