#pragma once

// The in-memory table of store products that the store's pay agent fills from the store's
// answers and reads prices back from. One table per runtime; its list is locked, but the
// product objects it hands out are shared and meant for the main thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sdk_foundation/config/consume_type.h"

namespace qm {
class Runtime;
}

namespace ZaraDuz::Config {

using Agent::ConsumeType;

struct ProductInfoIAP {
  std::string id;         // the game's product id
  std::string channelId;  // the product id at the store
  std::string displayName;
  std::int32_t count = 0;
  ConsumeType consumeType = ConsumeType::Consumable;
  std::int32_t price = 0;  // hundredths of the currency unit; -1 marks an invalid entry
  std::string localizedPrice;
  std::string isoCurrencyCode;

  ProductInfoIAP() = default;
  ProductInfoIAP(std::string id, std::string displayName, std::string isoCurrencyCode);
  ProductInfoIAP(std::string id, std::int32_t count);
  ProductInfoIAP(std::string id, std::string displayName, std::int32_t price);
  ProductInfoIAP(std::string id, std::string displayName, std::int32_t price,
                 ConsumeType consumeType);

  ProductInfoIAP& SetId(std::string value);
  ProductInfoIAP& SetCount(std::int32_t value);
  ProductInfoIAP& SetDisplayName(std::string value);
  ProductInfoIAP& SetConsumable(ConsumeType value);
  ProductInfoIAP& SetPrice(std::int32_t value);
  ProductInfoIAP& SetChannelId(std::string value);

  bool Consumable() const { return consumeType == ConsumeType::Consumable; }
  bool IsValid() const { return price > 0; }
  // The price in currency units with two decimals in the device's culture ("19.99"); empty text
  // for no price.
  std::string PriceText() const;
};

class StoreManagerIAP {
 public:
  explicit StoreManagerIAP(qm::Runtime& runtime);
  virtual ~StoreManagerIAP() = default;

  static StoreManagerIAP& Instance();

  // The first product of that id (or store id); null, with an error log, when there is none.
  std::shared_ptr<ProductInfoIAP> GetProduct(std::string_view id) const;
  std::shared_ptr<ProductInfoIAP> GetProductByChannelId(std::string_view channelId) const;
  // Replaces the first entry of each product's id in place, or appends the product.
  void ReplaceProducts(std::span<const ProductInfoIAP> productInfos, bool clearOldInfos);
  void SetProductsInvalid();
  // A hook for a derived table; does nothing here.
  virtual void AdjustProducts() {}

  std::vector<std::shared_ptr<ProductInfoIAP>> products() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<ProductInfoIAP>> products_;
};

}  // namespace ZaraDuz::Config
