#pragma once

// The in-app purchase store layer as the in-app purchase agent uses it: products by id and
// type, initialisation with a listener, purchases with a payload, confirmation of pending
// purchases, the Apple configuration (can-make-payments, app receipt), the Apple extensions
// (application user name, restore, receipt refresh) and the receipt parser. The embedder
// installs one in the runtime (`IapStorePort::Install`); without one the store never
// initialises. Also the keychain and the native pending-purchase query that the agent asks,
// both replaceable; by default the keychain keeps nothing and no purchase is pending.
//
// Main thread: the agent calls the port there and the port calls the listener back there.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/decimal.h"
#include "platform/time/date_time.h"

namespace ZaraDuz::Agent::Iap {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };
enum class InitializationFailureReason {
  PurchasingUnavailable = 0,
  NoProductsAvailable = 1,
  AppNotKnown = 2
};
enum class PurchaseFailureReason {
  PurchasingUnavailable = 0,
  ExistingPurchasePending = 1,
  ProductUnavailable = 2,
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,
  Unknown = 7,
};
enum class PurchaseProcessingResult { Complete = 0, Pending = 1 };
enum class SubscriptionExpired { True = 0, False = 1, Unsupported = 2 };

struct Product {
  std::string id{};  // the definition id
  std::string storeSpecificId{};
  ProductType type = ProductType::Consumable;
  qm::Decimal localizedPrice{};
  std::string isoCurrencyCode{};
  bool availableToPurchase = true;
  std::string transactionID{};
  bool hasReceipt = false;
  std::string receipt{};
  std::string appleApplicationUsername{};  // the user name the purchase carried
};

// One in-app purchase record of a parsed app receipt.
struct ReceiptRecord {
  std::string productID{};
  std::int32_t productType = 0;  // `AppleStoreProductType`
  std::string transactionID{};
  std::string originalTransactionIdentifier{};
  qm::DateTimeOffset purchaseDate{};
  qm::DateTimeOffset originalPurchaseDate{};
  SubscriptionExpired expired = SubscriptionExpired::Unsupported;
};
struct Receipt {
  std::vector<ReceiptRecord> inAppPurchaseReceipts;
};
// The parser found no receipt at all.
class NullReceiptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IapStoreListener {
 public:
  virtual ~IapStoreListener() = default;
  virtual void OnInitialized() = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason,
                                  std::optional<std::string> message) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const Product& product) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class IapStorePort {
 public:
  virtual ~IapStorePort() = default;

  // Starts initialising with these products; the listener (held weakly) hears the outcome.
  virtual void Initialize(std::weak_ptr<IapStoreListener> listener,
                          std::vector<std::pair<std::string, ProductType>> products) = 0;
  // The store controller, once initialised.
  virtual std::vector<Product> Products() const = 0;
  virtual std::optional<Product> WithId(const std::string& id) const = 0;
  virtual void InitiatePurchase(const std::string& productId, const std::string& payload) = 0;
  virtual void ConfirmPendingPurchase(const std::string& productId) = 0;
  // The Apple configuration.
  virtual bool CanMakePayments() const = 0;
  virtual std::string AppReceipt() const = 0;
  // The Apple extensions.
  virtual void SetApplicationUsername(const std::string& name) = 0;
  virtual void RestoreTransactions(std::function<void(bool)> done) = 0;
  virtual void RefreshAppReceipt(std::function<void(std::string)> success,
                                 std::function<void()> error) = 0;
  // Throws `NullReceiptError` when the bytes hold no receipt; other failures as they are.
  virtual Receipt ParseReceipt(const std::vector<std::uint8_t>& bytes) const = 0;

  // The port of the current runtime; none before `Install`.
  static IapStorePort* Current();
  static void Install(std::unique_ptr<IapStorePort> port);
};

// The platform keychain by service name, and the native query of an unfinished purchase
// ("1,<store product id>,<transaction id>" or "0"). Replace the functions to give them a backend.
struct QuillmarshKeychainHelper {
  std::function<void(const std::string& service, const std::string& data)> Save =
      [](const std::string&, const std::string&) {};
  std::function<std::string(const std::string& service)> Load = [](const std::string&) {
    return std::string();
  };
  std::function<void(const std::string& service)> Delete = [](const std::string&) {};
  std::function<std::string(const std::string& productId)> PendingPurchase =
      [](const std::string&) { return std::string("0"); };

  static QuillmarshKeychainHelper& Current();
};

}  // namespace ZaraDuz::Agent::Iap
