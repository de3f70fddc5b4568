#pragma once

// The Vietnam identity: the source fetches the account's identity from the identity-check
// service and caches it (an entry without a number counts as absent); the verification opens the
// Vietnam form, tests every field on the device (texts in Vietnamese), and submits name, address,
// e-mail, phone, number and birth date. A failure is a toast and the form stays; only a verified
// identity or a skip is emitted. Main thread.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/json/fields.h"
#include "realname/core/policy_interfaces.h"

namespace Quillmarsh::RealName::RealNameInfoSourcePolicy {

class RealNameInfoSourcePolicy_Vietnam : public RealNameInfoSourcePolicy {
 public:
  std::string PolicyName() const override { return "RealNameInfoSourcePolicy_Vietnam"; }
  std::string Tag() const override { return "Vietnam"; }
  std::string RealNameCachePath() const override;
  void SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                        const std::optional<std::string>& url) override;
  qm::Observable<Model::GetRealNameInfoResult::Base> GetRealNameInfo(
      Client::RealNameClientBase& realnameClient) override;
  void SetCacheRealNameInfo(const Model::RealNameInfo& realNameInfo) override;
  std::optional<Model::RealNameInfo> GetCachedRealNameInfo(const std::string& uid,
                                                           bool useExpired) override;
};

}  // namespace Quillmarsh::RealName::RealNameInfoSourcePolicy

namespace Quillmarsh::RealName::RealNameVerificationPolicy {

class RealNameVerificationPolicy_Vietnam : public RealNameVerificationPolicy {
 public:
  std::string PolicyName() const override { return "RealNameVerificationPolicy_Vietnam"; }
  // `extra` is the pre-check result as JSON; without a readable one the answer is 1001 and
  // nothing is sent.
  qm::Observable<Model::SetRealName::Base> VerifyRealNameInfo(
      Client::RealNameClientBase& client, const std::optional<std::string>& name,
      const std::optional<std::string>& idcard, const std::optional<std::string>& type,
      const std::optional<std::string>& extra) override;
  qm::Observable<Model::SetRealName::Base> StartSetRealNameViewObservable(
      Client::RealNameClientBase& client) override;
  qm::Observable<Model::PreCheckRealNameInfo::Base> PreCheck(
      const Model::LaunchSetRealNameViewResult& launchResult) override;
  std::optional<std::string> HandleExtra(const std::optional<std::string>&) override {
    return std::string();
  }
  void SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                        const std::optional<std::string>& url) override;

  // A date at 00:00 on the device's clock, as Unix seconds; false when the parts form no date.
  static std::pair<bool, std::int64_t> GetUnix(const std::optional<std::string>& srcyear,
                                               const std::optional<std::string>& srcmonth,
                                               const std::optional<std::string>& srcday);
  static std::pair<bool, std::string> VerifyCCCD(const std::string& id);
  static std::pair<bool, std::string> VerifyCMND(const std::string& id);
};

// The pre-check result as it travels to the verification.
std::string PreCheckToJson(const Model::PreCheckRealNameInfoResult& result);
std::optional<Model::PreCheckRealNameInfoResult> PreCheckFromJson(
    const std::optional<std::string>& json);

}  // namespace Quillmarsh::RealName::RealNameVerificationPolicy
