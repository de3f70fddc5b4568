#pragma once

// The menu's account items: "Account" opens the SDK's account page (or the sign-in screen when
// nobody is signed in), "Log out" signs the player out after the SDK's confirmation. The status
// line under the menu then says who is signed in. Main thread only.

namespace orvane {

class SampleMenu;

class AccountMenu {
 public:
  // Adds the items, and signs the player in as the game starts.
  static void AddTo(SampleMenu& menu);
};

}  // namespace orvane
