/*
 * Asks and answers over the same bus: each action sends a message type's shared instance, a
 * listener registered at creation sets the result on it, and the action logs that result.
 */
#include "launcher/framework/event_test.h"

#include <chrono>

#include "platform/async/delay.h"
#include "platform/base/console.h"

namespace Builtin::Common::Framework {

void EventTest::OnCreated() {
  group_ = std::make_unique<EventGroup>();
  const qm::engine::Handle<EventTest> self(*this);
  group_->AddListener<SyncRequest>(Listener<SyncRequest>(self, &EventTest::OnSync));
  group_->AddListener<AsyncRequest>(Listener<AsyncRequest>(self, &EventTest::OnAsync));
}

void EventTest::OnDestroyed() {
  group_.reset();
}

void EventTest::OnSync(std::shared_ptr<SyncRequest> message) {
  message->SetResult(number);
}

void EventTest::OnAsync(std::shared_ptr<AsyncRequest> message) {
  // The answer comes later, from the clock: it holds the message and the text, never `this`.
  qm::Delay(std::chrono::milliseconds(3000)).OnCompleted([message, answer = text] {
    message->SetResult(answer);
  });
}

void EventTest::RequestNumber() {
  // The listener runs inside the send, so the answer is ready on return; with no listener this
  // logs the last number set, or 0.
  qm::Log::Info("result: " + std::to_string(SyncRequest::Request(nullptr)));
}

void EventTest::RequestText() {
  // No time limit: an unanswered request stays pending and logs nothing.
  auto task = AsyncRequest::RequestAsync(std::nullopt, nullptr);
  task.OnCompleted([task] {
    if (task.IsSucceeded()) qm::Log::Info("result: " + task.Get());
  });
}

void EventTest::RequestTextWithCallback() {
  AsyncRequest::Request([](std::string result) { qm::Log::Info("result: " + result); }, nullptr);
}

}  // namespace Builtin::Common::Framework
