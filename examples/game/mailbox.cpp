/*
 * Shows the player's mail in an overlay, marks a mail read when it is picked and claims its gifts.
 * Open resets the state, draws an empty screen and lets ListMails fetch; replies update the list
 * in MailboxState, and Rebuild redraws the rows from it, ending in ShowBody. Rows and callbacks
 * know a mail by its index in that list, so the index is checked against the list's size before
 * use. Replies are brought to the main thread, since their callbacks touch the screen. Close drops
 * the subscriptions along with the screen.
 */
#include "mailbox.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/account_state_manager.h"
#include "launcher/states/quillmarsh_service.h"
#include "mail/mail.h"
#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "sample_menu.h"
#include "screens.h"

namespace orvane {
namespace {

using Quillmarsh::MailService::V1::ApiMailResponse;
using Quillmarsh::MailService::V1::MailErrCode;
using Quillmarsh::Services::Accounts::Features::AcceptItem;
using Quillmarsh::Services::Accounts::Features::Mail;
using Quillmarsh::Services::Accounts::Sdk::AccountStateManager;

constexpr const char* kTemplate = "Orvane/Mailbox";

constexpr const char* kCard = R"xml(
      <node name="Title">
        <Text text="Mailbox" fontSize="$type.title" fontStyle="Bold" color="$color.text" alignment="MiddleCenter"/>
      </node>
      <node name="List">
        <RectTransform sizeDelta="0,0"/>
        <VerticalLayoutGroup spacing="20" childControlWidth="true" childControlHeight="true" childForceExpandWidth="true" childForceExpandHeight="false"/>
      </node>
      <node name="Body">
        <Text text="" fontSize="$type.body" color="$color.textSecondary" alignment="UpperLeft" lineSpacing="1.15"/>
      </node>
      <node name="Actions">
        <RectTransform sizeDelta="0,96"/>
        <HorizontalLayoutGroup spacing="24" childControlWidth="true" childControlHeight="true" childForceExpandWidth="true" childForceExpandHeight="true"/>
        <LayoutElement preferredHeight="96"/>
        <include src="ui/fragments/secondary_button" name="Back"/>
        <include src="ui/fragments/primary_button" name="Claim"/>
      </node>
      <node name="Status">
        <Text text="" fontSize="$type.caption" color="$color.text" alignment="MiddleCenter"/>
      </node>)xml";

constexpr const char* kTemplates = R"xml(
      <include src="ui/fragments/secondary_button" name="Row"/>)xml";

// What the mailbox keeps for the life of the process: a runtime slot, so that nothing outlives
// the runtime and a restarted app starts afresh.
struct MailboxState {
  std::shared_ptr<Mail> mail;
  std::vector<ApiMailResponse> mails;
  std::optional<std::size_t> shown;  // the row whose mail the screen shows
  // One subscription per kind of request, held here so that Close can drop a reply still under
  // way.
  qm::Subscription list;
  qm::Subscription read;
  qm::Subscription claim;
};

MailboxState& State() {
  return qm::Runtime::Current().Get<MailboxState>();
}

qm::engine::GameObject* Screen() {
  return qm::engine::Engine::Current().Find(Mailbox::kObjectName);
}

void SetText(const std::string& path, const std::string& text) {
  auto* screen = Screen();
  if (!screen) return;
  TextAt(*screen, path).SetText(text);
}

void Status(const std::string& text) {
  qm::Log::Info("[Orvane] mailbox: " + text);
  SetText("Card/Status", text);
}

bool SignedIn() {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->HasLoggedIn();
}

// The mail feature stands on the SDK's HTTP client, which carries the player's session.
Mail& TheMail() {
  auto& state = State();
  if (!state.mail) {
    state.mail =
        Mail::Create(Generated::QuillmarshSdkClient::QuillmarshService::GetSdk()->httpClient);
  }
  return *state.mail;
}

// True only for an unclaimed mail with at least one attachment. It also guarantees that MailBox is
// set, which Claim relies on when it reads the id.
bool WaitingGifts(const ApiMailResponse& entry) {
  return !entry.IsAccepted && entry.MailBox && entry.MailBox->Attachments &&
         !entry.MailBox->Attachments->empty();
}

// An unread mail titled "Welcome" with a gift waiting reads "• Welcome  · gift"; once read and
// claimed, just "Welcome".
std::string RowLabel(const ApiMailResponse& entry) {
  std::string label = entry.IsRead ? "" : "• ";
  label += entry.MailBox ? entry.MailBox->Title.value_or("(no title)") : "(no title)";
  if (WaitingGifts(entry)) label += "  · gift";
  return label;
}

// Two kinds of item give, say, "5 × gem, 1 × key"; an item without an id shows "?". A mail without
// attachments gives an empty string, which ShowBody takes as no gift line.
std::string Gifts(const ApiMailResponse& entry) {
  std::string text;
  if (!entry.MailBox || !entry.MailBox->Attachments) return text;
  for (const auto& item : *entry.MailBox->Attachments) {
    if (!text.empty()) text += ", ";
    text += std::to_string(item.Count) + " × " + item.Id.value_or("?");
  }
  return text;
}

void ShowBody() {
  auto& state = State();
  std::string body;
  bool claimable = false;
  // With 3 mails, rows 0 to 2 pass; a larger index is treated as nothing picked.
  if (state.shown && *state.shown < state.mails.size()) {
    const auto& entry = state.mails[*state.shown];
    if (entry.MailBox) {
      body = entry.MailBox->Content.value_or("");
      if (const auto gifts = Gifts(entry); !gifts.empty()) {
        body += std::string("\n") + (entry.IsAccepted ? "Claimed: " : "Attached: ") + gifts;
      }
    }
    claimable = WaitingGifts(entry);
  } else if (!state.mails.empty()) {
    body = "Pick a mail to read it.";
  }
  SetText("Card/Body", body);
  // Claim is enabled only for a picked mail with gifts still waiting, so it turns off when a
  // claimed mail is redrawn.
  if (auto* screen = Screen()) {
    ButtonAt(*screen, "Card/Actions/Claim").SetInteractable(claimable);
  }
}

void ShowMail(std::size_t row);

void Rebuild() {
  auto* screen = Screen();
  if (!screen) return;
  auto* list = screen->Find("Card/List");
  auto* row = screen->Find("Templates/Row");
  if (!list || !row) throw qm::MissingObjectError("the mailbox has no list or row template");
  // Old rows are switched off before Destroy, so that they take no place in the layout beside the
  // new ones even if they are removed later.
  for (auto* child : list->Children()) {
    child->SetActive(false);
    child->Destroy();
  }
  const auto& mails = State().mails;
  for (std::size_t i = 0; i < mails.size(); ++i) {
    auto& button = qm::engine::Instantiate(*row, list);
    button.SetName("Mail" + std::to_string(i));
    button.SetActive(true);
    TextAt(button, "Text").SetText(RowLabel(mails[i]));
    // The handler holds the row's index, which stays right because each replacement or clearing of
    // the list is followed by a Rebuild.
    ButtonAt(button, "").OnClick().AddListener([i] { ShowMail(i); }).Detach();
  }
  ShowBody();
}

void ListMails() {
  Status("Fetching your mail…");
  State().list =
      qm::Observables::DeferTask([] { return TheMail().GetMailsAsync(std::nullopt); })
          .ObserveOnMainThread()
          .Subscribe(
              [](const Quillmarsh::MailService::V1::GetMailsResponse& reply) {
                auto& state = State();
                // The reply replaces the whole list, so an index picked earlier may no longer
                // stand for the same mail and is cleared before the redraw. A reply without mails
                // counts as an empty list.
                state.mails = reply.Mails.value_or(std::vector<ApiMailResponse>{});
                state.shown.reset();
                Rebuild();
                Status(state.mails.empty() ? "No mail"
                                           : std::to_string(state.mails.size()) + " mails");
              },
              [](std::exception_ptr error) {
                qm::Log::Exception(error, "[Orvane] the mail list failed");
                Status("The mail service did not answer; try again later");
              });
}

// Shows the text at once from the list already fetched; only an unread mail then needs a request,
// to tell the service that it was read.
void ShowMail(std::size_t row) {
  auto& state = State();
  if (row >= state.mails.size() || !state.mails[row].MailBox) return;
  state.shown = row;
  ShowBody();
  auto& entry = state.mails[row];
  if (entry.IsRead) return;
  const auto id = entry.MailBox->MailBoxId;
  state.read = qm::Observables::DeferTask(
                   [id] { return TheMail().ReadMailsAsync(std::vector<qm::Guid>{id}); })
                   .ObserveOnMainThread()
                   .Subscribe(
                       [row](const Quillmarsh::MailService::V1::ReadMailsResponse& reply) {
                         auto& mails = State().mails;
                         // The flag changes only once the service has agreed, so on a failure the
                         // bullet stays and picking the mail again repeats the request.
                         if (reply.ErrCode != MailErrCode::Ok || row >= mails.size()) return;
                         mails[row].IsRead = true;
                         Rebuild();
                       },
                       [](std::exception_ptr error) {
                         qm::Log::Exception(error, "[Orvane] marking a mail read failed");
                       });
}

void Claim() {
  auto& state = State();
  if (!state.shown || *state.shown >= state.mails.size()) return;
  const auto row = *state.shown;
  const auto& entry = state.mails[row];
  if (!WaitingGifts(entry)) return;
  Status("Claiming…");
  // The claim delivers its result on the SDK's pool thread.
  state.claim = TheMail()
                    .AcceptAttachmentsObserverable(std::vector<qm::Guid>{entry.MailBox->MailBoxId})
                    .ObserveOnMainThread()
                    .Subscribe([row](const AcceptItem& result) {
                      auto& mails = State().mails;
                      // Two checks in turn: this one for a call that failed, shown with its status
                      // code, and the next for a service that answered with a code other than Ok.
                      if (!result->IsOk()) {
                        const auto& error = result->Error();
                        Status("Could not claim: " + error.RawMessage.value_or("no reason given") +
                               " (" + std::to_string(error.StatusCode) + ")");
                        return;
                      }
                      if (result->Unwrap().ErrCode != MailErrCode::Ok || row >= mails.size()) {
                        Status("Nothing to claim: it was claimed already");
                        return;
                      }
                      // The game grants the items here, once the service has confirmed the claim.
                      mails[row].IsAccepted = true;
                      mails[row].IsRead = true;
                      Status("Claimed " + Gifts(mails[row]));
                      // Both flags must be set before this: the row then loses its bullet and gift
                      // mark, and if the mail is still the one shown, its body says "Claimed" and
                      // the button is disabled.
                      Rebuild();
                    });
}

}  // namespace

void Mailbox::AddTo(SampleMenu& menu) {
  const qm::engine::Handle<SampleMenu> handle(menu);
  menu.AddItem("Mailbox", "Mailbox", [handle] {
    // Checked on each press, because the player can sign in or out while the menu is up.
    if (!SignedIn()) {
      if (auto* shown = handle.TryGet()) shown->SetStatus("Sign in to read your mail");
      return;
    }
    Open();
  });
}

void Mailbox::Open() {
  // Closing first drops the requests of the earlier screen, whose row numbers belonged to the list
  // cleared below.
  Close();
  auto& root =
      InstantiateScreen(kTemplate, OverlayXml("Mailbox", kCard, kTemplates), "orvane/mailbox.xml");
  TextAt(root, "Card/Actions/Back/Text").SetText("Back");
  TextAt(root, "Card/Actions/Claim/Text").SetText("Claim");
  ButtonAt(root, "Card/Actions/Back").OnClick().AddListener([] { Close(); }).Detach();
  ButtonAt(root, "Card/Actions/Claim").OnClick().AddListener([] { Claim(); }).Detach();
  auto& state = State();
  state.mails.clear();
  state.shown.reset();
  Rebuild();
  ListMails();
}

void Mailbox::Close() {
  auto& state = State();
  // Dropped before the screen goes, and even when none is open, so that no late reply writes to a
  // list or a screen opened afterwards.
  state.list.Reset();
  state.read.Reset();
  state.claim.Reset();
  auto* screen = Screen();
  if (!screen) return;
  CloseScreen(*screen);
}

}  // namespace orvane
