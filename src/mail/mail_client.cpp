/*
 * Turns each mailbox operation into one call of the inherited `Send`, which takes the service
 * path, the request record and the cancellation token and gives back a task for the typed reply.
 * The operations differ only in path and record types and share no state of their own, so this
 * code sets no order between them.
 */
#include "mail/mail_client.h"

namespace Quillmarsh::MailService::V1 {

namespace Clients = Services::Clients;

// The offline policy is chosen once here and covers every operation; `Refuse` is what makes a call
// fail before anything is sent when there is no network.
MailClient::MailClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient),
                    Clients::ClientOptions{.whenOffline = Clients::Offline::Refuse}) {}

qm::Task<GetMailsResponse> MailClient::GetMailsAsync(std::optional<GetMailsRequest> body,
                                                     qm::CancellationToken cancel) {
  // The reply type must be spelled out, since no argument mentions it.
  return Send<GetMailsResponse>({.path = "/Mail/GetMails"}, std::move(body), cancel);
}

qm::Task<ReadMailsResponse> MailClient::ReadMailsAsync(std::optional<ReadMailsRequest> body,
                                                       qm::CancellationToken cancel) {
  return Send<ReadMailsResponse>({.path = "/Mail/ReadMails"}, std::move(body), cancel);
}

qm::Task<AcceptAttachmentsResponse> MailClient::AcceptAttachmentsAsync(
    std::optional<AcceptAttachmentsRequest> body, qm::CancellationToken cancel) {
  // A normally completed task can still mean that some entries failed, so callers read `ErrCode`
  // and then `FailedMailBoxIds`.
  return Send<AcceptAttachmentsResponse>({.path = "/Mail/AcceptAttachments"}, std::move(body),
                                         cancel);
}

qm::Task<DeleteMailsResponse> MailClient::DeleteMailsAsync(std::optional<DeleteMailsRequest> body,
                                                           qm::CancellationToken cancel) {
  return Send<DeleteMailsResponse>({.path = "/Mail/DeleteMails"}, std::move(body), cancel);
}

qm::Task<TagMailsResponse> MailClient::TagMailsAsync(std::optional<TagMailsRequest> body,
                                                     qm::CancellationToken cancel) {
  // Failures come back per entry in `UpdateResults`, not as a list of ids.
  return Send<TagMailsResponse>({.path = "/Mail/TagMails"}, std::move(body), cancel);
}

qm::Task<UnTagMailsResponse> MailClient::UnTagMailsAsync(std::optional<UnTagMailsRequest> body,
                                                         qm::CancellationToken cancel) {
  return Send<UnTagMailsResponse>({.path = "/Mail/UnTagMails"}, std::move(body), cancel);
}

}  // namespace Quillmarsh::MailService::V1
