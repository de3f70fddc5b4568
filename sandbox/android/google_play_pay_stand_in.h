#pragma once

// The Java billing agent of Google Play ("GooglePlayPay") as the store behaves: it knows a
// catalogue, answers product requests with the products and a closing element, takes a payment
// and keeps the purchase unconsumed until the app confirms it, and restores the unconsumed
// purchases with an end marker that carries their count. Built on the Android stand-in's Java
// agent class, whose link it uses to answer.
//
// Any thread; the answers are engine messages, delivered on the main thread.

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sandbox/android/agent_stand_in.h"

namespace qm::sandbox {

class GooglePlayPayStandIn {
 public:
  struct Product {
    std::string id;
    std::string title;
    std::string currency = "USD";
    std::string price;  // decimal text, as the store's JSON number
    std::string priceString;
  };
  struct Purchase {
    std::string orderId;
    std::string productId;
    std::string purchaseToken;
    std::string channelOrderId;
  };
  struct State {
    std::mutex mutex;
    std::vector<Product> products;
    // Paid and not yet consumed.
    std::vector<Purchase> unconsumed;
    // "success" (answers with the purchase), "fail", "cancel" or "silent".
    std::string payOutcome = "success";
    // Restored orders are sent in messages of this many (the end marker last).
    std::size_t restoreBatch = 100;
    // A damaged restore, as a faulty store app sends it: the end marker's "extra" as this JSON
    // text instead of the count, and a message sent as it stands before the others.
    std::string restoreMarkerExtra;
    std::string restoreFirstMessage;
    int purchases = 0;
    // The product kinds asked for since the last complete list.
    std::set<std::string> requestedTypes;
    // Where the unconsumed purchases outlive the app, as the store app keeps them; none when
    // empty.
    std::filesystem::path file;
  };

  // The sample game's products as the sandbox gateway's catalogue names them.
  static std::vector<Product> SampleCatalogue();

  // Registers the calls on the Java agent class; make it before the hub links its agents.
  GooglePlayPayStandIn(FakeJavaBridge& bridge, AgentStandIn& android);

  State& Get() { return *state_; }
  // Keeps the unconsumed purchases in `file` from now on, reading what it already holds: the
  // store's side of a purchase survives a restart of the app. An unreadable file is replaced.
  void KeepIn(std::filesystem::path file);

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace qm::sandbox
