/*
 * Turns each payment operation into one `Send` through `ServiceClient`, pairing a fixed path with
 * the reply type the caller gets back. The constructor hands the base class the options that hold
 * for the whole client: the number converter and the default offline rule. Operations with a
 * request record move it into `Send`; the two without one use the overload that takes only the
 * call description and the token.
 */
#include "payments/clients/pay_client.h"

#include "service_core/core/json_converters.h"

namespace Quillmarsh::Payment::V1 {

namespace Clients = Services::Clients;
using Clients::Offline;

namespace {

// `Offline::Try` holds for a call that names no rule of its own. A new operation that must not be
// attempted offline has to set `whenOffline` in its own call description, as `ClaimAsync` does.
Clients::ClientOptions PayClientOptions() {
  return Clients::ClientOptions{
      .updateJsonSerializerSettings =
          [](qm::json::Options& options) {
            Services::Core::ValueToStringConverter::AddTo(options);
          },
      .whenOffline = Offline::Try,
  };
}

}  // namespace

PayClient::PayClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient), PayClientOptions()) {}

qm::Task<ListSKUReply> PayClient::ListSKUAsync(ListSKURequest body, qm::CancellationToken cancel) {
  return Send<ListSKUReply>({.path = "/v1/Pay/ListSKU"}, std::move(body), cancel);
}

qm::Task<ListOrderReply> PayClient::ListOrderAsync(ListOrderRequest body,
                                                   qm::CancellationToken cancel) {
  return Send<ListOrderReply>({.path = "/v1/Pay/ListOrder"}, std::move(body), cancel);
}

qm::Task<ListOrderReply> PayClient::ListUnshippedOrdersAsync(qm::CancellationToken cancel) {
  return Send<ListOrderReply>({.path = "/v1/Pay/ListUnshippedOrders"}, cancel);
}

qm::Task<ListOrderReply> PayClient::ClaimUnshippedOrdersAsync(qm::CancellationToken cancel) {
  return Send<ListOrderReply>({.path = "/v1/Pay/ClaimUnshippedOrders"}, cancel);
}

qm::Task<PurchaseReply> PayClient::PurchaseAsync(PurchaseRequest body,
                                                 qm::CancellationToken cancel) {
  return Send<PurchaseReply>({.path = "/v1/Pay/Purchase"}, std::move(body), cancel);
}

qm::Task<QueryOrderReply> PayClient::QueryOrderAsync(QueryOrderRequest body,
                                                     qm::CancellationToken cancel) {
  return Send<QueryOrderReply>({.path = "/v1/Pay/QueryOrder"}, std::move(body), cancel);
}

qm::Task<ClaimReply> PayClient::ClaimAsync(ClaimRequest body, qm::CancellationToken cancel) {
  return Send<ClaimReply>({.path = "/v1/Pay/Claim", .whenOffline = Offline::Refuse},
                          std::move(body), cancel);
}

}  // namespace Quillmarsh::Payment::V1
