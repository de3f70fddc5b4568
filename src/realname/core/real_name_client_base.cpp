#include "realname/core/real_name_client_base.h"

#include "platform/base/console.h"
#include "realname/core/signed_in_account.h"

namespace Quillmarsh::RealName::Client {

RealNameClientBase::RealNameClientBase(std::shared_ptr<qm::http::HttpClient> httpClient,
                                       std::string baseUrl)
    : Client(std::make_shared<Idcheck::V1::IdcheckClient>(std::move(baseUrl), httpClient)),
      _httpClient(std::move(httpClient)) {}

std::optional<Model::RealNameInfo> RealNameClientBase::GetCurrentRealNameInfo() const {
  if (!_realNameInfoSession.IsCurrent()) return std::nullopt;
  return _currentRealNameInfo;
}

void RealNameClientBase::SetRunTimeRealNameInfo(Model::RealNameInfo realNameInfo) {
  _currentRealNameInfo = std::move(realNameInfo);
  _realNameInfoSession = Utils::SignedInAccount::Session();
  qm::Log::Info("[MT] Set RunTimeRealNameInfo");
}

void RealNameClientBase::ClearRunTimeRealNameInfo() {
  _currentRealNameInfo.reset();
  qm::Log::Info("[MT] Clear RunTimeRealNameInfo");
}

}  // namespace Quillmarsh::RealName::Client
