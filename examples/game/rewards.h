#pragma once

// The sample game's reward video, as a game pays a player for watching an ad through the SDK.
//
// "Reward video" on the menu shows the distribution's rewarded ad (the ad slot "reward") through
// the SDK's ad agent, when one is ready; otherwise it asks for one to load and says so. The game
// grants its reward, 10 gems, only when the ad reports that it was watched to the end (the show's
// complete callback); a video closed early or failed grants nothing. Each show asks for the next
// video as it closes.
//
// A distribution whose app parameter "customAdInit" is "true" leaves the start of the ad SDK to
// the game: it starts on the first press here.
//
// Main thread only: the agent runs the show's callbacks there. What the rewards keep lives in a
// runtime slot.

namespace orvane {

class SampleMenu;

class Rewards {
 public:
  static constexpr const char* kSlot = "reward";
  static constexpr int kGemsPerVideo = 10;

  // Adds "Reward video" to the menu.
  static void AddTo(SampleMenu& menu);
  // The gems this run has granted.
  static int Gems();
};

}  // namespace orvane
