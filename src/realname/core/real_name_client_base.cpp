#include "realname/core/real_name_client_base.h"

#include "platform/base/console.h"

namespace Quillmarsh::RealName::Client {

RealNameClientBase::RealNameClientBase(std::shared_ptr<qm::http::HttpClient> httpClient,
                                       std::string baseUrl)
    : Client(std::make_shared<Idcheck::V1::IdcheckClient>(std::move(baseUrl), httpClient)),
      _httpClient(std::move(httpClient)) {}

void RealNameClientBase::SetRunTimeRealNameInfo(Model::RealNameInfo realNameInfo) {
  _currentRealNameInfo = std::move(realNameInfo);
  qm::Log::Info("[MT] Set RunTimeRealNameInfo");
}

void RealNameClientBase::ClearRunTimeRealNameInfo() {
  _currentRealNameInfo.reset();
  qm::Log::Info("[MT] Clear RunTimeRealNameInfo");
}

}  // namespace Quillmarsh::RealName::Client
