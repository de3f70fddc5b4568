#pragma once

// A scriptable in-app purchase store: products with prices, an initialisation that succeeds,
// fails or stays silent, purchases that the test (or the host) completes, fails or defers, an app
// receipt with its records, and a record of every call. Install it with
// `IapStorePort::Install(std::make_unique<IapStoreStandIn>())` before the agent asks for it.
//
// Main thread, like the store layer it stands in for.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "payments/agents/iap_store_port.h"

namespace qm::sandbox {

class IapStoreStandIn : public ZaraDuz::Agent::Iap::IapStorePort {
 public:
  using Product = ZaraDuz::Agent::Iap::Product;

  // "initialized", "failed" or "silent".
  std::string initOutcome = "initialized";
  bool canMakePayments = true;
  std::string appReceipt;  // Base64; empty for none
  ZaraDuz::Agent::Iap::Receipt receipt;
  bool receiptIsNull = false;
  bool restoreSucceeds = true;
  std::vector<Product> catalogue;

  // What the agent did.
  int initializeCalls = 0;
  std::vector<std::pair<std::string, std::string>> initiated;  // product, payload
  std::vector<std::string> confirmed;                          // product ids
  std::string applicationUsername;

  // The store finishes the last started purchase of `productId`: processed, or failed.
  ZaraDuz::Agent::Iap::PurchaseProcessingResult CompletePurchase(
      const std::string& productId, const std::string& transactionId,
      const std::string& receiptText = "");
  void FailPurchase(const std::string& productId, const std::string& transactionId,
                    ZaraDuz::Agent::Iap::PurchaseFailureReason reason);

  void Initialize(
      std::weak_ptr<ZaraDuz::Agent::Iap::IapStoreListener> listener,
      std::vector<std::pair<std::string, ZaraDuz::Agent::Iap::ProductType>> products) override;
  std::vector<Product> Products() const override { return catalogue; }
  std::optional<Product> WithId(const std::string& id) const override;
  void InitiatePurchase(const std::string& productId, const std::string& payload) override;
  void ConfirmPendingPurchase(const std::string& productId) override;
  bool CanMakePayments() const override { return canMakePayments; }
  std::string AppReceipt() const override { return appReceipt; }
  void SetApplicationUsername(const std::string& name) override { applicationUsername = name; }
  void RestoreTransactions(std::function<void(bool)> done) override { done(restoreSucceeds); }
  void RefreshAppReceipt(std::function<void(std::string)> success,
                         std::function<void()> error) override {
    success(appReceipt);
  }
  ZaraDuz::Agent::Iap::Receipt ParseReceipt(const std::vector<std::uint8_t>& bytes) const override;

 private:
  std::weak_ptr<ZaraDuz::Agent::Iap::IapStoreListener> listener_;
  std::map<std::string, std::string> usernames_;  // product -> user name of its last purchase
};

}  // namespace qm::sandbox
