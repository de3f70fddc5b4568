// The tour's account steps: the sample game signs the player in before anything else, since its
// sign-in screen covers the menu. A fresh phone meets the sign-in screen; a phone that kept a
// session renews it without asking. Every distribution ends signed in, for the features after it.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "account_ui/account_sdk_ui_facade.h"
#include "account_ui/kit/ui_window_dialog.h"
#include "accounts/account_state_manager.h"
#include "host/sandbox_phone.h"
#include "host/tour_driver.h"
#include "host/tour_steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/text/enum_names.h"
#include "sandbox/android/channel_accounts_stand_in.h"
#include "sandbox/gateway/gateway.h"

namespace qm::host {
namespace {

using Quillmarsh::Services::Accounts::Sdk::AccountSdkUIFacade;
using Quillmarsh::Services::Accounts::Sdk::AccountStateManager;
using Quillmarsh::Services::Accounts::Utils::UI::UIWindowDialog;
using ZaraDuz::Config::UniversalSdkType;

const std::string kSignIn = "SignIn(Clone)";
const std::string kChoices = kSignIn + "/Card/Choices/";

bool SignedIn() {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->HasLoggedIn();
}

bool SignInShown(TourDriver& tour) {
  const auto* screen = tour.Engine().Find(kSignIn);
  return screen && screen->ActiveInHierarchy();
}

std::int64_t SignedInId() {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->HasLoggedIn() ? manager->State->User->Id : 0;
}

std::size_t RequestsTo(SandboxPhone& phone, const std::string& path) {
  const auto* gateway = phone.LocalGateway();
  return gateway ? gateway->RequestsTo(path).size() : 0;
}

// Clicks the choice and waits until the player is signed in and the screen has gone.
void SignInWith(TourDriver& tour, const std::string& choice) {
  tour.Click(kChoices + choice);
  const bool done =
      tour.RunUntil(std::chrono::seconds(20), [&] { return SignedIn() && !SignInShown(tour); });
  if (!done && SignInShown(tour)) {
    Expect(false,
           "still signed out; the screen says \"" + tour.TextAt(kSignIn + "/Card/Status") + "\"");
  }
  Expect(done, "still signed out after 20 seconds");
  tour.Frames(30);  // the SDK's "signed in" toast
}

// Signed in with `kind`, as the SDK's state and the menu's status line say. The status line is
// the game's one line for every feature, so a later feature's words may replace it.
void ExpectSignedInWith(TourDriver& tour, ZaraDuz::Config::UniversalSdkType kind) {
  const auto manager = AccountStateManager::Instance();
  Expect(manager && manager->HasLoggedIn(), "not signed in");
  const auto by = manager->State->Session.LoginBy;
  Expect(by == kind, "signed in with " + qm::EnumName(by));
  const auto status = tour.TextAt(kMenuStatus);
  std::printf("  status: %s\n", status.c_str());
  Expect(status != "Not signed in", "the status reads \"" + status + "\"");
}

// "Log out" on the menu, then the SDK's confirmation dialog; the sign-in screen comes back.
void LogOut(TourDriver& tour, const std::string& shot) {
  tour.Click(kMenuItems + "LogOut");
  tour.Frames(10);
  auto* dialog = tour.Engine().FindObjectOfType<UIWindowDialog>();
  Expect(dialog != nullptr, "no confirmation dialog");
  if (!shot.empty()) tour.Screenshot(shot);
  tour.Click(dialog->Owner().Path() + "/DialogContent/Btns/AgreeBtn");
  const bool out =
      tour.RunUntil(std::chrono::seconds(10), [&] { return !SignedIn() && SignInShown(tour); });
  Expect(out, "still signed in, or no sign-in screen, after the logout");
  tour.Frames(10);
}

// A kept session renews by itself: no login request, no sign-in screen.
bool RenewTour(TourDriver& tour, SandboxPhone& phone) {
  return tour.Step("the kept session is renewed without the login window", [&] {
    const bool renewed = tour.RunUntil(std::chrono::seconds(20), [] { return SignedIn(); });
    Expect(renewed, "not signed in after 20 seconds");
    tour.Frames(30);
    Expect(!SignInShown(tour), "the sign-in screen showed");
    Expect(RequestsTo(phone, "/UserAuth/Login") == 0, "a login request went out");
    Expect(RequestsTo(phone, "/UserProfile/GetUserProfile") >= 1, "no profile request went out");
    const auto manager = AccountStateManager::Instance();
    Expect(manager->State->Session.LoginBy == manager->State->CurrentLoginType,
           "renewed as another kind");
    std::printf("  renewed: %s (%s)\n", tour.TextAt(kMenuStatus).c_str(),
                qm::EnumName(manager->State->Session.LoginBy).c_str());
    Expect(tour.TextAt(kMenuStatus) != "Not signed in", "the status says nobody is signed in");
    tour.Screenshot("02-accounts-renewed");
  });
}

bool GlobalTour(TourDriver& tour, SandboxPhone& phone) {
  std::int64_t guest = 0;
  bool ok = tour.Step("signing in as a guest", [&] {
    SignInWith(tour, "Guest");
    ExpectSignedInWith(tour, UniversalSdkType::Guest);
    guest = SignedInId();
    tour.Screenshot("02-accounts-guest");
  });
  ok &= tour.Step("logging out, after the SDK asks", [&] {
    LogOut(tour, "02-accounts-logout");
    tour.Screenshot("02-accounts-signed-out");
  });
  ok &= tour.Step("signing in with Google, through the channel's own login", [&] {
    phone.ChannelAccounts().SignInAs("tour-player", "Tour Player", "GoogleAccount");
    SignInWith(tour, "Google");
    ExpectSignedInWith(tour, UniversalSdkType::Google);
    Expect(SignedInId() != guest, "Google signed in as the guest");
    tour.Screenshot("02-accounts-google");
  });
  ok &= tour.Step("logging out and playing as the same guest again", [&] {
    LogOut(tour, "");
    SignInWith(tour, "Guest");
    ExpectSignedInWith(tour, UniversalSdkType::Guest);
    Expect(SignedInId() == guest,
           "a new guest: " + std::to_string(SignedInId()) + " after " + std::to_string(guest));
  });
  return ok;
}

}  // namespace

bool AccountTour(TourDriver& tour, SandboxPhone& phone) {
  bool fresh = false;
  bool ok = tour.Step("the game signs the player in as it starts", [&] {
    const bool decided =
        tour.RunUntil(std::chrono::seconds(20), [&] { return SignedIn() || SignInShown(tour); });
    Expect(decided, "neither signed in nor asked after 20 seconds");
    tour.Frames(5);
    fresh = SignInShown(tour);
    if (fresh) {
      std::printf("  nobody is signed in on this phone: the sign-in screen shows\n");
      tour.Screenshot("02-accounts-sign-in");
    }
  });
  if (!ok) return false;
  if (!fresh) return RenewTour(tour, phone);
  const auto& distro = tour.Options().distro;
  if (distro == "global") return GlobalTour(tour, phone);
  const bool guest = distro != "vietnam";
  ok &= tour.Step(guest ? "signing in as a guest" : "signing in with Google", [&] {
    SignInWith(tour, guest ? "Guest" : "Google");
    ExpectSignedInWith(tour, guest ? UniversalSdkType::Guest : UniversalSdkType::Google);
  });
  return ok;
}

}  // namespace qm::host
