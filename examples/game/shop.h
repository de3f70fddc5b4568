#pragma once

// The sample game's shop, as a game sells its items through the SDK.
//
// "Shop" on the menu opens a small screen with the catalogue at the store's prices (the SDK's
// `Payment::ListSku`), one button per product, "Orders" for the device's order history (the
// SDK's own panel) and "Back". Buying goes through the SDK's `Payment::Purchase`, which asks the
// purchase check, has the distribution's store or channel take the payment and claims the order;
// the status line tells the player how it ended.
//
// The game grants an order only when the SDK says it is claimed: from `OnPurchaseResolved` for a
// purchase made now, and, after every sign-in, from `RestoreOrders` for an order that was paid
// while the game was stopped. Each order is granted once, through `Prop::Receive`, and then
// confirmed to the SDK; each player's wallet (gems and items) is kept in the preferences.
//
// Main thread only. What the shop keeps lives in a runtime slot, so the module holds no globals.

#include <cstdint>
#include <set>
#include <string>

namespace orvane {

class SampleMenu;

class Shop {
 public:
  // Adds "Shop" to the menu, and recovers paid orders after each sign-in.
  static void AddTo(SampleMenu& menu);
};

// The signed-in player's gems and items, and the orders they came from.
struct Wallet {
  std::int32_t gems = 0;
  std::set<std::string> items;
  std::set<std::int64_t> grantedOrders;

  static Wallet Load();
  void Save() const;
  // "60 gems · Reed Hat".
  std::string Describe() const;
};

}  // namespace orvane
