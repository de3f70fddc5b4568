/*
 * Asks the identity-check service who the signed-in account belongs to, and keeps such identities
 * in a local cache that ages on server time. The lookup stores nothing itself:
 * `SetCacheRealNameInfo` is a separate call, and `GetCachedRealNameInfo` later reads from the same
 * path. A verified status gives an identity, and the other statuses give refusals with a code and
 * a localized text. The channel variant has its own path and throws on each data call.
 */
#include "realname/policies/real_name_info_source_policy_quillmarsh_server.h"

#include <chrono>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "realname/core/idcheck_gateway.h"
#include "realname/core/observable_result.h"
#include "realname/core/real_name_cache_manager.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/real_name_utils.h"
#include "realname/core/server_time_poller.h"
#include "realname/core/signed_in_account.h"
#include "sdk_foundation/util/file_util.h"

namespace Quillmarsh::RealName::RealNameInfoSourcePolicy {

namespace {

using Idcheck::V1::GetIdentityResponse;
using Idcheck::V1::ValidateStatus;
using Model::GetRealNameInfoError;
using Model::RealNameErrorCode;
using Model::RealNameFailure;
using Outcome = Model::GetRealNameInfoResult::Base;

// `raw` is a fixed English text for logs and code, while `text` is the default wording for `term`.
// `As` turns the general failure into the error type of this lookup.
Outcome Refusal(RealNameErrorCode code, const char* raw, const char* term, const char* text) {
  return Outcome::Err(
      RealNameFailure::Make(Model::Code(code), raw, RealNameFailure::Localize(term, text))
          .As<GetRealNameInfoError>());
}

}  // namespace

// Differs from the channel's path, so the two sources do not read each other's entries.
std::string RealNameInfoSourcePolicy_QuillmarshServer::RealNameCachePath() const {
  return ZaraDuz::Util::FileUtil::InternalPersistentPath() + "/RealName/Cache_QuillmarshServer";
}

void RealNameInfoSourcePolicy_QuillmarshServer::SwitchGatewayUrl(
    Client::RealNameClientBase& realNameClient, const std::optional<std::string>& url) {
  Utils::IdcheckGateway::Switch(*realNameClient.Client, Utils::IdcheckRegion::China, url);
}

qm::Observable<Outcome> RealNameInfoSourcePolicy_QuillmarshServer::GetRealNameInfo(
    Client::RealNameClientBase& realnameClient) {
  // The copied shared pointer keeps the service client alive until the call ends, even if
  // `realnameClient` is gone by then.
  auto client = realnameClient.Client;
  // Read before the call starts, so the identity is tied to the account that asked, even if
  // another one signs in before the reply.
  const std::string uid = Utils::SignedInAccount::Uid();
  return Utils::ObserveCall<Outcome, GetRealNameInfoError, GetIdentityResponse>(
      [client] { return client->GetIdentityAsync(); }, std::chrono::seconds(10),
      [uid](const GetIdentityResponse& reply) -> Outcome {
        // Has to precede the dereference below, which is undefined on an empty optional.
        if (!reply.User) throw std::runtime_error("the identity reply has no user");
        const auto& user = *reply.User;
        switch (user.Status) {
          case ValidateStatus::PASS:
          // Both statuses count as verified and give the same result. The identity number is not
          // filled in, and neither is `DataFrom`, which the cache sets itself.
          case ValidateStatus::PERMISSIVE: {
            Model::RealNameInfo info;
            info.Uid = uid;
            info.Name = user.Name;
            info.Gender = user.Gender;
            info.BirthDateUnixTime = user.Birthday;
            return Outcome::Ok(std::move(info));
          }
          case ValidateStatus::PENDING:
            return Refusal(RealNameErrorCode::Pending, "Pending", "realname/pending",
                           "实名信息正在校验中");
          case ValidateStatus::REJECT:
            return Refusal(RealNameErrorCode::Reject, "Reject", "realname/reject",
                           "获取实名信息失败，实名信息校验未通过");
          // Also catches a status value that this build does not know, so a new one is refused,
          // not accepted.
          default:
            return Refusal(RealNameErrorCode::UnkonwnError, "UnkonwnError",
                           "realname/unknown_error", "获取实名信息失败，未知错误");
        }
      },
      Model::FailureTerms::GetRealNameInfo());
}

void RealNameInfoSourcePolicy_QuillmarshServer::SetCacheRealNameInfo(
    const Model::RealNameInfo& realNameInfo) {
  Utils::RealNameCacheDataItem item;
  item.Version = std::string(Utils::RealNameCacheManager::Version);
  item.Tag = Tag();
  // Fixed to this source, whatever `DataFrom` the given identity carries.
  item.DataFrom = Model::DataFrom::QuillmarshServer;
  item.Name = realNameInfo.Name;
  item.Uid = realNameInfo.Uid;
  item.BirthDay = realNameInfo.BirthDateUnixTime;
  // Stamped with the clock that the expiry test reads, so the age does not depend on the device's
  // own time.
  item.LastUpdateTime = Utils::ServerTimePoller::Instance().GetCurrentTime().ToUnixSeconds();
  Utils::RealNameCacheManager::Instance().SaveRealNameCacheData(item, RealNameCachePath());
}

// Returns the entry of `uid`, or nothing if there is none or it has expired. With `useExpired` the
// entry is returned however old it is.
std::optional<Model::RealNameInfo> RealNameInfoSourcePolicy_QuillmarshServer::GetCachedRealNameInfo(
    const std::string& uid, bool useExpired) {
  const auto item =
      Utils::RealNameCacheManager::Instance().LoadRealNameCacheDataByUid(uid, RealNameCachePath());
  if (!item) {
    qm::Log::Info("[MT] RealName cache of the user not found");
    return std::nullopt;
  }
  const auto now = Utils::ServerTimePoller::Instance().GetCurrentTime();
  const auto written = qm::DateTimeOffset::TryFromUnixSeconds(item->LastUpdateTime);
  const bool expired =
      !written ||
      Utils::RealNameUtils::IsExpired(
          now, *written, Config::RealNameConfigManager::Instance().GetRealNameCacheDays());
  qm::Log::Info("[MT] RealName cache LastUpdateTime:" + std::to_string(item->LastUpdateTime) +
                ", isExpired:" + (expired ? "True" : "False"));
  // An expired entry is passed over but not deleted, so a later call with `useExpired` can still
  // get it.
  if (expired && !useExpired) {
    qm::Log::Info("[MT] RealName cache expired");
    return std::nullopt;
  }
  Model::RealNameInfo info;
  // Missing texts become empty strings, so callers cannot tell an absent name from an empty one.
  info.Name = item->Name.value_or("");
  info.Uid = item->Uid.value_or("");
  info.BirthDateUnixTime = item->BirthDay;
  info.DataFrom = item->DataFrom;
  return info;
}

std::string RealNameInfoSourcePolicy_Channel::RealNameCachePath() const {
  return ZaraDuz::Util::FileUtil::InternalPersistentPath() + "/RealName/Cache_Channel";
}

qm::Observable<Outcome> RealNameInfoSourcePolicy_Channel::GetRealNameInfo(
    Client::RealNameClientBase&) {
  // Thrown at the call itself, not delivered through the observable, so an error handler on the
  // stream would not see it.
  throw qm::NotImplementedError("RealNameInfoSourcePolicy_Channel.GetRealNameInfo");
}

void RealNameInfoSourcePolicy_Channel::SetCacheRealNameInfo(const Model::RealNameInfo&) {
  throw qm::NotImplementedError("RealNameInfoSourcePolicy_Channel.SetCacheRealNameInfo");
}

std::optional<Model::RealNameInfo> RealNameInfoSourcePolicy_Channel::GetCachedRealNameInfo(
    const std::string&, bool) {
  throw qm::NotImplementedError("RealNameInfoSourcePolicy_Channel.GetCachedRealNameInfo");
}

}  // namespace Quillmarsh::RealName::RealNameInfoSourcePolicy
