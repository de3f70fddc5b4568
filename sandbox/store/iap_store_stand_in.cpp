/*
 * Records what the agent asks of the store and lets the caller decide how each purchase ends.
 * InitiatePurchase only notes the purchase; CompletePurchase or FailPurchase later builds a
 * product from the catalogue and hands it to the listener that Initialize stored. The listener is
 * held weakly, so each delivery locks it first and is dropped when it is gone.
 */
#include "sandbox/store/iap_store_stand_in.h"

namespace qm::sandbox {

using namespace ZaraDuz::Agent::Iap;

void IapStoreStandIn::Initialize(std::weak_ptr<IapStoreListener> listener,
                                 std::vector<std::pair<std::string, ProductType>> products) {
  ++initializeCalls;
  listener_ = listener;
  auto target = listener.lock();
  if (!target) return;
  // The answer comes from inside Initialize, before it returns; any other outcome text calls
  // nothing back.
  if (initOutcome == "initialized") target->OnInitialized();
  if (initOutcome == "failed") {
    target->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable, "sandbox");
  }
}

std::optional<IapStoreStandIn::Product> IapStoreStandIn::WithId(const std::string& id) const {
  for (const auto& product : catalogue) {
    if (product.id == id) return product;
  }
  return std::nullopt;
}

void IapStoreStandIn::InitiatePurchase(const std::string& productId, const std::string& payload) {
  initiated.emplace_back(productId, payload);
  // The name is copied when the purchase starts, so a later SetApplicationUsername does not alter
  // it.
  usernames_[productId] = applicationUsername;
}

void IapStoreStandIn::ConfirmPendingPurchase(const std::string& productId) {
  confirmed.push_back(productId);
}

PurchaseProcessingResult IapStoreStandIn::CompletePurchase(const std::string& productId,
                                                           const std::string& transactionId,
                                                           const std::string& receiptText) {
  // WithId returns a copy, so the catalogue entry stays unchanged; an id it lacks gives a
  // default-made product.
  auto product = WithId(productId).value_or(Product{});
  product.transactionID = transactionId;
  product.appleApplicationUsername = usernames_[productId];
  product.hasReceipt = !receiptText.empty();
  product.receipt = receiptText;
  auto target = listener_.lock();
  return target ? target->ProcessPurchase(product) : PurchaseProcessingResult::Pending;
}

void IapStoreStandIn::FailPurchase(const std::string& productId, const std::string& transactionId,
                                   PurchaseFailureReason reason) {
  auto product = WithId(productId).value_or(Product{});
  product.transactionID = transactionId;
  product.appleApplicationUsername = usernames_[productId];
  if (auto target = listener_.lock()) target->OnPurchaseFailed(product, reason);
}

Receipt IapStoreStandIn::ParseReceipt(const std::vector<std::uint8_t>&) const {
  if (receiptIsNull) throw NullReceiptError("no receipt");
  return receipt;
}

}  // namespace qm::sandbox
