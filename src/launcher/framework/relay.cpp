#include "launcher/framework/relay.h"

#include <memory>

#include "platform/async/main_thread.h"
#include "platform/async/thread_pool.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/base/runtime_visit.h"
#include "platform/engine/engine.h"

namespace Builtin::Common::Framework {

struct Relay::Jobs {
  std::atomic<int> _numThreads{0};
  std::mutex mutex;
  std::condition_variable ended;

  void Release() {
    {
      std::lock_guard lock(mutex);
      _numThreads.fetch_sub(1);
    }
    ended.notify_all();
  }
};

namespace {
// Held by a queued job: releases its slot when the job has run, or when the pool drops it
// unrun because the runtime ends.
struct JobSlot {
  explicit JobSlot(std::shared_ptr<Relay::Jobs> jobs) : jobs(std::move(jobs)) {}
  ~JobSlot() { jobs->Release(); }
  std::shared_ptr<Relay::Jobs> jobs;
};
}  // namespace

struct Relay::Queues {
  std::mutex actionsMutex;
  std::vector<Action> _actions;
  std::vector<Action> _currentActions;
  std::mutex delayedMutex;
  std::vector<DelayedQueueItem> _delayed;
  std::vector<DelayedQueueItem> _currentDelayed;

  // Shared with the queued jobs, which release their slot however they end.
  std::shared_ptr<Jobs> jobs = std::make_shared<Jobs>();

  std::atomic<bool> creationAsked{false};
  // Set while a pass runs: a pass asked for by one of its actions does nothing.
  bool passing = false;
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
  // A foreign thread's report while the runtime ends or after it has ended: nobody is left to
  // act for.
  const qm::RuntimeVisit visit;
  if (!visit) return;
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
  auto jobs = State().jobs;
  // One compare-and-exchange takes the slot, so concurrent callers never exceed the limit.
  int running = jobs->_numThreads.load();
  while (true) {
    if (running >= kMaxThreads) {
      std::unique_lock lock(jobs->mutex);
      jobs->ended.wait(lock, [&] { return jobs->_numThreads.load() < kMaxThreads; });
      running = jobs->_numThreads.load();
      continue;
    }
    if (jobs->_numThreads.compare_exchange_weak(running, running + 1)) break;
  }
  auto slot = std::make_shared<JobSlot>(std::move(jobs));
  qm::Slot<qm::ThreadPool>().Post([a = std::move(a), slot = std::move(slot)]() mutable {
    RunAction(a);
    slot.reset();
  });
  return nullptr;
}

void Relay::RunAction(const Action& a) {
  try {
    a();
  } catch (...) {
    // A job reports its own failures; its slot is released whatever happened.
  }
}

int Relay::numThreads() {
  return State().jobs->_numThreads.load();
}

void Relay::OnCreate(const CreateParam&) {}
void Relay::OnDestroy() {}

void Relay::OnUpdate() {
  auto& state = State();
  // Nested, it would clear the batch that the running pass walks.
  if (state.passing) return;
  state.passing = true;
  struct Finished {
    bool& passing;
    ~Finished() { passing = false; }
  } finished{state.passing};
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
