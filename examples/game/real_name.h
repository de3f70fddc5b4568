#pragma once

// The real-name and minors' checks, as a game published in China or Vietnam runs them.
//
// Once per process the game starts the SDK's server clock from the gateway's time, and makes one
// `RealNameClient` and one `AntiAddictionClient` (making the second installs the purchase check,
// so from then on every purchase asks the minors' rules first). After every sign-in it checks
// the player's identity, and when that passes, whether the player may play now. The SDK shows
// its own forms, notices and blocking dialog; the game only tells the player on the menu's
// status line what came of the checks. Where the distribution has no such rules both checks
// pass at once.
//
// Main thread only.

#include <cstdint>

namespace orvane {

class SampleMenu;

class RealNameChecks {
 public:
  // Starts the clock and makes the clients the first time, and adds "Play limits" to the menu
  // where the distribution has the rules: it asks whether the player may play now.
  static void AddTo(SampleMenu& menu);
  // The checks after a successful sign-in.
  static void OnSignedIn();
  // After a completed purchase: its amount, as the identity-check service expects it, counts
  // towards a minor's monthly spending.
  static void ReportPurchase(std::int64_t amount);
};

}  // namespace orvane
