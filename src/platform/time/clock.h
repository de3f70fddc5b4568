#pragma once

// Time as the runtime sees it. Every timer, time-out, delay and date goes through the runtime's
// clock, so that tests step time instead of sleeping.
//
// `SystemClock` (the default slot) reads the real clocks and fires timers on its own thread.
// `SteppedClock` stands still until a test calls `Advance`, which fires the timers that fall due,
// in order, on the advancing thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qm {

class Runtime;

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using UtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;
  using TimerId = std::uint64_t;

  virtual ~Clock() = default;

  // Monotonic time since the clock was made; never goes back.
  virtual Duration SinceStart() const = 0;
  // The device's UTC time; may go back when the user changes it.
  virtual UtcTime UtcNow() const = 0;
  // The device's local offset from UTC at `at`.
  virtual std::chrono::minutes LocalOffset(UtcTime at) const = 0;

  // Calls `callback` once, when `delay` has passed. The callback runs on the clock's timer thread
  // (or the advancing thread); it must be short and must not block.
  virtual TimerId Schedule(Duration delay, std::function<void()> callback) = 0;
  // False when the timer has fired or was cancelled already.
  virtual bool Cancel(TimerId id) = 0;

  double SecondsSinceStart() const { return std::chrono::duration<double>(SinceStart()).count(); }

  // The current runtime's clock.
  static Clock& Current();
  static std::unique_ptr<Clock> MakeDefault(Runtime& runtime);
};

// Timers ordered by due time, then by scheduling order.
class TimerQueue {
 public:
  Clock::TimerId Add(Clock::Duration due, std::function<void()> callback);
  bool Cancel(Clock::TimerId id);
  // Removes and returns the first timer due at or before `now`, or an empty function.
  std::function<void()> PopDue(Clock::Duration now);
  // The earliest due time, if any.
  bool NextDue(Clock::Duration* due) const;
  void Clear();

 private:
  std::map<std::pair<Clock::Duration, Clock::TimerId>, std::function<void()>> timers_;
  std::map<Clock::TimerId, Clock::Duration> dueOf_;
  Clock::TimerId lastId_ = 0;
};

class SystemClock final : public Clock {
 public:
  SystemClock();
  ~SystemClock() override;

  Duration SinceStart() const override;
  UtcTime UtcNow() const override;
  std::chrono::minutes LocalOffset(UtcTime at) const override;
  TimerId Schedule(Duration delay, std::function<void()> callback) override;
  bool Cancel(TimerId id) override;

  // Ends the timer thread; timers not yet fired are dropped.
  void Stop();

 private:
  void Run();

  const std::chrono::steady_clock::time_point start_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  TimerQueue timers_;
  bool stopping_ = false;
  std::thread thread_;
};

class SteppedClock final : public Clock {
 public:
  // Starts at `utc` (2026-01-01 by default) with a zero local offset.
  explicit SteppedClock(UtcTime utc = DefaultStart());

  Duration SinceStart() const override;
  UtcTime UtcNow() const override;
  std::chrono::minutes LocalOffset(UtcTime at) const override;
  TimerId Schedule(Duration delay, std::function<void()> callback) override;
  bool Cancel(TimerId id) override;

  // Moves time on by `step`, firing each timer that falls due at its own moment.
  void Advance(Duration step);
  // Sets the device's UTC time without moving monotonic time (a user changing the date).
  void SetUtc(UtcTime utc);
  void SetLocalOffset(std::chrono::minutes offset);
  std::size_t PendingTimers() const;

  static UtcTime DefaultStart();

 private:
  mutable std::mutex mutex_;
  Duration now_{0};
  UtcTime utcAtZero_;
  std::chrono::minutes offset_{0};
  TimerQueue timers_;
  std::size_t pending_ = 0;
};

}  // namespace qm
