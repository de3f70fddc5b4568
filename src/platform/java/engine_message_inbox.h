#pragma once

// Engine messages from the Java side: "deliver `method` to the engine object at `objectPath`,
// with one string or none". Java sends them from any of its threads; they are queued and
// handed to the receiver on the main thread through the runtime's main-thread queue, in the
// order they were sent, never inside the Java call that sent them.
//
// `Post` may be called on any thread. `SetReceiver` and `Dispatch` run on the main thread.
// Messages that arrive before a receiver is set wait for it. Without a runtime (or after it
// ended) nothing is scheduled, and `Dispatch` delivers by hand.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/async/main_thread.h"

namespace qm::java {

struct EngineMessage {
  std::string objectPath;
  std::string method;
  // None when the Java side sent no argument; empty when it sent "".
  std::optional<std::string> argument;
};

class EngineMessageInbox {
 public:
  using Receiver = std::function<void(const EngineMessage&)>;

  // Delivers through the current runtime's main-thread queue, when there is a runtime.
  EngineMessageInbox();
  explicit EngineMessageInbox(MainThreadQueue::Handle mainThread);

  void SetReceiver(Receiver receiver);
  void Post(EngineMessage message);
  // Delivers the messages queued so far (not those that their handlers send) and returns how
  // many. A receiver that throws has the error logged; the later messages still go out.
  std::size_t Dispatch();
  std::size_t Pending() const;

 private:
  struct State {
    mutable std::mutex mutex;
    std::deque<EngineMessage> queue;
    Receiver receiver;
    bool scheduled = false;
  };

  static std::size_t Dispatch(State& state);
  // Asks the main thread for one delivery, unless one is already asked for.
  void Schedule();

  std::shared_ptr<State> state_ = std::make_shared<State>();
  MainThreadQueue::Handle mainThread_;
};

}  // namespace qm::java
