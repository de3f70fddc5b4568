#pragma once

// The sample game's mailbox, as a game reads the player's mail through the SDK.
//
// "Mailbox" on the menu opens a small screen over it with the signed-in player's mails from the
// game's mail service (`Mail::GetMailsAsync`), one row each: a dot marks an unread mail, "gift"
// one whose attachments wait. A row shows the mail and marks it read (`ReadMailsAsync`); "Claim"
// takes its attachments through the SDK's rate-limited claim (`AcceptAttachmentsObserverable`),
// and the status line says what came, or why nothing did. "Back" closes the screen.
//
// The SDK's mailbox tasks and the claim's result come on its threads; every one of them is moved
// to the main thread here before it touches the screen. Main thread only. The mailbox feature is
// made once, on the SDK's HTTP client, and kept in a runtime slot.

#include <string>

namespace orvane {

class SampleMenu;

class Mailbox {
 public:
  // The screen's object, as it is found by path ("Mailbox(Clone)/Card/List/Mail0").
  static constexpr const char* kObjectName = "Mailbox(Clone)";

  // Adds "Mailbox" to the menu.
  static void AddTo(SampleMenu& menu);
  // Opens the screen and lists the mails; the menu's status line says so when nobody is signed in.
  static void Open();
  static void Close();
};

}  // namespace orvane
