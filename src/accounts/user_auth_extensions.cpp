#include "accounts/user_auth_extensions.h"

#include "accounts/localization.h"
#include "platform/async/observable_errors.h"
#include "platform/async/observable_sources.h"
#include "platform/async/observable_transforms.h"
#include "platform/base/console.h"
#include "platform/http/http_errors.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/base_account_agent.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Localize::Localization;
using Sdk::LegacyErrCode;

std::string Term(const std::string& key, const std::string& fallback) {
  return Localization::Instance().GetNetLocalization(key, fallback);
}

std::string Legacy(LegacyErrCode code) {
  return Localization::Instance().GetErrorCodeLocalization(code, "");
}

std::string WhatOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

std::optional<std::string> Detail(const Details& details, const std::string& key) {
  if (!details) return std::nullopt;
  const auto found = details->find(key);
  if (found == details->end()) return std::nullopt;
  return found->second;
}

std::shared_ptr<Sdk::AccountStateManager> Manager() {
  auto manager = Sdk::AccountStateManager::Instance();
  if (!manager) throw qm::MissingObjectError("the accounts facade is not bootstrapped");
  return manager;
}

}  // namespace

StateResult OkState(std::shared_ptr<Sdk::SdkState> state) {
  return OkItem<std::shared_ptr<Sdk::SdkState>, LoginFailure>(std::move(state));
}

StateResult ErrState(LoginErrorCode kind, std::optional<std::string> description,
                     std::exception_ptr error, Details details) {
  LoginFailure failure;
  failure.Error = kind;
  failure.Description = std::move(description);
  failure.Details = std::move(details);
  failure.Exception = std::move(error);
  return ErrItem<std::shared_ptr<Sdk::SdkState>, LoginFailure>(std::move(failure));
}

std::string LoginErrorCodeExtension::Localize(LoginErrorCode code) {
  switch (code) {
    case LoginErrorCode::UserNotExists:
      return Term("cloudsave/not_fount_account", "该账号未注册，请注册后重新登录");
    case LoginErrorCode::InvalidArgument:
    case LoginErrorCode::Unauthenticated:
      return Term("cloudsave/password_err", "账号或密码错误");
    case LoginErrorCode::PlayerHasBeenBanned:
      return Legacy(LegacyErrCode::Account_forbidden);
    case LoginErrorCode::NetworkUnavailable:
      return Legacy(LegacyErrCode::ConnectError);
    case LoginErrorCode::LoginAttemptThrottled:
      return Legacy(LegacyErrCode::Operate_too_often);
    case LoginErrorCode::PlayerBetaAccessNotAvailable:
      return "该账号无测试资格";
    case LoginErrorCode::PlayerBetaAccessExpired:
      return "测试已结束";
    case LoginErrorCode::PlayerBetaAccessNotStarted:
      return "游戏暂未开启";
    case LoginErrorCode::CloseServices:
      return "服务已停止";
    case LoginErrorCode::InternalError:
      return Legacy(LegacyErrCode::Net_err_try_again);
    default:
      return Legacy(LegacyErrCode::Unknow_error);
  }
}

LoginErrorCode UserAuthExtensions::MapServerCode(std::int32_t code) {
  switch (code) {
    case 0:
    case 2:
      return LoginErrorCode::UserNotExists;
    case 1:
      return LoginErrorCode::InvalidArgument;
    case 3:
      return LoginErrorCode::UnExpectError;
    case 4:
      return LoginErrorCode::ServiceUnavailable;
    case 5:
      return LoginErrorCode::CloseServices;
    case 30:
    case 32:
      return LoginErrorCode::NetworkUnavailable;
    case 31:
      return LoginErrorCode::Timeout;
    case 10000:
    case 10001:
    case 10004:
    case 10010:
    case 10011:
    case 10012:
    case 10013:
    case 10016:
    case 10017:
    case 10018:
      return static_cast<LoginErrorCode>(code);
    case 100:
    case 100015:
      return LoginErrorCode::InternalError;
    default:
      return LoginErrorCode::UnExpectError;
  }
}

LoginFailure UserAuthExtensions::ToLoginFailure(const ApiError& exception) {
  const auto& body = exception.Result();
  LoginFailure failure;
  failure.Error = MapServerCode(body.Error);
  failure.Description = LoginErrorCodeExtension::Localize(failure.Error);
  if (auto localized = Detail(body.Errordetails, "localizedDetail")) {
    failure.Description = std::move(localized);
  }
  failure.Details = body.Errordetails;
  failure.Exception = std::make_exception_ptr(exception);
  return failure;
}

void UserAuthExtensions::HandleBanInfo(Sdk::User& user, const Details& details, bool signedIn) {
  Sdk::MarkBanned(user, details, signedIn);
}

qm::Observable<StateResult> UserAuthExtensions::AccountTypeCheck(UniversalSdkType accountType) {
  auto manager = Manager();
  if (manager->AcceptLoginType(accountType) || manager->OnlyLoginByOAuth()) {
    return qm::Observables::Return(OkState(nullptr));
  }
  return qm::Observables::Return(
      ErrState(LoginErrorCode::InvalidArgument,
               Term("cloudsave/config_not_support_loginType", "暂时不支持此账号类型进行登录")));
}

qm::Observable<StateResult> UserAuthExtensions::InternetReachabilityCheck(
    const std::shared_ptr<Sdk::SdkState>&) {
  if (Services::Clients::IsNetworkReachable()) return qm::Observables::Return(OkState(nullptr));
  return qm::Observables::Return(
      ErrState(LoginErrorCode::NetworkUnavailable, Legacy(LegacyErrCode::ConnectError)));
}

qm::Observable<StateResult> UserAuthExtensions::LoginByCredential(
    std::shared_ptr<UserAuthService::UserAuthClient> client, UniversalSdkType type,
    std::string credential) {
  UserAuthService::LoginArgs args;
  args.LoginType = type;
  args.Credential = std::move(credential);
  auto replies = qm::Observables::FromTask(client->LoginAsync(std::move(args)));
  return SetupAgentHubUserInfoAndCatchApiException(type, replies.ObserveOnMainThread());
}

qm::Observable<StateResult> UserAuthExtensions::LoginByPassword(
    std::shared_ptr<UserAuthService::UserAuthClient> client, UniversalSdkType type,
    std::string account, std::string password) {
  return qm::Observables::Defer([client, type, account, password] {
    auto checks =
        ObservableResultExtension::AndThen(AccountTypeCheck(type).ObserveOnMainThread(),
                                           [](const std::shared_ptr<Sdk::SdkState>& state) {
                                             return InternetReachabilityCheck(state);
                                           });
    return ObservableResultExtension::AndThen(
        checks, [client, type, account, password](const std::shared_ptr<Sdk::SdkState>&) {
          UserAuthService::LoginArgs args;
          args.LoginType = type;
          args.Account = account;
          args.Password = password;
          auto replies = qm::Observables::FromTask(client->LoginAsync(std::move(args)));
          return SetupAgentHubUserInfoAndCatchApiException(type, replies.ObserveOnMainThread());
        });
  });
}

qm::Observable<StateResult> UserAuthExtensions::SetupAgentHubUserInfoAndCatchApiException(
    UniversalSdkType type, qm::Observable<UserAuthService::LoginReply> replies) {
  const auto name = qm::EnumName(type);
  // The reply signs in only if no login or logout has come between: it acts for the session (or
  // the signed-out time) in which it was sent.
  const auto session = Sdk::AccountStateManager::CurrentSessionOfInstance();
  return qm::OwnedBy(session, "a login reply", std::move(replies))
      .Select([type, name](const UserAuthService::LoginReply& reply) {
        qm::Log::Info("login success, type: " + name);
        auto manager = Manager();
        manager->Login(type, reply);
        auto& hub = ZaraDuz::Agent::AgentHub::Instance();
        const bool byNative = reply.NativeUser && reply.NativeUser->Id &&
                              !reply.NativeUser->Id->empty() && type != UniversalSdkType::Guest;
        std::string extra;
        if (byNative) {
          hub.userInfo.SetUserId(*reply.NativeUser->Id);
          hub.userInfo.SetUserName(reply.NativeUser->Name.value_or(""));
          extra = reply.NativeUser->Extra.value_or("");
        } else {
          hub.userInfo.SetUserId(std::to_string(reply.User ? reply.User->Id : 0));
          hub.userInfo.SetUserName("");
        }
        if (auto* agent = hub.Account()) agent->callLoginConfirmSuccess(extra);
        return OkState(manager->State);
      })
      .template Catch<std::exception>([name](const std::exception& e) {
        const auto error = std::current_exception();
        if (dynamic_cast<const qm::OwnerEndedError*>(&e)) {
          return qm::Observables::Throw<StateResult>(error);
        }
        if (const auto* api = dynamic_cast<const ApiError*>(&e)) {
          auto failure = ToLoginFailure(*api);
          if (failure.Error == LoginErrorCode::PlayerHasBeenBanned) {
            if (auto manager = Sdk::AccountStateManager::Instance()) {
              HandleBanInfo(*manager->State->User, failure.Details, manager->HasLoggedIn());
            }
          }
          qm::Log::Error("login failed, type: " + name + ", e: " + api->what() +
                         ", message: " + api->what() + ", error: " + qm::EnumName(failure.Error) +
                         ", description: " + failure.Description.value_or(""));
          return qm::Observables::Return(
              ErrItem<std::shared_ptr<Sdk::SdkState>, LoginFailure>(std::move(failure)));
        }
        if (dynamic_cast<const qm::http::HttpRequestError*>(&e)) {
          return qm::Observables::Return(ErrState(
              LoginErrorCode::NetworkUnavailable,
              LoginErrorCodeExtension::Localize(LoginErrorCode::NetworkUnavailable), error));
        }
        qm::Log::Error("login failed and got unknown exception, type: " + name +
                       ", e: " + e.what() + ", message: " + e.what());
        qm::Log::Exception(error);
        return qm::Observables::Return(
            ErrState(LoginErrorCode::UnExpectError,
                     LoginErrorCodeExtension::Localize(LoginErrorCode::InternalError), error));
      });
}

void UserAuthExtensions::RevokeLatestSessionOrDefault(
    std::shared_ptr<UserAuthService::UserProfileClient> client) {
  auto task = client->LogoutAsync();
  task.OnCompleted([task] {
    if (task.IsSucceeded()) return;
    qm::Log::Warning("RevokeLatestSessionOrDefault failed: " + WhatOf(task.Exception()));
  });
}

}  // namespace Quillmarsh::Services::Accounts
