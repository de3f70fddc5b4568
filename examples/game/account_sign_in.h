#pragma once

// The sample game's sign-in screen: one button per kind of account that the distribution offers
// ("Play as guest", "Sign in with Google", "Sign in with phone" ...) over the menu, and a line for
// what went wrong. A password kind opens the SDK's own login window above it. Main thread only.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "sdk_foundation/config/sdk_types.h"

namespace orvane {

class AccountSignIn : public qm::engine::Component {
 public:
  using UniversalSdkType = ZaraDuz::Config::UniversalSdkType;

  static constexpr const char* kTemplate = "Orvane/SignIn";
  // The screen's object, as it is found by path ("SignIn(Clone)/Card/Choices/Guest").
  static constexpr const char* kObjectName = "SignIn(Clone)";

  struct Choice {
    UniversalSdkType kind;
    std::string label;
  };

  // Shows the screen with these choices (an open one is rebuilt); a click signs in through the
  // current `AccountSession`.
  static AccountSignIn& Show(const std::vector<Choice>& choices);
  // Closes an open screen.
  static void Close();
  static AccountSignIn* TryInstance();

  // The line under the buttons.
  void SetStatus(const std::string& text);
  // Whether the screen dims the menu behind it. The SDK's login window dims the game itself, so
  // the screen stops dimming while that window is up; two dims would darken the game twice.
  void SetDimmed(bool dimmed);

  // The button's object name for a kind: its enumeration name.
  static std::string ChoiceName(UniversalSdkType kind);
};

}  // namespace orvane
