#pragma once

// The payment service's client: seven JSON POSTs under "/v1/Pay/". Only a claim is refused at
// once when the engine reports no network; the other six send anyway and report -100 only when
// their send fails while offline. 64-bit integers go out as JSON strings (peers lose precision
// past 2^53) and come back from numbers or strings alike. No retries, caching or logging: the
// payment feature does those. Threads as `ServiceClient`: any thread calls, a pool thread
// completes.

#include <memory>
#include <string>

#include "payments/clients/pay_records.h"
#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::Payment::V1 {

class PayClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`. An empty base URL resolves against the HTTP client's own.
  PayClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  virtual qm::Task<ListSKUReply> ListSKUAsync(ListSKURequest body,
                                              qm::CancellationToken cancel = {});
  virtual qm::Task<ListOrderReply> ListOrderAsync(ListOrderRequest body,
                                                  qm::CancellationToken cancel = {});
  // Zero-byte bodies.
  virtual qm::Task<ListOrderReply> ListUnshippedOrdersAsync(qm::CancellationToken cancel = {});
  virtual qm::Task<ListOrderReply> ClaimUnshippedOrdersAsync(qm::CancellationToken cancel = {});
  virtual qm::Task<PurchaseReply> PurchaseAsync(PurchaseRequest body,
                                                qm::CancellationToken cancel = {});
  virtual qm::Task<QueryOrderReply> QueryOrderAsync(QueryOrderRequest body,
                                                    qm::CancellationToken cancel = {});
  // Refused with -100 "Network Unreachable", sending nothing, while offline.
  virtual qm::Task<ClaimReply> ClaimAsync(ClaimRequest body, qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::Payment::V1
