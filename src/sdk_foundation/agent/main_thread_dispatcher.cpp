#include "sdk_foundation/agent/main_thread_dispatcher.h"

#include <exception>

#include "platform/base/console.h"
#include "platform/base/runtime.h"

namespace ZaraDuz::Sdk::Agent {

QuillmarshMainThreadDispatcher::Queues& QuillmarshMainThreadDispatcher::State() {
  return qm::Slot<Queues>();
}

void QuillmarshMainThreadDispatcher::ExecuteUpdate(Action action) {
  auto& state = State();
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
