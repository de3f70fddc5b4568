#pragma once

// The China identity source: the identity-check service's lookup of the signed-in account, and a
// cache of the answer for `cacheTtl` days on the server clock. The cache keeps the name, the user
// id and the birth time, never the identity number or the gender. Main thread; the lookup's
// result arrives on a pool thread and the real-name client moves it.

#include "realname/core/policy_interfaces.h"

namespace Quillmarsh::RealName::RealNameInfoSourcePolicy {

class RealNameInfoSourcePolicy_QuillmarshServer : public RealNameInfoSourcePolicy {
 public:
  std::string PolicyName() const override { return "RealNameInfoSourcePolicy_QuillmarshServer"; }
  std::string Tag() const override { return "QuillmarshServer"; }
  std::string RealNameCachePath() const override;
  void SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                        const std::optional<std::string>& url) override;
  qm::Observable<Model::GetRealNameInfoResult::Base> GetRealNameInfo(
      Client::RealNameClientBase& realnameClient) override;
  void SetCacheRealNameInfo(const Model::RealNameInfo& realNameInfo) override;
  std::optional<Model::RealNameInfo> GetCachedRealNameInfo(const std::string& uid,
                                                           bool useExpired) override;
};

// Channels whose own login verifies identities: a tag and a path, no data operations.
class RealNameInfoSourcePolicy_Channel : public RealNameInfoSourcePolicy {
 public:
  std::string PolicyName() const override { return "RealNameInfoSourcePolicy_Channel"; }
  std::string Tag() const override { return "Channel"; }
  std::string RealNameCachePath() const override;
  void SwitchGatewayUrl(Client::RealNameClientBase&, const std::optional<std::string>&) override {}
  qm::Observable<Model::GetRealNameInfoResult::Base> GetRealNameInfo(
      Client::RealNameClientBase& realnameClient) override;
  void SetCacheRealNameInfo(const Model::RealNameInfo& realNameInfo) override;
  std::optional<Model::RealNameInfo> GetCachedRealNameInfo(const std::string& uid,
                                                           bool useExpired) override;
};

}  // namespace Quillmarsh::RealName::RealNameInfoSourcePolicy
