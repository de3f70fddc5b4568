#pragma once

// Hands a claimed order's payload to the game module's transaction. Until the game module calls
// the commit action it was given, the order stays listed under the empty tag of the per-game
// cache. That list is a record only: it reaches the preferences file with the next save of the
// preferences (at the latest when the runtime ends, so an app that is killed may lose it), and
// nothing reads it back or hands its orders again. A game that must finish an item granted halfway
// keeps its own record, or finds the claimed orders that it has not confirmed through
// `Payment::ListOrder`. Main thread.

#include <functional>
#include <string>

#include "payments/clients/pay_records.h"
#include "platform/base/console.h"
#include "platform/json/binder.h"

namespace Quillmarsh::Services::Accounts::Features {

class Prop {
 public:
  static constexpr const char* CacheTag = "";

  // `T` is the game's record of the payload (a record with a field table). A payload that does
  // not read as `T` throws to the caller; the order then stays stored.
  template <class T>
  void Receive(
      const ::Quillmarsh::Payment::V1::Order& order,
      const std::function<void(const T& payload, std::function<void()> commit)>& transaction) {
    if (!Keep(order)) return;
    const T payload = qm::json::Read<T>(order.Payload.value_or(""));
    transaction(payload, [id = order.Id] { Commit(id); });
  }

 private:
  // False, after a log line, for an order that is not claimed.
  static bool Keep(const ::Quillmarsh::Payment::V1::Order& order);
  static void Commit(std::int64_t orderId);
};

}  // namespace Quillmarsh::Services::Accounts::Features
