#pragma once

// The player's account in the sample game. `Start` bootstraps the SDK's accounts facade once the
// SDK has started and keeps it for as long as the game runs (the facade keeps its handlers only
// while it lives). `SignInAtStart` signs the player in as a game does when it opens: a kept
// session is renewed without asking; otherwise, or when the renew fails, the sign-in screen
// offers the distribution's kinds of account. The menu's account items call the rest.
//
// Who is signed in is the SDK's to say: `AccountStateManager::Instance()->HasLoggedIn()`, and
// the events `SdkEvents::All().LoginResultAction`, `LogoutAction` and `OnAccountChange` (a switch
// of user in the channel's own UI), which this file also listens to in order to keep the menu's
// status line current.
//
// Main thread only. The session is kept in a runtime slot, so the module holds no globals.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/account_sdk.h"
#include "platform/engine/handle.h"

namespace orvane {

class SampleMenu;

class AccountSession {
 public:
  using UniversalSdkType = ZaraDuz::Config::UniversalSdkType;

  // Bootstraps the accounts facade on the started SDK. Null, with a logged line, when the SDK did
  // not start (the game then runs without accounts).
  static AccountSession* Start();
  // The session of this run; null before `Start` or without the SDK.
  static AccountSession* Current();

  // Renews a kept session, or shows the sign-in screen.
  void SignInAtStart();
  // Signs in with `kind`: a channel through its agent, a guest on the device, a password account
  // through the SDK's login window. The sign-in screen closes when it succeeds.
  void SignIn(UniversalSdkType kind);
  // After the SDK's confirmation dialog; the sign-in screen comes back once it is done.
  void SignOut();
  // The SDK's account page, for a signed-in player.
  void OpenAccountPage();

  bool SignedIn() const;
  // The kinds of account the sign-in screen offers: those of the distribution that can sign in
  // here (a channel needs its account agent).
  std::vector<UniversalSdkType> OfferedKinds() const;
  // The menu's status line for the current player; no token or other secret.
  std::string Describe() const;

  // The menu whose status line follows the account.
  void FollowWith(qm::engine::Handle<SampleMenu> menu);

  const std::shared_ptr<Quillmarsh::Services::Accounts::AccountSdk>& Sdk() const { return sdk_; }

  // The runtime's end: lets go of the facade and the SDK's events before the SDK goes.
  void Stop();

 private:
  void Refresh();
  void ShowSignIn();
  void OnSignInResult(UniversalSdkType kind,
                      const Quillmarsh::Services::Accounts::AccountSdk::LoginGenericResult& result);

  std::shared_ptr<Quillmarsh::Services::Accounts::AccountSdk> sdk_;
  qm::engine::Handle<SampleMenu> menu_;
  std::vector<std::function<void()>> detach_;
};

}  // namespace orvane
