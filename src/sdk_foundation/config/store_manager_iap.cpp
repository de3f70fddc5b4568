#include "sdk_foundation/config/store_manager_iap.h"

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/text/culture.h"
#include "platform/text/format.h"
#include "platform/text/numbers.h"

namespace ZaraDuz::Config {

ProductInfoIAP::ProductInfoIAP(std::string id, std::string displayName, std::string isoCurrencyCode)
    : id(std::move(id)),
      displayName(std::move(displayName)),
      isoCurrencyCode(std::move(isoCurrencyCode)) {}

ProductInfoIAP::ProductInfoIAP(std::string id, std::int32_t count)
    : id(std::move(id)), count(count) {}

ProductInfoIAP::ProductInfoIAP(std::string id, std::string displayName, std::int32_t price)
    : id(std::move(id)), displayName(std::move(displayName)), price(price) {}

ProductInfoIAP::ProductInfoIAP(std::string id, std::string displayName, std::int32_t price,
                               ConsumeType consumeType)
    : id(std::move(id)),
      displayName(std::move(displayName)),
      consumeType(consumeType),
      price(price) {}

ProductInfoIAP& ProductInfoIAP::SetId(std::string value) {
  id = std::move(value);
  return *this;
}
ProductInfoIAP& ProductInfoIAP::SetCount(std::int32_t value) {
  count = value;
  return *this;
}
ProductInfoIAP& ProductInfoIAP::SetDisplayName(std::string value) {
  displayName = std::move(value);
  return *this;
}
ProductInfoIAP& ProductInfoIAP::SetConsumable(ConsumeType value) {
  consumeType = value;
  return *this;
}
ProductInfoIAP& ProductInfoIAP::SetPrice(std::int32_t value) {
  price = value;
  return *this;
}
ProductInfoIAP& ProductInfoIAP::SetChannelId(std::string value) {
  channelId = std::move(value);
  return *this;
}

std::string ProductInfoIAP::PriceText() const {
  if (price <= 0) return {};
  // Single precision, as the store's prices have always been shown.
  const float units = static_cast<float>(price) / 100.0f;
  return qm::text::FormatFixed(units, 2, qm::text::DeviceCulture::Current().Culture());
}

StoreManagerIAP::StoreManagerIAP(qm::Runtime&) {
  // A constructor reaches no override: a derived table adjusts its products in its own.
  StoreManagerIAP::AdjustProducts();
}

StoreManagerIAP& StoreManagerIAP::Instance() {
  return qm::Slot<StoreManagerIAP>();
}

std::shared_ptr<ProductInfoIAP> StoreManagerIAP::GetProduct(std::string_view id) const {
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    for (const auto& product : products_) {
      if (product->id == id) return product;
    }
    count = products_.size();
  }
  // Logged outside the lock: a console handler may ask the table again.
  qm::Log::Error(
      qm::text::Format("IAP product not fount by id : {0}, products list count : {1}", id, count));
  return nullptr;
}

std::shared_ptr<ProductInfoIAP> StoreManagerIAP::GetProductByChannelId(
    std::string_view channelId) const {
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    for (const auto& product : products_) {
      if (product->channelId == channelId) return product;
    }
    count = products_.size();
  }
  qm::Log::Error(qm::text::Format(
      "IAP product not fount by channelId : {0}, products list count : {1}", channelId, count));
  return nullptr;
}

void StoreManagerIAP::ReplaceProducts(std::span<const ProductInfoIAP> productInfos,
                                      bool clearOldInfos) {
  std::lock_guard lock(mutex_);
  if (clearOldInfos) products_.clear();
  for (const auto& info : productInfos) {
    auto made = std::make_shared<ProductInfoIAP>(info);
    bool replaced = false;
    for (auto& product : products_) {
      if (product->id == info.id) {
        product = std::move(made);
        replaced = true;
        break;
      }
    }
    if (!replaced) products_.push_back(std::move(made));
  }
}

void StoreManagerIAP::SetProductsInvalid() {
  std::lock_guard lock(mutex_);
  for (auto& product : products_)
    product->price = -1;
}

std::vector<std::shared_ptr<ProductInfoIAP>> StoreManagerIAP::products() const {
  std::lock_guard lock(mutex_);
  return products_;
}

}  // namespace ZaraDuz::Config
