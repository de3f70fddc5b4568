#include "payments/prop.h"

#include "payments/cached_list.h"
#include "payments/clients/payment_accounts_link.h"

namespace Quillmarsh::Services::Accounts::Features {

namespace {

using Orders = CachedList<::Quillmarsh::Payment::V1::Order>;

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
    auto orders = Orders::Read(*cache, CacheTag);
    orders.Add(order);
    orders.Save(*cache, CacheTag);
  }
  return true;
}

void Prop::Commit(std::int64_t orderId) {
  auto& link = PaymentAccountsLink::Current();
  const auto cache = link.Cache ? link.Cache() : nullptr;
  if (!cache) return;
  auto orders = Orders::Read(*cache, CacheTag);
  std::erase_if(orders.entries,
                [&](const auto& each) { return each.item && each.item->Id == orderId; });
  orders.Save(*cache, CacheTag);
}

}  // namespace Quillmarsh::Services::Accounts::Features
