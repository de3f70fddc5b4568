/*
 * Drives the recurring work of the play limits from the engine's update: play-time reports, record
 * updates, heartbeats and play checks, each with its own due time. `StartPolling` supplies the
 * clients, the session and the check interval; `OnUpdate` then works until `PausePolling` or the
 * end of that session. The clients are held weakly, so after their release a due action just logs
 * a warning. Apart from the timers, each sync of the server time is compared with the open play
 * record, whose start is moved when the clocks disagree.
 */
#include "realname/clients/anti_addiction_poller.h"

#include <cmath>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/text/format.h"
#include "realname/clients/anti_addiction_client.h"
#include "realname/clients/real_name_client.h"
#include "realname/core/server_time_poller.h"
#include "realname/core/signed_in_account.h"

namespace Quillmarsh::RealName::Utils {

namespace {

// A handle rather than a pointer, so a destroyed poller reads as absent and `Instance` makes a new
// one.
struct PollerSlot {
  qm::engine::Handle<AntiAddictionPoller> instance;
};

const char* const kTag = "[AntiAddictionPoller] ";

}  // namespace

// `OnCreated` fills the slot, not this function; without that, the next call would make a second
// poller.
AntiAddictionPoller& AntiAddictionPoller::Instance() {
  auto& slot = qm::Slot<PollerSlot>();
  if (AntiAddictionPoller* alive = slot.instance.TryGet()) return *alive;
  auto& object = qm::engine::GameObject::Create("AntiAddictionPoller");
  return object.AddComponent<AntiAddictionPoller>();
}

void AntiAddictionPoller::OnCreated() {
  qm::Slot<PollerSlot>().instance = qm::engine::Handle<AntiAddictionPoller>(*this);
  // The subscription captures a handle, so a sync that arrives after the component is destroyed
  // does nothing.
  const qm::engine::Handle<AntiAddictionPoller> self(*this);
  clockSubscription_.Reset();
  clockSubscription_ =
      ServerTimePoller::Instance().OnSyncServerTimeSuccess.Subscribe([self](std::int64_t t) {
        if (auto* poller = self.TryGet()) poller->OnSyncServerTimeSuccess(t);
      });
  // Without this, loading another scene would destroy the holder object and end the polling.
  Owner().KeepAcrossLoads();
}

void AntiAddictionPoller::OnQuit() {
  qm::Slot<PollerSlot>().instance.Reset();
}

float AntiAddictionPoller::RealTime() {
  return static_cast<float>(qm::engine::Engine::Current().RealTime());
}

// May be called while polling runs: it takes over the new session and clients and restarts the
// wait for the check. At real time 100 with an interval of 30 the first check is due at 130; a
// second call at 120 moves it to 150. The other three due times are left alone.
void AntiAddictionPoller::StartPolling(
    const std::shared_ptr<Client::RealNameClient>& realNameClient,
    const std::shared_ptr<Client::AntiAddictionClient>& antiAddictionClient, float interval) {
  const auto policy =
      antiAddictionClient ? antiAddictionClient->CurrenAntiAddictionPolicy : nullptr;
  qm::Log::Info(qm::text::Format("[AntiAddictionPoller] Start Polling, interval: {0}, policy: {1}",
                                 interval, policy ? policy->PolicyName() : std::string("null")));
  _pollingInterval = interval;
  _isPolling = true;
  _session = SignedInAccount::Session();
  _realNameClient = realNameClient;
  _antiAddictionClient = antiAddictionClient;
  _nextPollingTime = RealTime() + interval;
}

// Clears the flag and nothing else: a check already sent keeps its subscription.
void AntiAddictionPoller::PausePolling() {
  qm::Log::Info(std::string(kTag) + "Pause Polling");
  _isPolling = false;
}

void AntiAddictionPoller::OnUpdate() {
  if (!_isPolling) return;
  // The limits are the session's that started them: a silent logout raises no event that pauses
  // the poller, and nobody's play is to be checked on the login screen.
  if (!_session.IsCurrent()) {
    qm::Log::Info(std::string(kTag) + "The session of the polling has ended");
    PausePolling();
    return;
  }
  // Each due time is set before its action, counting from now, so a long stall gives one run and
  // not a burst. A check due at 130 but reached at 200 runs once, and the next is due at 230.
  if (RealTime() >= _nextReportGameTime) {
    _nextReportGameTime = RealTime() + _reportGameInterval;
    ReportGameTime();
  }
  if (RealTime() >= _nextUpdateGameTimeCacheTime) {
    _nextUpdateGameTimeCacheTime = RealTime() + _updateGameTimeCacheInterval;
    UpdateGameTimeCache();
  }
  if (RealTime() >= _nextHeartbeatTime) {
    _nextHeartbeatTime = RealTime() + _heartbeatInterval;
    HeartBeat();
  }
  if (RealTime() >= _nextPollingTime) {
    _nextPollingTime = RealTime() + _pollingInterval;
    CheckCanPlay();
  }
}

// The returned `shared_ptr` keeps the client alive through the action. Null skips this action, but
// polling goes on.
std::shared_ptr<Client::AntiAddictionClient> AntiAddictionPoller::ClientFor(
    const char* action) const {
  auto client = _antiAddictionClient.lock();
  if (!client) {
    qm::Log::Warning(std::string(kTag) + "AntiAddictionClient is null");
    return nullptr;
  }
  qm::Log::Info(std::string(kTag) + action);
  return client;
}

void AntiAddictionPoller::ReportGameTime() {
  if (auto client = ClientFor("Performing GameTime Report")) {
    client->UploadGameTime(_realNameClient.lock());
  }
}

void AntiAddictionPoller::UpdateGameTimeCache() {
  if (auto client = ClientFor("Performing Update GameTime Cache")) client->UpdateGameTimeCache();
}

void AntiAddictionPoller::HeartBeat() {
  if (auto client = ClientFor("Performing HeartBeat")) client->HeartBeat();
}

void AntiAddictionPoller::CheckCanPlay() {
  if (auto client = ClientFor("Performing Anti-Addiction Check")) {
    // Drops the previous check's subscription first, so that one check at a time is listened to.
    checks_.Clear();
    checks_ += client->CanPlayWithUI(_realNameClient.lock(), client).Subscribe();
  }
}

void AntiAddictionPoller::OnSyncServerTimeSuccess(std::int64_t serverTimeUnix) {
  if (!_isPolling) return;
  auto client = _antiAddictionClient.lock();
  if (!client) return;
  const std::int64_t start = client->StartUnixTime;
  // The engine's clock doesn't follow the server's corrections, which makes it the measure for the
  // tests below.
  const float elapsed = RealTime() - client->StartRealtimeSinceStartup;
  bool repair = false;
  // No tolerance here: a record can't start in the future, so a start of 1000 is repaired at a
  // server time of 999. Equal times need no repair.
  if (serverTimeUnix < start) {
    qm::Log::Info(
        qm::text::Format("[MT] OnSyncServerTimeSuccess The record starts after the server time, "
                         "server:{0} start:{1}",
                         serverTimeUnix, start));
    repair = true;
  } else if (serverTimeUnix > start) {
    const float byServer = static_cast<float>(serverTimeUnix - start);
    // Two minutes of difference are accepted. With a start of 1000 and a server time of 1700, an
    // elapsed time of 650 differs by 50 and stays; 60 differs by 640 and is repaired.
    if (std::fabs(elapsed - byServer) > 120.0f) {
      qm::Log::Info(qm::text::Format(
          "[MT] OnSyncServerTimeSuccess The record disagrees with the real time, server:{0} "
          "start:{1} elapsed by server:{2} elapsed real time:{3}",
          serverTimeUnix, start, byServer, elapsed));
      repair = true;
    }
  }
  if (!repair) return;
  // Counts back from the server time by the real time played, with fractions cut off: 1700 and
  // 60.9 give a start of 1640.
  client->RepairPlayTimeRecord(serverTimeUnix - static_cast<std::int64_t>(elapsed));
}

}  // namespace Quillmarsh::RealName::Utils
