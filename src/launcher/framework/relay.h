#pragma once

// The main-thread dispatcher: code on a pool thread hands it actions, and the main thread runs
// them in its next update pass, at once or after a delay on the game clock. It also runs
// background jobs on the thread pool, at most 8 at a time.
//
// Threads: `QueueOnMainThread(action)` (time 0) from any thread; with a delay, main thread only,
// since it reads the frame's game time. `RunAsync` from any thread; it blocks its caller while 8
// jobs run. The actions run on the main thread, outside every lock. A throwing action is not
// caught: it ends that pass (the rest of its batch is dropped, due delayed actions wait for the
// next pass) and the engine logs it. A pass asked for by an action of the running pass does
// nothing. A job's exception is discarded. Queued from a foreign thread while the runtime ends
// or after it has ended, an action is dropped quietly.
//
// The queues are a runtime slot of their own, so a pool thread may queue before the dispatcher
// exists; the first queueing from a pool thread asks the main thread to make it.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "launcher/framework/singleton_class.h"
#include "launcher/framework/singleton_creator.h"

namespace Builtin::Common::Framework {

class Relay : public SingletonClass<Relay>, public ISingleton {
 public:
  using Action = std::function<void()>;
  static constexpr int kMaxThreads = 8;

  struct DelayedQueueItem {
    float time;  // due, in seconds of game time
    Action action;
  };

  static void QueueOnMainThread(Action action, float time = 0);
  // Runs `a` on a pool thread and answers null (there is no thread handle).
  static std::thread* RunAsync(Action a);
  // Background jobs queued or running.
  static int numThreads();

  void OnCreate(const CreateParam& createParam) override;
  void OnUpdate() override;
  void OnDestroy() override;

  struct Jobs;

 private:
  struct Queues;
  static Queues& State();
  static void RunAction(const Action& a);
  static void EnsureInstance();
};

}  // namespace Builtin::Common::Framework
