/*
 * Queues messages under one mutex and hands them over in batches. Posting a message or setting a
 * receiver leads to Schedule, which posts a main-thread task unless the shared `scheduled` flag is
 * already set. Dispatch clears that flag, swaps the queue out and calls the receiver with the lock
 * released.
 */
#include "platform/java/engine_message_inbox.h"

#include <exception>

#include "platform/base/console.h"
#include "platform/base/runtime.h"

namespace qm::java {

namespace {

MainThreadQueue::Handle CurrentMainThread() {
  auto* runtime = Runtime::TryCurrent();
  return runtime ? runtime->Get<MainThreadQueue>().GetHandle() : MainThreadQueue::Handle();
}

}  // namespace

EngineMessageInbox::EngineMessageInbox() : EngineMessageInbox(CurrentMainThread()) {}

EngineMessageInbox::EngineMessageInbox(MainThreadQueue::Handle mainThread)
    : mainThread_(std::move(mainThread)) {}

void EngineMessageInbox::SetReceiver(Receiver receiver) {
  bool waiting = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->receiver = std::move(receiver);
    waiting = !state_->queue.empty();
  }
  if (waiting) Schedule();
}

void EngineMessageInbox::Post(EngineMessage message) {
  {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(std::move(message));
  }
  Schedule();
}

void EngineMessageInbox::Schedule() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->scheduled || !state_->receiver) return;
    state_->scheduled = true;
  }
  // The task holds the state weakly, so one that runs after the inbox is gone does nothing.
  std::weak_ptr<State> weak = state_;
  const bool posted = mainThread_.Post([weak] {
    if (auto state = weak.lock()) Dispatch(*state);
  });
  // Left set after a refused post, the flag would make later Schedule calls return early.
  if (!posted) {
    std::lock_guard lock(state_->mutex);
    state_->scheduled = false;
  }
}

std::size_t EngineMessageInbox::Dispatch() {
  return Dispatch(*state_);
}

std::size_t EngineMessageInbox::Dispatch(State& state) {
  std::deque<EngineMessage> due;
  Receiver receiver;
  {
    std::lock_guard lock(state.mutex);
    // Cleared before the handlers run, so a message that a handler posts can schedule its own
    // delivery: with three queued and a fourth posted meanwhile, this call returns 3.
    state.scheduled = false;
    if (!state.receiver) return 0;
    due.swap(state.queue);
    // Handlers run on a copy without the lock, so they may call Post or SetReceiver without
    // deadlock.
    receiver = state.receiver;
  }
  for (const auto& message : due) {
    try {
      receiver(message);
    } catch (...) {
      Log::Exception(std::current_exception(),
                     "Engine message " + message.objectPath + "." + message.method + " failed: ");
    }
  }
  return due.size();
}

std::size_t EngineMessageInbox::Pending() const {
  std::lock_guard lock(state_->mutex);
  return state_->queue.size();
}

}  // namespace qm::java
