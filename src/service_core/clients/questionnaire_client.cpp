#include "service_core/clients/questionnaire_client.h"

namespace Quillmarsh::Questionnaire::V1 {

QuestionnaireClient::QuestionnaireClient(std::string baseUrl,
                                         std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient)) {}

qm::Task<QuestionnaireInfo> QuestionnaireClient::GetByUrlAsync(
    std::optional<QuestionnaireRequest> body, qm::CancellationToken cancel) {
  return Send<QuestionnaireInfo>({.method = "POST", .path = "/Questionnaire/GetByUrl"},
                                 std::move(body), cancel);
}

qm::Task<AnswerStatusReply> QuestionnaireClient::AnswerStatusAsync(
    std::optional<QuestionnaireRequest> body, qm::CancellationToken cancel) {
  return Send<AnswerStatusReply>({.method = "POST", .path = "/Questionnaire/AnswerStatus"},
                                 std::move(body), cancel);
}

}  // namespace Quillmarsh::Questionnaire::V1
