#include "real_name.h"

#include <exception>
#include <memory>
#include <string>

#include "account_session.h"
#include "accounts/sdk_events.h"
#include "launcher/hotfix/global.h"
#include "launcher/states/quillmarsh_service.h"
#include "platform/base/console.h"
#include "platform/base/event.h"
#include "platform/base/runtime.h"
#include "platform/engine/handle.h"
#include "realname/clients/anti_addiction_client.h"
#include "realname/clients/real_name_client.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/server_time_poller.h"
#include "sample_menu.h"

namespace orvane {
namespace {

using Quillmarsh::RealName::Client::AntiAddictionClient;
using Quillmarsh::RealName::Client::RealNameClient;
using Quillmarsh::RealName::Config::RealNameConfigManager;
using Quillmarsh::RealName::Utils::ServerTimePoller;
using Quillmarsh::Services::Accounts::Sdk::SdkEvents;
namespace Model = Quillmarsh::RealName::Model;

// What the checks keep for the life of the process: a runtime slot, so that nothing outlives
// the runtime and a restarted app starts afresh. Slots are told apart by type name, so the name
// is one that no other part of the process uses.
struct RealNameCheckState {
  bool started = false;
  bool clockReady = false;
  bool signInWaiting = false;
  std::shared_ptr<RealNameClient> realName;
  std::shared_ptr<AntiAddictionClient> antiAddiction;
  qm::engine::Handle<SampleMenu> menu;
  qm::Subscription clock;
  qm::Subscription identity;
  qm::Subscription limits;
  qm::Subscription ask;
  qm::SubscriptionBag reports;
};

RealNameCheckState& State() {
  return qm::Runtime::Current().Get<RealNameCheckState>();
}

bool RulesApply() {
  const auto& config = RealNameConfigManager::Instance();
  return config.IsRealNameEnabled() || config.IsAntiAddictionEnabled();
}

// Where the distribution has no such rules the checks pass at once, and the status line keeps
// what the account said.
void Status(const std::string& text) {
  qm::Log::Info("[Orvane] " + text);
  if (!RulesApply()) return;
  if (auto* menu = State().menu.TryGet()) menu->SetStatus(text);
}

// The player-facing text of a check's error, with its code for the developer.
std::string Explain(const Model::RealNameError& error) {
  return error.LocalizationMessage.value_or(error.RawMessage.value_or("")) + " (" +
         std::to_string(error.StatusCode) + ")";
}

// The account line, so that the status still says who plays.
std::string WhoIsPlaying() {
  const auto* session = AccountSession::Current();
  return session && session->SignedIn() ? session->Describe() + " · " : std::string();
}

void CheckLimits() {
  auto& state = State();
  state.limits = state.antiAddiction->CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
                     .Subscribe([](const Model::CheckAntiAddictionStatus::Base& outcome) {
                       // A refusal is already on screen in the SDK's dialog.
                       Status(outcome.IsOk() ? WhoIsPlaying() + "identity checked"
                                             : "Play is limited: " + Explain(outcome.Error()));
                     });
}

void CheckIdentity() {
  auto& state = State();
  const auto startsAt = ServerTimePoller::Instance().GetCurrentTime();
  try {
    state.identity = state.realName->CheckStatus(startsAt).Subscribe(
        [](const Model::CheckRealNameStatus::Base& outcome) {
          if (outcome.IsOk()) {
            CheckLimits();
            return;
          }
          // The form has already signed the player out or asked the app to quit.
          switch (outcome.Error().StatusCode) {
            case Model::Code(Model::RealNameErrorCode::ChangeAccount):
              Status("Signed out: sign in with another account");
              break;
            case Model::Code(Model::RealNameErrorCode::QuitGame):
              Status("Leaving the game");
              break;
            default:
              Status("Identity not verified: " + Explain(outcome.Error()));
          }
        });
  } catch (const std::exception& e) {
    // A login type without a row in the distribution's rules: a mistake of the build.
    qm::Log::Error("[Orvane] The real-name rules have no row for this sign-in: " +
                   std::string(e.what()));
    Status("This sign-in has no real-name rules in the distribution");
  }
}

// The gateway's time starts the clock, which then fetches it again every minute by itself.
void StartClock() {
  auto sdk = Generated::QuillmarshSdkClient::QuillmarshService::GetSdk();
  const std::weak_ptr<Quillmarsh::Services::Core::QuillmarshServiceCore> core = sdk->core;
  ServerTimePoller::SetAutoSyncServerTimeFunc([core]() -> qm::Observable<qm::DateTimeOffset> {
    if (auto alive = core.lock()) return alive->GetUtcDateTimeFromRemoteServer();
    return qm::Observables::Empty<qm::DateTimeOffset>();
  });
  State().clock =
      sdk->core->GetUtcDateTimeFromRemoteServer().ObserveOnMainThread().Take(1).Subscribe(
          [](const qm::DateTimeOffset& now) {
            ServerTimePoller::Instance().Initialize(false, now);
            auto& state = State();
            state.clockReady = true;
            if (std::exchange(state.signInWaiting, false)) CheckIdentity();
          },
          [](std::exception_ptr) {
            // Without the gateway's time the clock runs on the device's until the next fetch.
            ServerTimePoller::Instance().Initialize(false,
                                                    ServerTimePoller::Instance().GetCurrentTime());
            auto& state = State();
            state.clockReady = true;
            if (std::exchange(state.signInWaiting, false)) CheckIdentity();
          });
}

void Start() {
  auto& state = State();
  state.started = true;
  if (!Builtin::Runtime::Global::Current().sdk) return;  // offline play: no SDK, no checks
  StartClock();
  auto sdk = Generated::QuillmarshSdkClient::QuillmarshService::GetSdk();
  state.realName = RealNameClient::Create(sdk->httpClient, sdk->core->Endpoint());
  state.antiAddiction = AntiAddictionClient::Create(state.realName);

  auto& events = SdkEvents::All();
  events.LoginResultAction.Add([](const Quillmarsh::Services::Accounts::Sdk::AccountResult& r) {
    if (r && r->IsOk()) RealNameChecks::OnSignedIn();
  });
  // The game would pause its own screen while the SDK's forms and dialogs are up.
  events.ShouldShowRealNameView.Add(
      [](const std::string& form) { qm::Log::Info("[Orvane] identity form " + form + " opened"); });
  events.ShouldCloseRealNameView.Add(
      [](const std::string& form) { qm::Log::Info("[Orvane] identity form " + form + " closed"); });
  events.ShouldShowAntiAddictionView.Add(
      [](const std::string&) { qm::Log::Info("[Orvane] play-limit dialog opened"); });
  events.ShouldCloseAntiAddictionView.Add(
      [](const std::string&) { qm::Log::Info("[Orvane] play-limit dialog closed"); });
}

// Whether the player may play at this moment, as the rules see it now.
void AskPlayLimits() {
  auto& state = State();
  if (!state.antiAddiction) return;
  state.ask = state.antiAddiction->CanPlayNoStrict(state.realName)
                  .Subscribe([](const Model::CheckCanPlay::Base& outcome) {
                    if (outcome.IsOk()) {
                      const auto& said = outcome.Data().LocalizationMessage;
                      Status("You may play now" + (said ? " · " + *said : std::string()));
                      return;
                    }
                    Status("Not now: " + Explain(outcome.Error()));
                  });
}

}  // namespace

void RealNameChecks::AddTo(SampleMenu& menu) {
  auto& state = State();
  state.menu = qm::engine::Handle<SampleMenu>(menu);
  if (!state.started) Start();
  if (!state.realName || !RulesApply()) return;
  menu.AddItem("PlayLimits", "Play limits", [] { AskPlayLimits(); });
}

void RealNameChecks::OnSignedIn() {
  auto& state = State();
  if (!state.realName) return;
  if (!state.clockReady) {
    state.signInWaiting = true;
    return;
  }
  CheckIdentity();
}

void RealNameChecks::ReportPurchase(std::int64_t amount) {
  auto& state = State();
  if (!state.antiAddiction || !RulesApply()) return;
  state.reports +=
      state.antiAddiction->UploadPurchasedAmountObservable(state.realName, amount)
          .Subscribe([](const Model::UploadPurchasedAmount::Base& outcome) {
            if (!outcome.IsOk())
              qm::Log::Warning("[Orvane] purchase not reported: " + outcome.Error().ToString());
          });
}

}  // namespace orvane
