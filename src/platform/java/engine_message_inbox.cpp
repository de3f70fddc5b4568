#include "platform/java/engine_message_inbox.h"

#include <exception>

#include "platform/base/console.h"

namespace qm::java {

void EngineMessageInbox::SetReceiver(Receiver receiver) {
  std::lock_guard lock(mutex_);
  receiver_ = std::move(receiver);
}

void EngineMessageInbox::Post(EngineMessage message) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(message));
}

std::size_t EngineMessageInbox::Dispatch() {
  std::deque<EngineMessage> due;
  Receiver receiver;
  {
    std::lock_guard lock(mutex_);
    if (!receiver_) return 0;
    due.swap(queue_);
    receiver = receiver_;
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
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace qm::java
