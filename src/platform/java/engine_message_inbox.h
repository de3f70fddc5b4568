#pragma once

// Engine messages from the Java side: "deliver `method` to the engine object at `objectPath`,
// with one string or none". Java sends them from any of its threads; they are queued and
// handed to the receiver on the main thread, in the order they were sent, never inside the
// Java call that sent them.
//
// `Post` may be called on any thread. `SetReceiver` and `Dispatch` run on the main thread;
// the main loop calls `Dispatch` once a frame. Messages that arrive before a receiver is set
// wait for it.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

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

  void SetReceiver(Receiver receiver);
  void Post(EngineMessage message);
  // Delivers the messages queued so far (not those that their handlers send) and returns how
  // many. A receiver that throws has the error logged; the later messages still go out.
  std::size_t Dispatch();
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::deque<EngineMessage> queue_;
  Receiver receiver_;
};

}  // namespace qm::java
