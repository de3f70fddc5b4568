#pragma once

// The process-wide server clock of the real-name and anti-addiction rules. The game module
// installs a server-time source, calls `Initialize` once and may push times (`SetServerTime`) or
// pause it. Between server times the clock moves on from the last one by the engine's real time
// since start-up, recomputed in the fixed step at most once per local interval, so readers see a
// value that moves in steps. Before any server time it answers with the device's UTC time taken
// at the first read, and that value holds until `Initialize` or `SetServerTime`.
//
// A component on the root object "ServerTimePoller", kept across scene loads. Main thread only;
// the source's answers are moved to the main thread before use.

#include <cstdint>
#include <functional>

#include "platform/async/observable.h"
#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/time/date_time.h"

namespace Quillmarsh::RealName::Utils {

class ServerTimePoller : public qm::engine::Component {
 public:
  using ServerTimeSource = std::function<qm::Observable<qm::DateTimeOffset>()>;

  // The one clock; made on an object "ServerTimePoller" when there is none or it was destroyed.
  static ServerTimePoller& Instance();
  // Stores the server-time source; before or after `Initialize`.
  static void SetAutoSyncServerTimeFunc(ServerTimeSource source);

  // One-time set-up; a second call only logs. `customSync` true: the caller pushes times itself.
  void Initialize(bool customSync, const qm::DateTimeOffset& serverTime,
                  float localCalculateInterval = 5, float autoSyncInterval = 60);
  void SetServerTime(const qm::DateTimeOffset& serverTime);
  qm::DateTimeOffset GetCurrentTime();
  void Pause();
  void Resume();

  // Raised on every `SetServerTime` with its time in Unix seconds.
  qm::Event<std::int64_t> OnSyncServerTimeSuccess;

  void OnCreated() override;
  void OnFixedStep() override;
  void OnQuit() override;
  void OnDestroyed() override;

 private:
  static float RealTime();
  void StartAutoSync();

  bool _autoSyncServerTime = true;
  float _lastUpdateTime = 0;
  bool _inited = false;
  qm::DateTimeOffset _lastServerTime;
  float _autoSyncInterval = 60;
  float _localCalculateInterval = 5;
  float _lastServerTimeUpdateSuccess = 0;
  qm::DateTimeOffset _curTime;
  float _lastCalculateTime = 0;
  bool _isPaused = false;
  qm::Subscription fetch_;
};

}  // namespace Quillmarsh::RealName::Utils
