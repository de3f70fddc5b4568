#include "launcher/framework/relay.h"

#include "platform/async/main_thread.h"
#include "platform/async/thread_pool.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"

namespace Builtin::Common::Framework {

struct Relay::Queues {
  std::mutex actionsMutex;
  std::vector<Action> _actions;
  std::vector<Action> _currentActions;
  std::mutex delayedMutex;
  std::vector<DelayedQueueItem> _delayed;
  std::vector<DelayedQueueItem> _currentDelayed;

  std::atomic<int> _numThreads{0};
  std::mutex jobsMutex;
  std::condition_variable jobEnded;

  std::atomic<bool> creationAsked{false};
};

Relay::Queues& Relay::State() {
  return qm::Slot<Queues>();
}

void Relay::EnsureInstance() {
  if (TryInstance()) return;
  auto& runtime = qm::Runtime::Current();
  if (runtime.IsMainThread()) {
    instance();
    return;
  }
  // Engine objects are made on the main thread only.
  if (!State().creationAsked.exchange(true)) {
    qm::PostToMainThread([] {
      if (!TryInstance()) instance();
      State().creationAsked = false;
    });
  }
}

void Relay::QueueOnMainThread(Action action, float time) {
  EnsureInstance();
  auto& state = State();
  if (time != 0) {
    if (!qm::Runtime::Current().IsMainThread()) {
      throw qm::InvalidOperationError(
          "Relay::QueueOnMainThread with a delay reads the game clock: main thread only");
    }
    const float due = static_cast<float>(qm::engine::Engine::Current().GameTime()) + time;
    std::lock_guard lock(state.delayedMutex);
    state._delayed.push_back({due, std::move(action)});
  } else {
    std::lock_guard lock(state.actionsMutex);
    state._actions.push_back(std::move(action));
  }
}

std::thread* Relay::RunAsync(Action a) {
  auto& state = State();
  // One compare-and-exchange takes the slot, so concurrent callers never exceed the limit.
  int running = state._numThreads.load();
  while (true) {
    if (running >= kMaxThreads) {
      std::unique_lock lock(state.jobsMutex);
      state.jobEnded.wait(lock, [&] { return state._numThreads.load() < kMaxThreads; });
      running = state._numThreads.load();
      continue;
    }
    if (state._numThreads.compare_exchange_weak(running, running + 1)) break;
  }
  qm::Slot<qm::ThreadPool>().Post([a = std::move(a)] { RunAction(a); });
  return nullptr;
}

void Relay::RunAction(const Action& a) {
  try {
    a();
  } catch (...) {
    // Jobs report their own failures; the count must be released whatever happened.
  }
  auto& state = State();
  {
    std::lock_guard lock(state.jobsMutex);
    state._numThreads.fetch_sub(1);
  }
  state.jobEnded.notify_all();
}

int Relay::numThreads() {
  return State()._numThreads.load();
}

void Relay::OnCreate(const CreateParam&) {}
void Relay::OnDestroy() {}

void Relay::OnUpdate() {
  auto& state = State();
  {
    std::lock_guard lock(state.actionsMutex);
    state._currentActions.clear();
    state._currentActions.swap(state._actions);
  }
  for (const auto& action : state._currentActions)
    action();
  state._currentActions.clear();

  const float now = static_cast<float>(qm::engine::Engine::Current().GameTime());
  {
    std::lock_guard lock(state.delayedMutex);
    state._currentDelayed.clear();
    auto& delayed = state._delayed;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < delayed.size(); ++i) {
      if (delayed[i].time <= now) {
        state._currentDelayed.push_back(std::move(delayed[i]));
      } else {
        if (kept != i) delayed[kept] = std::move(delayed[i]);
        ++kept;
      }
    }
    delayed.resize(kept);
  }
  for (const auto& item : state._currentDelayed)
    item.action();
  state._currentDelayed.clear();
}

}  // namespace Builtin::Common::Framework
