#pragma once

// The sample game's messages, as a game talks to the company's message broker through the SDK.
//
// The first press of "Messages" on the menu connects the SDK's `MessagingClient` to the broker as
// the signed-in player (the broker takes the player's session token as its password) and opens a
// two-way channel on the topic "orvane/echo/<player id>": the client subscribes to what the
// broker sends there and publishes to it. Each later press publishes one numbered message; the
// broker hands it back on the channel, and the status line shows it. Signing in as another player
// connects anew.
//
// The client's events and received messages come on its own threads; each is moved to the main
// thread here. Main thread only; the client lives in a runtime slot and ends with the runtime.

#include <string>

namespace orvane {

class SampleMenu;

class Messages {
 public:
  // The game's id at the broker: the first part of every client id.
  static constexpr int kGameId = 7;

  // Adds "Messages" to the menu.
  static void AddTo(SampleMenu& menu);
};

}  // namespace orvane
