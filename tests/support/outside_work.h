#pragma once

// The work that other threads do for a runtime (the thread pool's work and the HTTP exchanges),
// kept apart from the frames of a stepped clock: `SettledFrame` holds that work while the main
// thread runs a frame and then waits until it has ended, so that work a frame starts is done, and
// what it hands to the main thread queued, by the next frame, never during this one. How many
// frames something takes then never depends on how fast the machine is. Header-only, so that
// only the tests that link the HTTP client pay for it. Main thread.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/async/thread_pool.h"
#include "platform/base/runtime.h"
#include "platform/http/http_engine.h"
#include "platform/http/url.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"

namespace qm::testing {

// Far beyond what any step of the work takes on a loaded machine; reaching it is a failure.
inline constexpr std::chrono::milliseconds kOutsideWorkLimit = std::chrono::seconds(60);

// Waits until neither the pool nor the HTTP engine of `runtime` has work under way. Work that
// only the main thread or the stepped clock can end (an exchange waiting for its time-out, a
// streamed body that the main thread reads) never ends here: the wait then fails the test,
// naming what was busy, and answers false once `limit` has passed.
inline bool SettleOutsideWork(Runtime& runtime,
                              std::chrono::milliseconds limit = kOutsideWorkLimit) {
  auto& pool = runtime.Get<ThreadPool>();
  auto& http = runtime.Get<http::HttpEngine>();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Each source idle, then neither taking anything new since: nothing can be under way, as
    // work moves between them only by a post or a start made before it counts as ended.
    const auto work = pool.Counts();
    const auto exchanges = http.Counts();
    if (work.posted == work.finished && exchanges.started == exchanges.finished &&
        pool.Counts() == work && http.Counts() == exchanges) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "outside work still under way after " << limit.count() << " ms: pool work "
                    << work.finished << " of " << work.posted << " finished, exchanges "
                    << exchanges.finished << " of " << exchanges.started;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// While it lives, every worker of the runtime's pool and the HTTP I/O thread wait: work posted
// or started meanwhile begins once it is gone. Make it only when the outside work has settled,
// and never let the main thread wait for outside work while it lives; a hold that outlasts
// `limit` lets go by itself and fails the test.
class OutsideWorkHold {
 public:
  explicit OutsideWorkHold(Runtime& runtime, std::chrono::milliseconds limit = kOutsideWorkLimit)
      : gate_(std::make_shared<Gate>()) {
    auto& pool = runtime.Get<ThreadPool>();
    const int threads = pool.WorkerCount() + 1;
    for (int i = 0; i < pool.WorkerCount(); ++i)
      pool.Post([gate = gate_, limit] { gate->Hold(limit); });

    // The I/O thread waits in the connect hook of an exchange of its own (the hook is called
    // there), which then fails without ever connecting.
    auto transport = std::make_shared<http::TransportSettings>();
    transport->connectHook =
        [gate = gate_, limit](const std::string&, std::uint16_t,
                              const CancellationToken& cancel) -> Task<std::optional<std::string>> {
      const auto stopping = cancel.Register([gate] { gate->Open(); });
      gate->Hold(limit);
      throw std::runtime_error("held for a frame");
    };
    http::Exchange exchange;
    exchange.url = http::Url::Parse("http://outside-work.test/");
    exchange.transport = std::move(transport);
    exchange.onResponse = [](http::HttpResponse) {};
    exchange.onFailure = [](std::exception_ptr) {};
    http::HttpEngine::Start(runtime.Get<http::HttpEngine>().Shared(), std::move(exchange));

    if (!gate_->AwaitHeld(threads, limit)) {
      ADD_FAILURE() << "the pool and the HTTP I/O thread were not all free to hold";
    }
  }

  ~OutsideWorkHold() {
    if (gate_->Open()) {
      ADD_FAILURE() << "outside work was held longer than its limit: did the main thread wait "
                       "for it during the frame?";
    }
  }

  OutsideWorkHold(const OutsideWorkHold&) = delete;
  OutsideWorkHold& operator=(const OutsideWorkHold&) = delete;

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int held = 0;
    bool open = false;
    bool expired = false;

    // On a held thread.
    void Hold(std::chrono::milliseconds limit) {
      std::unique_lock lock(mutex);
      ++held;
      changed.notify_all();
      if (!changed.wait_for(lock, limit, [&] { return open; })) {
        expired = true;
        open = true;
      }
    }
    bool AwaitHeld(int threads, std::chrono::milliseconds limit) {
      std::unique_lock lock(mutex);
      return changed.wait_for(lock, limit, [&] { return held >= threads || open; }) && !open;
    }
    // Lets every held thread go; answers whether a hold had already given up.
    bool Open() {
      std::lock_guard lock(mutex);
      open = true;
      changed.notify_all();
      return expired;
    }
  };
  std::shared_ptr<Gate> gate_;
};

// One frame after `step` of clock time, with the outside work held during it and settled after
// it. False (and a test failure) when the outside work would not settle.
inline bool SettledFrame(EngineRuntime& runtime,
                         std::chrono::nanoseconds step = EngineRuntime::kFrame) {
  if (!SettleOutsideWork(runtime.Get())) return false;
  {
    OutsideWorkHold hold(runtime.Get());
    runtime.Frame(step);
  }
  return SettleOutsideWork(runtime.Get());
}

inline bool SettledFrames(EngineRuntime& runtime, int count,
                          std::chrono::nanoseconds step = EngineRuntime::kFrame) {
  for (int i = 0; i < count; ++i) {
    if (!SettledFrame(runtime, step)) return false;
  }
  return true;
}

// Runs the main thread until `task` is done. With a `step`, each round lets the outside work end
// and then steps the clock by it, so that a time-out on the stepped clock never overtakes real
// work; without one, each round waits for the task in real time. A test failure when the task
// is still not done after 10 000 rounds.
template <class T>
void AwaitTask(TestRuntime& runtime, const Task<T>& task,
               std::chrono::milliseconds step = std::chrono::milliseconds(0)) {
  for (int round = 0; round < 10000 && !task.IsDone(); ++round) {
    DrainMainThread();
    if (task.IsDone()) break;
    if (step.count() > 0) {
      if (!SettleOutsideWork(runtime.Get())) return;
      if (task.IsDone()) break;
      runtime.Clock().Advance(step);
    } else {
      PumpUntil([&] { return task.IsDone(); }, std::chrono::seconds(10));
    }
  }
  EXPECT_TRUE(task.IsDone()) << "the task did not end";
}

}  // namespace qm::testing
