#pragma once

// A double-buffered queue of actions that run on the main thread, once each, at the next frame
// pass of the dispatcher component that the agent hub keeps on its object. Producers on any
// thread append under a short lock and never wait; a frame with nothing queued costs one flag
// read. An action that throws is logged and the rest of its batch still runs; an action queued
// while a batch runs waits for the next pass.
//
// `ExecuteUpdate` may be called from any thread; the queues are the runtime's, not the
// component's, so no thread needs the hub to queue. Without a running runtime (a report that
// comes on an SDK's or Java's thread while the app ends or after it has ended) the action is
// dropped quietly.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/engine/component.h"

namespace ZaraDuz::Sdk::Agent {

class QuillmarshMainThreadDispatcher : public qm::engine::Component {
 public:
  using Action = std::function<void()>;

  static void ExecuteUpdate(Action action);
  // True while nothing waits.
  static bool NoUpdate();

  // One frame pass: swaps the lists and runs what was queued, in order. Called from inside an
  // action of a running pass it does nothing: the running pass goes on.
  static void RunPass();

  void OnUpdate() override { RunPass(); }

 private:
  struct Queues {
    std::mutex mutex;
    std::atomic<bool> noUpdate{true};
    std::atomic<bool> running{false};
    std::vector<Action> updateQueue1;
    std::vector<Action> updateQueue2;
    std::vector<Action>* currentQueue = &updateQueue1;
    std::vector<Action>* executionQueue = &updateQueue2;
  };
  static Queues& State();
};

}  // namespace ZaraDuz::Sdk::Agent
