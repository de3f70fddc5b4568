/*
 * Keeps one account session in a runtime slot and turns SDK results and events into what the menu
 * and the sign-in screen show. Start must run first: it fills sdk_, and before that, or after
 * Stop, Current returns null. SignInAtStart renews a kept session or opens the screen; a button
 * there calls SignIn, whose result comes back to OnSignInResult. Sign-ins and sign-outs made
 * elsewhere arrive as SDK events and end in the same Refresh and ShowSignIn.
 */
#include "account_session.h"

#include <exception>
#include <utility>

#include "account_sign_in.h"
#include "accounts/account_state_manager.h"
#include "accounts/sdk_events.h"
#include "launcher/hotfix/global.h"
#include "launcher/states/quillmarsh_service.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/text/enum_names.h"
#include "sample_menu.h"
#include "sdk_foundation/agent/agent_hub.h"

namespace orvane {
namespace {

using Quillmarsh::Services::Accounts::AccountSdk;
using Quillmarsh::Services::Accounts::LoginErrorCode;
using Quillmarsh::Services::Accounts::Sdk::AccountResult;
using Quillmarsh::Services::Accounts::Sdk::AccountStateManager;
using Quillmarsh::Services::Accounts::Sdk::SdkEvents;
using UniversalSdkType = AccountSession::UniversalSdkType;

bool IsPasswordKind(UniversalSdkType kind) {
  return kind == UniversalSdkType::Email || kind == UniversalSdkType::Phone ||
         kind == UniversalSdkType::AccountName;
}

std::string KindLabel(UniversalSdkType kind) {
  switch (kind) {
    case UniversalSdkType::Guest:
      return "Guest";
    case UniversalSdkType::Email:
      return "e-mail";
    case UniversalSdkType::Phone:
      return "phone";
    case UniversalSdkType::FaceBook:
      return "Facebook";
    default:
      return qm::EnumName(kind);
  }
}

// The password kinds can share one label: with phone and e-mail both accepted, either kind gives
// "Sign in with phone or e-mail".
std::string ChoiceLabel(UniversalSdkType kind, const AccountStateManager& manager) {
  if (kind == UniversalSdkType::Guest) return "Play as guest";
  if (IsPasswordKind(kind)) {
    const bool phone = manager.AcceptLoginType(UniversalSdkType::Phone);
    const bool email = manager.AcceptLoginType(UniversalSdkType::Email);
    if (phone && email) return "Sign in with phone or e-mail";
    return phone ? "Sign in with phone" : "Sign in with e-mail";
  }
  return "Sign in with " + KindLabel(kind);
}

}  // namespace

AccountSession* AccountSession::Start() {
  auto& runtime = qm::Runtime::Current();
  // A session whose sdk_ was reset by Stop does not count as running, so a later Start bootstraps
  // it again. A second Start on a running one returns here and adds no second set of handlers.
  if (auto* running = runtime.TryGet<AccountSession>(); running && running->sdk_) return running;
  // Offline play: the launcher started the module without the SDK.
  if (!Builtin::Runtime::Global::Current().sdk) {
    qm::Log::Info("[Orvane] no SDK, so the game runs without accounts");
    return nullptr;
  }
  const auto service = Generated::QuillmarshSdkClient::QuillmarshService::GetSdk();
  auto& session = runtime.Get<AccountSession>();
  session.sdk_ = AccountSdk::Bootstrap({.Core = service->core, .Config = service->config});
  // The launcher starts the SDK in Chinese or English; its windows speak the player's language,
  // which is the phone's (the phone-code picker, say, starts on the player's country).
  session.sdk_->SwitchLanguage(qm::engine::DevicePort::Current().Language());

  // Whoever signs the player in or out (this game, the SDK's own pages, a channel's own UI), the
  // menu follows.
  auto& events = SdkEvents::All();
  const auto login = events.LoginResultAction.Add([](const AccountResult&) {
    if (auto* current = Current()) current->Refresh();
  });
  const auto logout = events.LogoutAction.Add([](bool) {
    if (auto* current = Current()) {
      current->Refresh();
      current->ShowSignIn();
    }
  });
  // A switch of user in the channel's own UI; a failed one signs the player out silently.
  const auto change = events.OnAccountChange.Add([](const AccountSdk::LoginGenericResult&) {
    if (auto* current = Current()) {
      current->Refresh();
      // After a switch that left a player signed in this does nothing, because ShowSignIn returns
      // early then; after a failed one it opens the screen.
      current->ShowSignIn();
    }
  });
  session.detach_.push_back([login] { SdkEvents::All().LoginResultAction.Remove(login); });
  session.detach_.push_back([logout] { SdkEvents::All().LogoutAction.Remove(logout); });
  session.detach_.push_back([change] { SdkEvents::All().OnAccountChange.Remove(change); });
  return &session;
}

AccountSession* AccountSession::Current() {
  auto* session = qm::Runtime::Current().TryGet<AccountSession>();
  return session && session->sdk_ ? session : nullptr;
}

void AccountSession::Stop() {
  // Handlers go before the facade, so that no event reaches this session once sdk_ is released.
  // Clearing the list leaves a second Stop with nothing to remove.
  for (const auto& detach : detach_)
    detach();
  detach_.clear();
  sdk_.reset();
}

void AccountSession::FollowWith(qm::engine::Handle<SampleMenu> menu) {
  menu_ = std::move(menu);
  Refresh();
}

void AccountSession::SignInAtStart() {
  if (SignedIn()) {  // the game's scene was built again
    Refresh();
    return;
  }
  if (!sdk_->HasSession()) {
    ShowSignIn();
    return;
  }
  // The kept session says how the player signed in last time; renewing it asks nothing.
  const auto kind = sdk_->StateManager->State->Session.LoginBy;
  qm::Log::Info("[Orvane] renewing the kept " + qm::EnumName(kind) + " session");
  AccountSdk::LoginOptions options;
  options.Type = kind;
  options.AutoRenew = true;
  options.DisableAutoLoginAfterAutoRenew = true;
  // Login can fail in two ways: by throwing at the call, caught below, or through a result that is
  // empty or not ok. Both end with asking the player.
  try {
    sdk_->Login(std::move(options))
        .Subscribe([kind](const AccountSdk::LoginGenericResult& result) {
          // The renewal may end after Stop, so the session is looked up again; null means there is
          // nothing left to update.
          auto* session = Current();
          if (!session) return;
          if (result && result->IsOk()) {
            qm::Log::Info("[Orvane] the kept " + qm::EnumName(kind) + " session is renewed");
            session->Refresh();
          } else {
            qm::Log::Info("[Orvane] the kept session did not renew; asking the player");
            session->ShowSignIn();
          }
        })
        .Detach();
  } catch (const std::exception& error) {
    qm::Log::Warning(std::string("[Orvane] the kept session cannot be renewed here: ") +
                     error.what());
    ShowSignIn();
  }
}

// Starts a sign-in and returns; the screen stays open until OnSignInResult reports success, so
// that a failure can be shown on it and another choice made.
void AccountSession::SignIn(UniversalSdkType kind) {
  if (auto* screen = AccountSignIn::TryInstance()) {
    screen->SetStatus("");
    // The SDK's login window opens over the screen with a dim of its own.
    if (IsPasswordKind(kind)) screen->SetDimmed(false);
  }
  qm::Log::Info("[Orvane] signing in with " + qm::EnumName(kind));
  try {
    // The default options of the kind: a guest or password account renews its kept session
    // first, a channel asks its agent.
    sdk_->Login(kind)
        .Subscribe([kind](const AccountSdk::LoginGenericResult& result) {
          if (auto* session = Current()) session->OnSignInResult(kind, result);
        })
        .Detach();
  } catch (const std::exception& error) {
    qm::Log::Warning(std::string("[Orvane] cannot sign in with ") + qm::EnumName(kind) + ": " +
                     error.what());
    if (auto* screen = AccountSignIn::TryInstance())
      screen->SetStatus("That way to sign in is not available.");
  }
}

void AccountSession::OnSignInResult(UniversalSdkType kind,
                                    const AccountSdk::LoginGenericResult& result) {
  if (result && result->IsOk()) {
    qm::Log::Info("[Orvane] signed in with " + qm::EnumName(kind));
    if (IsPasswordKind(kind)) sdk_->HideUiView();
    AccountSignIn::Close();
    Refresh();
    return;
  }
  // An empty result carries no error to report, so the screen stays as it is.
  if (!result) return;
  const auto& failure = result->Error();
  qm::Log::Info("[Orvane] signing in with " + qm::EnumName(kind) +
                " ended: " + qm::EnumName(failure.Error));
  // Closing the login window is no failure; the choices stay.
  if (failure.Error == LoginErrorCode::Cancelled) {
    // SignIn lifted the dim for a password kind; with the login window closed, the screen has to
    // dim the menu itself again.
    if (auto* screen = AccountSignIn::TryInstance()) screen->SetDimmed(true);
    return;
  }
  if (auto* screen = AccountSignIn::TryInstance()) {
    if (!IsPasswordKind(kind)) screen->SetDimmed(true);
    screen->SetStatus(failure.Description && !failure.Description->empty()
                          ? *failure.Description
                          : "Signing in did not work. Please try again.");
  }
}

void AccountSession::SignOut() {
  if (!SignedIn()) return;
  // The SDK asks first; the logout event brings the sign-in screen back.
  sdk_->Logout(nullptr, /*isNeedWarning=*/true);
}

void AccountSession::OpenAccountPage() {
  if (!SignedIn()) {
    ShowSignIn();
    return;
  }
  sdk_->ShowUiView().ShowAccountData();
}

// Tests each link in turn, so it can be asked even when sdk_ is empty, and then answers false.
bool AccountSession::SignedIn() const {
  return sdk_ && sdk_->StateManager && sdk_->StateManager->HasLoggedIn();
}

std::vector<UniversalSdkType> AccountSession::OfferedKinds() const {
  std::vector<UniversalSdkType> kinds;
  const auto all = sdk_->StateManager->Config->GetAllGrantTypeKey();
  // A null list gives no kinds, and the screen then says that the build offers no way to sign in.
  if (!all) return kinds;
  auto& hub = ZaraDuz::Agent::AgentHub::Instance();
  for (const auto kind : *all) {
    // Guest and password kinds need no agent; any other kind must have one in the hub. Kinds keep
    // the configuration's order, which becomes the order of the buttons.
    const bool here = kind == UniversalSdkType::Guest || IsPasswordKind(kind) ||
                      hub.GetAccountAgent(kind) != nullptr;
    if (here && sdk_->StateManager->AcceptLoginType(kind)) kinds.push_back(kind);
  }
  return kinds;
}

std::string AccountSession::Describe() const {
  if (!SignedIn()) return "Not signed in";
  const auto& state = *sdk_->StateManager->State;
  const auto& user = *state.User;
  std::string who;
  // The first filled field names the player: e-mail, then phone, then account name, then the id. A
  // guest with none of the three and id 42 reads "Signed in as player 42 (Guest)".
  if (user.Email && !user.Email->empty()) {
    who = *user.Email;
  } else if (user.Phone && !user.Phone->empty()) {
    who = *user.Phone;
  } else if (user.AccountName && !user.AccountName->empty()) {
    who = *user.AccountName;
  } else {
    who = "player " + std::to_string(user.Id);
  }
  return "Signed in as " + who + " (" + KindLabel(state.Session.LoginBy) + ")";
}

void AccountSession::Refresh() {
  // A handle is kept instead of a pointer because the menu can go while the session lives on; then
  // there is no line to write.
  if (auto* menu = menu_.TryGet()) menu->SetStatus(Describe());
}

void AccountSession::ShowSignIn() {
  if (SignedIn()) return;
  std::vector<AccountSignIn::Choice> choices;
  for (const auto kind : OfferedKinds())
    choices.push_back({kind, ChoiceLabel(kind, *sdk_->StateManager)});
  AccountSignIn::Show(choices);
}

}  // namespace orvane
