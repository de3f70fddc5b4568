/*
 * Tells the time and runs timers, either in real time or in steps that the caller makes. Both
 * clocks keep their timers in a TimerQueue, which has no lock of its own and is used under the
 * clock's `mutex_`. SystemClock runs callbacks on its own thread, SteppedClock inside Advance on
 * the calling thread. Both release the lock around a callback, so that it can schedule or cancel
 * timers.
 */
#include "platform/time/clock.h"

#include <ctime>

#include "platform/base/runtime.h"

namespace qm {

Clock& Clock::Current() {
  return Runtime::Current().Get<Clock>();
}

std::unique_ptr<Clock> Clock::MakeDefault(Runtime& runtime) {
  auto clock = std::make_unique<SystemClock>();
  // The handler holds a raw pointer, so the clock must still exist when the runtime runs it.
  runtime.OnStop([raw = clock.get()] { raw->Stop(); });
  return clock;
}

// --- TimerQueue ---

Clock::TimerId TimerQueue::Add(Clock::Duration due, std::function<void()> callback) {
  const auto id = ++lastId_;
  // The key is the due time, then the id, so timers due at the same moment run in the order they
  // were added. `dueOf_` finds the due time again from the id alone; both maps must change
  // together.
  timers_.emplace(std::make_pair(due, id), std::move(callback));
  dueOf_.emplace(id, due);
  return id;
}

bool TimerQueue::Cancel(Clock::TimerId id) {
  const auto it = dueOf_.find(id);
  // Also the answer for a timer that PopDue has already taken, even if its callback is still
  // running.
  if (it == dueOf_.end()) return false;
  timers_.erase({it->second, id});
  dueOf_.erase(it);
  return true;
}

std::function<void()> TimerQueue::PopDue(Clock::Duration now) {
  // An empty function means that nothing is due yet.
  if (timers_.empty() || timers_.begin()->first.first > now) return {};
  auto node = timers_.extract(timers_.begin());
  dueOf_.erase(node.key().second);
  return std::move(node.mapped());
}

bool TimerQueue::NextDue(Clock::Duration* due) const {
  if (timers_.empty()) return false;
  *due = timers_.begin()->first.first;
  return true;
}

void TimerQueue::Clear() {
  timers_.clear();
  dueOf_.clear();
}

// --- SystemClock ---

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()), thread_([this] { Run(); }) {}

SystemClock::~SystemClock() {
  Stop();
}

void SystemClock::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Pending timers are dropped, not run; a callback already under way is waited for below,
    // unless it is the caller.
    timers_.Clear();
  }
  wake_.notify_all();
  // A callback may call Stop on the timer thread, which cannot join itself. The destructor may
  // call Stop again, as a joined thread is no longer joinable.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

Clock::Duration SystemClock::SinceStart() const {
  return std::chrono::steady_clock::now() - start_;
}

Clock::UtcTime SystemClock::UtcNow() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
}

std::chrono::minutes SystemClock::LocalOffset(UtcTime at) const {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(at));
  std::tm local{};
  localtime_r(&seconds, &local);
  // The offset is the one in force at `at`, so it follows daylight saving time.
  return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::seconds(local.tm_gmtoff));
}

Clock::TimerId SystemClock::Schedule(Duration delay, std::function<void()> callback) {
  TimerId id;
  bool earliest;
  {
    std::lock_guard lock(mutex_);
    // 0 tells the caller that the clock has stopped and the callback will not run.
    if (stopping_) return 0;
    const auto due = SinceStart() + std::max(delay, Duration::zero());
    Duration next;
    // Must be worked out before Add, or the new timer would be compared with itself.
    earliest = !timers_.NextDue(&next) || due < next;
    id = timers_.Add(due, std::move(callback));
  }
  // The timer thread sleeps until the earliest timer; only a new earliest one changes that.
  if (earliest) wake_.notify_all();
  return id;
}

bool SystemClock::Cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  return timers_.Cancel(id);
}

void SystemClock::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (auto due = timers_.PopDue(SinceStart())) {
      lock.unlock();
      due();
      lock.lock();
      // Looks for further due timers, and for a stop, before sleeping.
      continue;
    }
    Duration next;
    if (timers_.NextDue(&next)) {
      // The loop checks everything again after waking, so an early or needless wake does no harm.
      wake_.wait_until(lock, start_ + next);
    } else {
      wake_.wait(lock);
    }
  }
}

// --- SteppedClock ---

SteppedClock::SteppedClock(UtcTime utc) : utcAtZero_(utc) {}

Clock::UtcTime SteppedClock::DefaultStart() {
  using namespace std::chrono;
  return sys_days(year(2026) / January / 1);
}

Clock::Duration SteppedClock::SinceStart() const {
  std::lock_guard lock(mutex_);
  return now_;
}

Clock::UtcTime SteppedClock::UtcNow() const {
  std::lock_guard lock(mutex_);
  return utcAtZero_ + now_;
}

std::chrono::minutes SteppedClock::LocalOffset(UtcTime) const {
  std::lock_guard lock(mutex_);
  return offset_;
}

Clock::TimerId SteppedClock::Schedule(Duration delay, std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  ++pending_;
  return timers_.Add(now_ + std::max(delay, Duration::zero()), std::move(callback));
}

bool SteppedClock::Cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  if (!timers_.Cancel(id)) return false;
  // `pending_` follows the queue: up in Schedule, down here and when Advance takes a timer.
  --pending_;
  return true;
}

void SteppedClock::Advance(Duration step) {
  std::unique_lock lock(mutex_);
  const auto target = now_ + step;
  for (;;) {
    Duration next;
    if (!timers_.NextDue(&next) || next > target) break;
    // Time stops at each timer's due moment, so its callback sees that time. In a step of 10 s
    // from 0, a timer at 4 s that schedules another 3 s later has it run at 7 s in the same call.
    now_ = std::max(now_, next);
    auto due = timers_.PopDue(now_);
    --pending_;
    lock.unlock();
    due();
    lock.lock();
  }
  now_ = target;
}

void SteppedClock::SetUtc(UtcTime utc) {
  std::lock_guard lock(mutex_);
  // Moves the origin, not `now_`, so timers and SinceStart are unaffected. Setting 12:00 at 5
  // minutes puts the origin at 11:55, and UtcNow gives 12:00.
  utcAtZero_ = utc - now_;
}

void SteppedClock::SetLocalOffset(std::chrono::minutes offset) {
  std::lock_guard lock(mutex_);
  offset_ = offset;
}

std::size_t SteppedClock::PendingTimers() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

}  // namespace qm
