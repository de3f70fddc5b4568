#pragma once

// The agreement service: the game's agreement set (each agreement's name, page address and
// whether it is authorized) and a free-form configuration of the consent dialog, in a GET and a
// POST form (an empty JSON body). Unlike the service core's clients, the launcher makes this one
// on the full gateway URL, so its request addresses are absolute; the consent step reads its
// `HttpClient()` to make its own requests on the same shared client. Threads as
// `ServiceClient`.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "platform/json/value.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::Agreement::V1 {

struct Agreement {
  std::optional<std::string> Name;
  std::optional<std::string> Url;
  bool IsAuthorized = false;  // missing means false; a JSON null fails the reply

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("name", &Agreement::Name).OmitNull(),
                       qm::json::Optional("url", &Agreement::Url).OmitNull(),
                       qm::json::NotNull("isAuthorized", &Agreement::IsAuthorized))
          .Named("Quillmarsh.Agreement.V1.Agreement");
};

struct AgreementInfo {
  std::optional<std::string> Id;
  std::optional<std::string> GameVersion;
  // Absent when the key is missing or null; never made empty.
  std::optional<std::vector<Agreement>> Agreements;
  // Any JSON value, held as it came; not interpreted here.
  std::optional<qm::json::Value> ModalConfig;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("id", &AgreementInfo::Id).OmitNull(),
                       qm::json::Optional("gameVersion", &AgreementInfo::GameVersion).OmitNull(),
                       qm::json::Optional("agreements", &AgreementInfo::Agreements).OmitNull(),
                       qm::json::Optional("modalConfig", &AgreementInfo::ModalConfig).OmitNull())
          .Named("Quillmarsh.Agreement.V1.AgreementInfo");
};

class AgreementClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`. `baseUrl` is normally the whole gateway URL.
  AgreementClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  virtual qm::Task<AgreementInfo> AgreementsGetAsync(qm::CancellationToken cancel = {});
  virtual qm::Task<AgreementInfo> AgreementsPostAsync(qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::Agreement::V1
