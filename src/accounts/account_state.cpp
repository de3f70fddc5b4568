/*
 * Builds the account module's user and session values from login replies. The overloads that take
 * a profile and a player assemble a reply and pass it to the reply overload, so the mapping to
 * `User` stands in one place. A login takes its session through the token check first and the
 * plain conversion after it. The functions keep no state of their own.
 */
#include "accounts/account_state.h"

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "service_core/core/api_exception.h"

namespace Quillmarsh::Services::Accounts::Sdk {

User User::From(const Records::LoginReply& reply) {
  if (!reply.User) throw qm::MissingObjectError("the login reply carries no user");
  const auto& profile = *reply.User;
  User user;
  user.Id = profile.Id;
  // A time that cannot be converted becomes 1970-01-01 instead of failing the login; 86400, for
  // example, gives 2 January 1970.
  user.CreatedAt = qm::DateTimeOffset::TryFromUnixSeconds(profile.CreatedAt)
                       .value_or(qm::DateTimeOffset::UnixEpoch());
  user.AccountName = profile.AccountName;
  user.Email = profile.Email;
  user.Phone = profile.Phone;
  user.IsEmailValidated = profile.IsEmailValidated;
  user.GooglePlay = profile.GooglePlay;
  user.Apple = profile.Apple;
  user.AppleGameCenter = profile.AppleGameCenter;
  user.IsNewUser = reply.IsNewUser;
  user.NativeUserInfo = reply.NativeUser;
  user.LegacyGateway = reply.LegacyGateway;
  if (reply.Player) {
    user.PlayerId = reply.Player->Id;
    user.BetaAccess = reply.Player->BetaAccess;
  }
  return user;
}

User User::From(const Records::UserProfile& profile, const Records::Player& player) {
  qm::Log::Info(
      "[nativeUserInfo] call StateManager.Login from login reply, nativeUserInfo is null");
  return From(profile, player, Records::LegacyGateway{});
}

User User::From(const Records::UserProfile& profile, const Records::Player& player,
                const Records::LegacyGateway& legacyGateway) {
  qm::Log::Info(
      "[nativeUserInfo] call StateManager.Login from login reply, nativeUserInfo is null");
  // `NativeUser` is not set on this reply, so the user made from it has no native info.
  Records::LoginReply reply;
  reply.User = profile;
  reply.Player = player;
  reply.LegacyGateway = legacyGateway;
  return From(reply);
}

Session Session::From(const Records::SessionInfoLite& sessionInfo) {
  Session session;
  session.Token = sessionInfo.Token.value_or("");
  // An expiry that cannot be converted leaves `Expire` at its default, and the token is still
  // kept.
  if (auto expire = qm::DateTimeOffset::TryFromUnixSeconds(sessionInfo.Expire)) {
    session.Expire = expire->UtcDateTime();
  }
  return session;
}

Session Session::FromLogin(const Records::LoginReply& reply) {
  // The session is tested before its token is read, and a missing token counts as an empty one.
  if (!reply.Session || reply.Session->Token.value_or("").empty()) {
    throw Core::Errors::ApiException<Core::Errors::ErrorResponse>(
        "The login reply carries no session token.", 200, std::nullopt, std::nullopt);
  }
  return From(*reply.Session);
}

}  // namespace Quillmarsh::Services::Accounts::Sdk
