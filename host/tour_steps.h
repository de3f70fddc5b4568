#pragma once

// The tour's parts after the sample game's menu shows: one function per feature of the game, each
// in its own file, run in the order of `kFeatureTours` (host/tour.cpp). Each runs its steps
// through `TourDriver::Step` and answers whether all of them passed. Main thread.

#include <string>

namespace qm::host {

class SandboxPhone;
class TourDriver;

// The sample game's screen, as the tour finds it.
inline const std::string kMenu = "Orvane(Clone)";
inline const std::string kMenuItems = kMenu + "/Card/Items/";
inline const std::string kMenuStatus = kMenu + "/Card/Status";

using FeatureTour = bool (*)(TourDriver& tour, SandboxPhone& phone);

// Signing in: the sign-in screen on a fresh phone, the renewal of a kept session on a restart.
// Leaves the player signed in.
bool AccountTour(TourDriver& tour, SandboxPhone& phone);
// Play, About and the agreements.
bool MenuTour(TourDriver& tour, SandboxPhone& phone);
// The shop, for a signed-in player: the catalogue, a purchase from catalogue to claim through
// the distribution's way of paying, and the order history.
bool ShopTour(TourDriver& tour, SandboxPhone& phone);
// On china and vietnam, after a sign-in: waits for the game's identity check, types a made-up
// adult into the identity form when it opens and confirms it. Nothing on global.
bool SettleRealName(TourDriver& tour, SandboxPhone& phone);
// The real-name checks and minors' rules of china and vietnam.
bool RealNameTour(TourDriver& tour, SandboxPhone& phone);
// Registration, login, the account page's changes of phone and e-mail, password reset and
// logout in the login window, where the distribution has password accounts; ends signed in with
// the new account.
bool AccountUiTour(TourDriver& tour, SandboxPhone& phone);
// Whether the account windows' loading overlay is up; it takes every press while a request runs.
bool AccountsBusy(TourDriver& tour);
// When the app is pausing texted and mailed codes (for a minute after the last one, kept across
// restarts), waits until the pause has ended; false when there was none to wait for.
bool WaitOutCodePause(TourDriver& tour);

// The mailbox: the player's mail listed, one read and its gift claimed.
bool MailTour(TourDriver& tour, SandboxPhone& phone);
// A reward video watched to the end grants the reward; one closed early grants nothing.
bool RewardTour(TourDriver& tour, SandboxPhone& phone);
// A message sent through the desk's broker comes back; skipped, as its title says, without one.
bool MessageTour(TourDriver& tour, SandboxPhone& phone);

}  // namespace qm::host
