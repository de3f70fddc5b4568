#pragma once

// A small demonstration of the event bus for game programmers: through a group it answers a
// synchronous request with a stored number and an asynchronous one with a stored text 3000 ms
// later, and its three actions ask them and log "result: " with the answer. Nothing in the
// launcher uses it. Main thread, except the callback form's log, which comes from a pool thread.

#include <memory>
#include <string>

#include "launcher/framework/event_group.h"
#include "launcher/framework/event_message.h"
#include "platform/engine/component.h"

namespace Builtin::Common::Framework {

class EventTest : public qm::engine::Component {
 public:
  struct SyncRequest : SyncResultMessage<SyncRequest, int> {};
  struct AsyncRequest : AsyncResultMessage<AsyncRequest, std::string> {};

  int number = 7;
  std::string text = "hello";

  void OnCreated() override;
  void OnDestroyed() override;

  // Asks the number and logs "result: <number>".
  void RequestNumber();
  // Asks the text, waits for it and logs "result: <text>".
  void RequestText();
  // Asks the text with a callback, which logs "result: <text>" on a pool thread.
  void RequestTextWithCallback();

 private:
  void OnSync(std::shared_ptr<SyncRequest> message);
  void OnAsync(std::shared_ptr<AsyncRequest> message);

  std::unique_ptr<EventGroup> group_;
};

}  // namespace Builtin::Common::Framework
