#pragma once

// What the messaging tests share: a wait that steps the runtime's clock while it waits, since
// the connection loop's checks and delays run on that clock, and a recorder of lines that
// handlers on other threads write.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/mqtt/mqtt_client.h"
#include "platform/time/clock.h"
#include "support/mqtt_brokers.h"

namespace Quillmarsh::Infra::Messaging::testing {

inline constexpr auto kLimit = std::chrono::seconds(30);

// Thread-safe lines in order, with waits for them.
class Lines {
 public:
  // Notifies under the lock: a waiter that returns may end the object at once.
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    changed_.notify_all();
  }
  std::vector<std::string> Get() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::size_t Count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& each : lines_)
      count += each == line ? 1 : 0;
    return count;
  }
  // Waits until `line` has come `times` times; false after `limit` of real time.
  bool WaitFor(const std::string& line, std::size_t times = 1,
               std::chrono::milliseconds limit = kLimit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      std::size_t count = 0;
      for (const auto& each : lines_)
        count += each == line ? 1 : 0;
      return count >= times;
    });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// Steps `clock` by `step` until `done()` holds, giving the other threads a moment of real time
// between steps; false after `limit` of real time. While `busy()` holds (real work under way on
// another thread, such as a connect the broker will answer) the clock is not stepped, so that no
// time-out on it overtakes that work however loaded the machine is.
inline bool StepUntil(qm::SteppedClock& clock, const std::function<bool()>& done,
                      const std::function<bool()>& busy = {},
                      std::chrono::milliseconds step = std::chrono::milliseconds(250),
                      std::chrono::milliseconds limit = kLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::mutex mutex;
  std::condition_variable never;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!busy || !busy()) clock.Advance(step);
    std::unique_lock lock(mutex);
    never.wait_for(lock, std::chrono::milliseconds(2));
  }
  return true;
}

// A connect under way that the broker is going to answer.
inline bool ConnectUnderWay(const qm::mqtt::MqttClient& client,
                            const qm::testing::ScriptedBroker& broker) {
  return client.IsConnecting() && !broker.WithholdsConnack();
}

template <class T>
bool WaitDone(const qm::Task<T>& task, std::chrono::milliseconds limit = kLimit) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
  };
  auto shared = std::make_shared<Shared>();
  task.OnCompleted([shared] {
    std::lock_guard lock(shared->mutex);
    shared->done = true;
    shared->changed.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  return shared->changed.wait_for(lock, limit, [&] { return shared->done; });
}

// The message of the failure of a done task; empty when it succeeded.
template <class T>
std::string FailureText(const qm::Task<T>& task) {
  if (!WaitDone(task)) return "<not done>";
  try {
    task.Get();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

}  // namespace Quillmarsh::Infra::Messaging::testing
