#include "payments/prop.h"

#include "payments/clients/payment_accounts_link.h"

namespace Quillmarsh::Services::Accounts::Features {

namespace {

std::vector<::Quillmarsh::Payment::V1::Order> Stored(Core::Libs::SdkCache& cache) {
  try {
    return cache.GetObject<std::vector<::Quillmarsh::Payment::V1::Order>>(Prop::CacheTag)
        .value_or(std::vector<::Quillmarsh::Payment::V1::Order>{});
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "received orders");
    return {};
  }
}

}  // namespace

bool Prop::Keep(const ::Quillmarsh::Payment::V1::Order& order) {
  if (order.Status != ::Quillmarsh::Payment::V1::OrderStatus::Claimed) {
    qm::Log::Info("Receive: " + std::to_string(order.Id) + " " +
                  std::string(qm::EnumName(order.Status)));
    return false;
  }
  auto& link = PaymentAccountsLink::Current();
  if (const auto cache = link.Cache ? link.Cache() : nullptr) {
    // Entries are not compared by id: the same order received twice is kept twice.
    auto orders = Stored(*cache);
    orders.push_back(order);
    cache->SaveObject(CacheTag, orders);
  }
  return true;
}

void Prop::Commit(std::int64_t orderId) {
  auto& link = PaymentAccountsLink::Current();
  const auto cache = link.Cache ? link.Cache() : nullptr;
  if (!cache) return;
  auto orders = Stored(*cache);
  std::erase_if(orders, [&](const auto& each) { return each.Id == orderId; });
  cache->SaveObject(CacheTag, orders);
}

}  // namespace Quillmarsh::Services::Accounts::Features
