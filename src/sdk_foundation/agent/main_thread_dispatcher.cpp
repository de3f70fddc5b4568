#include "sdk_foundation/agent/main_thread_dispatcher.h"

#include <exception>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/base/runtime_visit.h"

namespace ZaraDuz::Sdk::Agent {

QuillmarshMainThreadDispatcher::Queues& QuillmarshMainThreadDispatcher::State() {
  return qm::Slot<Queues>();
}

void QuillmarshMainThreadDispatcher::ExecuteUpdate(Action action) {
  // A report from a foreign thread while the runtime ends or after it has ended has nobody left
  // to act for.
  const qm::RuntimeVisit visit;
  if (!visit) return;
  auto& state = visit.Get().Get<Queues>();
  std::lock_guard lock(state.mutex);
  state.currentQueue->push_back(std::move(action));
  state.noUpdate.store(false, std::memory_order_release);
}

bool QuillmarshMainThreadDispatcher::NoUpdate() {
  return State().noUpdate.load(std::memory_order_acquire);
}

void QuillmarshMainThreadDispatcher::RunPass() {
  auto& state = State();
  if (state.noUpdate.load(std::memory_order_acquire)) return;
  // A pass asked for by an action of the running pass does nothing: swapping would hand the
  // running batch to the producers. What was queued meanwhile runs at the next pass.
  if (state.running.exchange(true)) return;
  struct Finished {
    std::atomic<bool>& running;
    ~Finished() { running.store(false); }
  } finished{state.running};
  std::vector<Action>* batch = nullptr;
  {
    std::lock_guard lock(state.mutex);
    std::swap(state.currentQueue, state.executionQueue);
    state.noUpdate.store(true, std::memory_order_release);
    batch = state.executionQueue;
  }
  // Each action runs once: a failure is logged and the batch goes on, and the batch is cleared
  // whatever happened, so nothing (an ad reward, say) is delivered twice.
  for (auto& action : *batch) {
    if (!action) continue;
    try {
      action();
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "QuillmarshMainThreadDispatcher");
    }
  }
  batch->clear();
}

}  // namespace ZaraDuz::Sdk::Agent
