/*
 * Adds the account items to a menu, or nothing when no session is running, and looks the session
 * up again on each click.
 */
#include "account_menu.h"

#include "account_session.h"
#include "platform/engine/handle.h"
#include "sample_menu.h"

namespace orvane {

void AccountMenu::AddTo(SampleMenu& menu) {
  auto* session = AccountSession::Current();
  if (!session) return;
  const qm::engine::Handle<SampleMenu> handle(menu);
  menu.AddItem("Account", "Account", [] {
    if (auto* current = AccountSession::Current()) current->OpenAccountPage();
  });
  menu.AddItem("LogOut", "Log out", [handle] {
    auto* current = AccountSession::Current();
    if (!current) return;
    if (!current->SignedIn()) {
      if (auto* shown = handle.TryGet()) shown->SetStatus("Nobody is signed in");
      return;
    }
    current->SignOut();
  });
  // The menu is attached first, so its status line is filled before sign-in begins.
  session->FollowWith(handle);
  session->SignInAtStart();
}

}  // namespace orvane
