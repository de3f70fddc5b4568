#pragma once

// The questionnaire service: looks a questionnaire up by its address, and asks whether the
// signed-in user (the bearer token of the shared client) has answered it. Threads as
// `ServiceClient`.

#include <memory>
#include <optional>
#include <string>

#include "platform/json/fields.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::Questionnaire::V1 {

struct QuestionnaireRequest {
  // Left out when null, so a request without an address is "{}".
  std::optional<std::string> Url;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("url", &QuestionnaireRequest::Url).OmitNull())
          .Named("Quillmarsh.Questionnaire.V1.QuestionnaireRequest");
};

struct QuestionnaireInfo {
  std::optional<std::string> Url;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("url", &QuestionnaireInfo::Url).OmitNull())
          .Named("Quillmarsh.Questionnaire.V1.QuestionnaireInfo");
};

struct AnswerStatusReply {
  bool Answered = false;  // missing means false; a JSON null fails the reply

  static constexpr auto kFields =
      qm::json::Fields(qm::json::NotNull("answered", &AnswerStatusReply::Answered))
          .Named("Quillmarsh.Questionnaire.V1.AnswerStatusReply");
};

class QuestionnaireClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`. An empty base URL resolves against the HTTP client's own.
  QuestionnaireClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  // No record at all is sent as the JSON null.
  virtual qm::Task<QuestionnaireInfo> GetByUrlAsync(std::optional<QuestionnaireRequest> body,
                                                    qm::CancellationToken cancel = {});
  virtual qm::Task<AnswerStatusReply> AnswerStatusAsync(std::optional<QuestionnaireRequest> body,
                                                        qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::Questionnaire::V1
