// The policies of each configuration value. The configuration manager declares these; they live
// here, beside the policies they make.

#include "platform/base/errors.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/policies/anti_addiction_policy_china_main_land.h"
#include "realname/policies/anti_addiction_policy_no_limit.h"
#include "realname/policies/anti_addiction_policy_vietnam.h"
#include "realname/policies/real_name_info_source_policy_quillmarsh_server.h"
#include "realname/policies/real_name_verification_policy_quillmarsh_server.h"
#include "realname/policies/real_name_vietnam_policies.h"

namespace Quillmarsh::RealName::Config {

using ZaraDuz::Config::AntiAddictionCheckPolicy;
using ZaraDuz::Config::RealNameCheckPolicy;
using ZaraDuz::Config::RealNameSourcePolicy;

// Picks the identity source from the configuration row of the login type. Each call makes a new
// object, so nothing stored in a policy object carries over to the next call.
std::shared_ptr<RealNameInfoSourcePolicy::RealNameInfoSourcePolicy>
RealNameConfigManager::GetRealNameInfoSourcePolicy(UniversalSdkType loginType) const {
  const auto row = FindRealNameRelation(loginType, true);
  switch (row.RealNameSourcePolicy) {
    // The channel policy throws from its lookup and cache methods, so callers must not ask it for
    // data.
    case RealNameSourcePolicy::ThirdPartyChannel:
      return std::make_shared<RealNameInfoSourcePolicy::RealNameInfoSourcePolicy_Channel>();
    case RealNameSourcePolicy::QuillmarshServer:
      return std::make_shared<
          RealNameInfoSourcePolicy::RealNameInfoSourcePolicy_QuillmarshServer>();
    case RealNameSourcePolicy::QuillmarshServerVietnam:
      return std::make_shared<RealNameInfoSourcePolicy::RealNameInfoSourcePolicy_Vietnam>();
  }
  // Reached when the row holds a value outside the cases. `ThrowNotFound` must not return, as
  // there is no policy to give back here.
  ThrowNotFound(kSourceNotFound, loginType);
}

std::shared_ptr<RealNameVerificationPolicy::RealNameVerificationPolicy>
RealNameConfigManager::GetRealNameVerifyPolicy(UniversalSdkType loginType) const {
  const auto row = FindRealNameRelation(loginType, false);
  switch (row.realNameCheckPolicy) {
    // Every operation of this policy that runs a check or shows a form throws
    // `NotImplementedError`.
    case RealNameCheckPolicy::LocalClient:
      return std::make_shared<RealNameVerificationPolicy::RealNameVerificationPolicy_LocalClient>();
    case RealNameCheckPolicy::QuillmarshServerChina:
      return std::make_shared<
          RealNameVerificationPolicy::RealNameVerificationPolicy_QuillmarshServer>();
    // Both Vietnam values give the same policy, which is not told which of them was configured.
    case RealNameCheckPolicy::LocalClientVietnam:
    case RealNameCheckPolicy::QuillmarshServerVietnam:
      return std::make_shared<RealNameVerificationPolicy::RealNameVerificationPolicy_Vietnam>();
  }
  throw std::out_of_range("realNameVerifyPolicy");
}

// Goes from login type to row to policy value; the last step is a method of its own, so a policy
// can also be made from a value without a login type.
std::shared_ptr<AntiAddictionPolicy::AntiAddictionPolicy>
RealNameConfigManager::GetAntiAddictionPolicy(UniversalSdkType loginType) const {
  return MakeAntiAddictionPolicy(FindAntiAddictionRelation(loginType).antiAddictionCheckPolicy);
}

std::shared_ptr<AntiAddictionPolicy::AntiAddictionPolicy>
RealNameConfigManager::MakeAntiAddictionPolicy(AntiAddictionCheckPolicy policy) const {
  switch (policy) {
    case AntiAddictionCheckPolicy::ThirdPartyChannel:
      return std::make_shared<AntiAddictionPolicy::AntiAddictionPolicy_Channel>();
    case AntiAddictionCheckPolicy::QuillmarshChinaMainland:
      return std::make_shared<AntiAddictionPolicy::AntiAddictionPolicy_ChinaMainLand>();
    case AntiAddictionCheckPolicy::QuillmarshVietnam:
      return std::make_shared<AntiAddictionPolicy::AntiAddictionPolicy_Vietnam>();
  }
  // An enum can hold a number outside its named values, so the switch alone does not guarantee a
  // return.
  throw std::out_of_range("antiAddictionPolicy");
}

// No case of `MakeAntiAddictionPolicy` leads to this policy, so configuration rows cannot select
// it; callers ask for it here directly.
std::shared_ptr<AntiAddictionPolicy::AntiAddictionPolicy>
RealNameConfigManager::MakeNoLimitAntiAddictionPolicy() const {
  return std::make_shared<AntiAddictionPolicy::AntiAddictionPolicy_NoLimit>();
}

}  // namespace Quillmarsh::RealName::Config
