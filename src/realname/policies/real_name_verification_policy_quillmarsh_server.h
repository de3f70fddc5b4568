#pragma once

// The China verification: the China real-name form, a local check that the name, the number and
// the type are not empty, and the identity-check service's verification. In the form flow a
// failure is a toast and the form stays open; only a verified identity, a change of account or a
// quit is emitted. Neither the name nor the number reaches a log. Main thread.

#include "realname/core/policy_interfaces.h"

namespace Quillmarsh::RealName::RealNameVerificationPolicy {

class RealNameVerificationPolicy_QuillmarshServer : public RealNameVerificationPolicy {
 public:
  std::string PolicyName() const override { return "RealNameVerificationPolicy_QuillmarshServer"; }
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
};

// A placeholder without working operations.
class RealNameVerificationPolicy_LocalClient : public RealNameVerificationPolicy {
 public:
  std::string PolicyName() const override { return "RealNameVerificationPolicy_LocalClient"; }
  qm::Observable<Model::SetRealName::Base> VerifyRealNameInfo(
      Client::RealNameClientBase&, const std::optional<std::string>&,
      const std::optional<std::string>&, const std::optional<std::string>&,
      const std::optional<std::string>&) override;
  qm::Observable<Model::SetRealName::Base> StartSetRealNameViewObservable(
      Client::RealNameClientBase&) override;
  qm::Observable<Model::PreCheckRealNameInfo::Base> PreCheck(
      const Model::LaunchSetRealNameViewResult&) override;
  std::optional<std::string> HandleExtra(const std::optional<std::string>&) override;
  void SwitchGatewayUrl(Client::RealNameClientBase&, const std::optional<std::string>&) override;
};

}  // namespace Quillmarsh::RealName::RealNameVerificationPolicy
