/*
 * Keeps an estimate of the server's time between the moments when the server reports it. Each
 * report stores the time together with the engine's real time at that moment, and the fixed step
 * adds the real time passed since then. The same step starts a fetch from the installed source
 * when one is due, and its answer comes back through `SetServerTime`. The instance handle and the
 * source sit in a slot behind one mutex; the clock's own fields have no lock.
 */
#include "realname/core/server_time_poller.h"

#include <mutex>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/text/format.h"

namespace Quillmarsh::RealName::Utils {

namespace {

// `_mInstance` and `_getServerTimeFunc`.
struct ClockSlot {
  std::mutex mutex;
  qm::engine::Handle<ServerTimePoller> instance;
  ServerTimePoller::ServerTimeSource source;
};

ClockSlot& Shared() {
  return qm::Slot<ClockSlot>();
}

const char* const kTag = "[MT]ServerTimePoller: ";

}  // namespace

ServerTimePoller& ServerTimePoller::Instance() {
  auto& slot = Shared();
  {
    // Held for the lookup alone: `OnCreated` takes this non-recursive mutex too, so creating the
    // component under it would deadlock.
    std::lock_guard lock(slot.mutex);
    if (ServerTimePoller* alive = slot.instance.TryGet()) return *alive;
  }
  auto& object = qm::engine::GameObject::Create("ServerTimePoller");
  // OnCreated stores the instance and keeps the object across loads.
  return object.AddComponent<ServerTimePoller>();
}

void ServerTimePoller::SetAutoSyncServerTimeFunc(ServerTimeSource source) {
  auto& slot = Shared();
  std::lock_guard lock(slot.mutex);
  slot.source = std::move(source);
}

void ServerTimePoller::OnCreated() {
  auto& slot = Shared();
  {
    std::lock_guard lock(slot.mutex);
    slot.instance = qm::engine::Handle<ServerTimePoller>(*this);
  }
  Owner().KeepAcrossLoads();
}

float ServerTimePoller::RealTime() {
  return static_cast<float>(qm::engine::Engine::Current().RealTime());
}

void ServerTimePoller::Initialize(bool customSync, const qm::DateTimeOffset& serverTime,
                                  float localCalculateInterval, float autoSyncInterval) {
  if (_inited) {
    qm::Log::Info(std::string(kTag) + "Already Initialized");
    return;
  }
  _inited = true;
  _autoSyncInterval = autoSyncInterval;
  _localCalculateInterval = localCalculateInterval;
  _lastServerTime = serverTime;
  _curTime = serverTime;
  _lastServerTimeUpdateSuccess = RealTime();
  _autoSyncServerTime = !customSync;
}

void ServerTimePoller::SetServerTime(const qm::DateTimeOffset& serverTime) {
  _lastServerTime = serverTime;
  // Both marks move, so the next local calculation waits a full interval.
  _lastServerTimeUpdateSuccess = _lastCalculateTime = RealTime();
  _curTime = serverTime;
  // Raised after `_curTime` is set, so a handler that reads the clock gets the new time.
  if (!OnSyncServerTimeSuccess.Empty()) OnSyncServerTimeSuccess.Raise(serverTime.ToUnixSeconds());
  qm::Log::Info(std::string(kTag) + "Set ServerTime Success:" + serverTime.ToString());
}

qm::DateTimeOffset ServerTimePoller::GetCurrentTime() {
  // A default date-time means that no time has been set yet.
  if (_curTime != qm::DateTimeOffset()) return _curTime;
  qm::Log::Info(std::string(kTag) + "CurrentTime is default,Return the DateTimeOffset.UtcNow");
  _curTime = qm::DateTimeOffset::UtcNow();
  return _curTime;
}

void ServerTimePoller::Pause() {
  _isPaused = true;
  qm::Log::Info(std::string(kTag) + "Pause");
}

void ServerTimePoller::Resume() {
  _isPaused = false;
  qm::Log::Info(std::string(kTag) + "Resume");
}

void ServerTimePoller::OnFixedStep() {
  // A pause freezes the value, but real time runs on: the first calculation after `Resume` also
  // adds the paused seconds.
  if (_isPaused || !_inited) return;
  const float now = RealTime();
  bool hasSource = false;
  {
    auto& slot = Shared();
    std::lock_guard lock(slot.mutex);
    hasSource = static_cast<bool>(slot.source);
  }
  // Without a source `_lastUpdateTime` stays put, so one installed late is asked at the next step
  // if a sync is due.
  if (now - _lastUpdateTime >= _autoSyncInterval && _autoSyncServerTime && hasSource) {
    _lastUpdateTime = now;
    qm::Log::Info(std::string(kTag) + "Start AutoSyncServerTime");
    StartAutoSync();
  }
  if (now - _lastCalculateTime >= _localCalculateInterval) {
    _lastCalculateTime = now;
    const float elapsed = now - _lastServerTimeUpdateSuccess;
    // Counted from the last server time, not from the previous step, so roundings do not add up.
    // With a time T set at real time 100 and an interval of 5, the step at 105 gives T + 5
    // seconds.
    _curTime = _lastServerTime.AddSeconds(elapsed);
    qm::Log::Info(qm::text::Format("[MT]ServerTimePoller: Calculate CurrentTime:{0} interval:{1}",
                                   _curTime, _localCalculateInterval));
  }
}

void ServerTimePoller::StartAutoSync() {
  ServerTimeSource source;
  {
    auto& slot = Shared();
    std::lock_guard lock(slot.mutex);
    // Copied so that the source runs outside the lock.
    source = slot.source;
  }
  if (!source) return;
  // The answer may come after the component is destroyed, so it holds a handle and not `this`.
  const qm::engine::Handle<ServerTimePoller> self(*this);
  // One fetch at a time is listened to; a newer one replaces a fetch that never answered.
  fetch_ = source().ObserveOnMainThread().Subscribe([self](const qm::DateTimeOffset& time) {
    ServerTimePoller* poller = self.TryGet();
    if (!poller) return;
    qm::Log::Info(std::string(kTag) + "Get ServerTime Success:" + time.ToString());
    poller->SetServerTime(time);
  });
}

void ServerTimePoller::OnQuit() {
  auto& slot = Shared();
  {
    std::lock_guard lock(slot.mutex);
    // A later `Instance()` then makes a new clock, which has no source until one is installed
    // again.
    slot.instance.Reset();
    slot.source = nullptr;
  }
  qm::Log::Info(std::string(kTag) + "OnApplicationQuit");
}

void ServerTimePoller::OnDestroyed() {
  fetch_.Reset();
  qm::Log::Info(std::string(kTag) + "OnDestroy");
}

}  // namespace Quillmarsh::RealName::Utils
