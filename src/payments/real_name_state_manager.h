#pragma once

// The purchase gate: the one process-wide check that a gated purchase must pass before anything
// else happens. The component that enforces spending limits installs its check here
// (`SetCanPurchaseFunc`); `Payment::Purchase(skuId, quantity, price)` asks `CanPurchase(price)`.
// With no check installed the gate allows every purchase (`StatusCode` -1) and logs why.
//
// Threads: the gate is called on the main thread; installing a check is safe from any thread and
// the last installed check wins. The check is called on the caller's thread at the moment of the
// purchase and answers through its observable (one result) on whatever thread it likes; the
// purchase continues on the main thread.
//
// The gate types live in the global namespace so that the installing component and the payment
// feature name them alike.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/async/observable.h"
#include "service_core/core/result.h"

namespace qm {
class Runtime;
}

// What an allowing check reports. The gate itself only ever sets `StatusCode` -1 (no check
// installed); the installing component reports its own codes and how much the player may still
// spend (`RemainingAmount`, in whole currency units). The payment feature reads neither.
struct CanPurchaseResult {
  std::int32_t StatusCode = 0;
  double RemainingAmount = 0;
};

// Why a check refused. `RawMessage` is an English reason for logs; `LocalizationMessage` is the
// player's explanation in the current language, the only field the payment feature reads.
struct CanPurchaseError {
  std::int32_t StatusCode = 0;
  std::string RawMessage;
  std::string LocalizationMessage;

  std::string ToString() const { return std::to_string(StatusCode) + " " + RawMessage; }
};

// The named result of a check. Checks may answer with the plain `Base` value as well.
class CheckCanPurchase
    : public Quillmarsh::Services::Core::Result<CanPurchaseResult, CanPurchaseError> {
 public:
  using Base = Quillmarsh::Services::Core::Result<CanPurchaseResult, CanPurchaseError>;
  CheckCanPurchase() = default;
  explicit CheckCanPurchase(const Base& result) : Base(result) {}
};

// The value a check's observable emits.
using CanPurchaseOutcome = CheckCanPurchase::Base;

// A check: from the price in hundredths of the currency unit (as the game module passes it) to an
// observable of one outcome. Ok allows the purchase; an error refuses it.
using CanPurchaseFunc = std::function<qm::Observable<CanPurchaseOutcome>(double price)>;

class RealNameStateManager {
 public:
  // The gate of the current runtime, made on first use (safe against concurrent first use).
  static RealNameStateManager& Instance();

  // Installs `func` in place of any earlier check; an empty function removes the check.
  void SetCanPurchaseFunc(CanPurchaseFunc func);

  // Calls the installed check at once with `price` and returns its observable unchanged. With no
  // check: logs that none is installed and returns Ok(`StatusCode` -1, `RemainingAmount` 0).
  qm::Observable<CanPurchaseOutcome> CanPurchase(double price);

  // The runtime's way of making the slot.
  static std::unique_ptr<RealNameStateManager> MakeDefault(qm::Runtime&);

 private:
  RealNameStateManager() = default;

  std::mutex mutex_;
  CanPurchaseFunc _canPurchaseFunc;
};
