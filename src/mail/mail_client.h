#pragma once

// The mail service's client: six JSON POST operations under "/Mail/" on the shared request
// pipeline. Every operation checks reachability first: with no network it fails at once with
// -100 "Network Unreachable" and sends nothing; a transport failure of the send is -1 "Error
// making api request". A reply whose `ErrCode` is `PartialOk` or `Failed` is a result, not a
// failure. An absent request record is sent as the JSON null.
//
// Threads as `ServiceClient`: any thread calls, the task completes on a pool thread. Hold it in
// a `std::shared_ptr`.

#include <memory>
#include <optional>
#include <string>

#include "mail/mail_records.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::MailService::V1 {

class MailClient : public Services::Clients::ServiceClient {
 public:
  // An empty base URL resolves against the HTTP client's own base address.
  MailClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  virtual qm::Task<GetMailsResponse> GetMailsAsync(std::optional<GetMailsRequest> body,
                                                   qm::CancellationToken cancel = {});
  virtual qm::Task<ReadMailsResponse> ReadMailsAsync(std::optional<ReadMailsRequest> body,
                                                     qm::CancellationToken cancel = {});
  virtual qm::Task<AcceptAttachmentsResponse> AcceptAttachmentsAsync(
      std::optional<AcceptAttachmentsRequest> body, qm::CancellationToken cancel = {});
  virtual qm::Task<DeleteMailsResponse> DeleteMailsAsync(std::optional<DeleteMailsRequest> body,
                                                         qm::CancellationToken cancel = {});
  virtual qm::Task<TagMailsResponse> TagMailsAsync(std::optional<TagMailsRequest> body,
                                                   qm::CancellationToken cancel = {});
  virtual qm::Task<UnTagMailsResponse> UnTagMailsAsync(std::optional<UnTagMailsRequest> body,
                                                       qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::MailService::V1
