#include "sdk_foundation/util/transfer_client.h"

#include "platform/base/runtime.h"
#include "platform/http/http_client.h"

namespace ZaraDuz::Util {

TransferClient::TransferClient(qm::Runtime&) : client_(qm::http::HttpClient::Create()) {}

std::shared_ptr<qm::http::HttpClient> TransferClient::Shared() {
  return qm::Slot<TransferClient>().client_;
}

}  // namespace ZaraDuz::Util
