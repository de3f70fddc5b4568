#pragma once

// Keeps the minors' limits alive during play: on the engine's real time it reports play time and
// sends a heartbeat every 300 s, extends the current play record every 180 s and runs the
// can-play check every polling interval. A timer that fell due while paused runs once. When the
// server clock receives a time that disagrees with the play record by more than 120 s, the record
// is replaced by one that starts that much real time before the server time.
//
// A component on the root object "AntiAddictionPoller", kept across scene loads. Main thread; it
// holds both clients weakly. Polling belongs to the session that started it and pauses when that
// session ends.

#include <cstdint>
#include <memory>

#include "platform/async/owner_scope.h"
#include "platform/base/event.h"
#include "platform/engine/component.h"

namespace Quillmarsh::RealName::Client {
class RealNameClient;
class AntiAddictionClient;
}  // namespace Quillmarsh::RealName::Client

namespace Quillmarsh::RealName::Utils {

class AntiAddictionPoller : public qm::engine::Component {
 public:
  static AntiAddictionPoller& Instance();

  void StartPolling(const std::shared_ptr<Client::RealNameClient>& realNameClient,
                    const std::shared_ptr<Client::AntiAddictionClient>& antiAddictionClient,
                    float interval);
  void PausePolling();
  bool IsPolling() const { return _isPolling; }

  // The clock-jump repair.
  void OnSyncServerTimeSuccess(std::int64_t serverTimeUnix);

  void OnCreated() override;
  void OnUpdate() override;
  void OnQuit() override;

 private:
  static float RealTime();
  // The client for a timer's action, with the action's log line; null (and a warning) when gone.
  std::shared_ptr<Client::AntiAddictionClient> ClientFor(const char* action) const;
  void ReportGameTime();
  void UpdateGameTimeCache();
  void HeartBeat();
  void CheckCanPlay();

  bool _isPolling = false;
  qm::OwnerTicket _session;
  float _heartbeatInterval = 300;
  float _nextHeartbeatTime = 0;
  float _nextReportGameTime = 0;
  float _reportGameInterval = 300;
  float _nextUpdateGameTimeCacheTime = 0;
  float _updateGameTimeCacheInterval = 180;
  float _pollingInterval = 30;
  float _nextPollingTime = 0;
  std::weak_ptr<Client::RealNameClient> _realNameClient;
  std::weak_ptr<Client::AntiAddictionClient> _antiAddictionClient;
  qm::Subscription clockSubscription_;
  qm::SubscriptionBag checks_;
};

}  // namespace Quillmarsh::RealName::Utils
