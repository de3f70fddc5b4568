/*
 * Checks cancellation, the main-thread queue, task combinators, schedulers and the end of a
 * runtime. Most tests use a TestRuntime, whose clock they move with Advance, so that long waits
 * pass at once and in a fixed order. Work posted to the main thread waits until the test pumps the
 * queue. The last two tests end a runtime with work in flight and then look at the tasks that
 * outlive it.
 */
#include <gtest/gtest.h>
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/cancellation.h"
#include "platform/async/delay.h"
#include "platform/async/main_thread.h"
#include "platform/async/observable.h"
#include "platform/async/scheduler.h"
#include "platform/async/thread_pool.h"
#include "platform/async/timer_service.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

TEST(Cancellation, CallbacksRunOnceInOrderAndLateOnesAtOnce) {
  testing::TestRuntime runtime;
  CancellationSource source;
  std::vector<std::string> calls;
  // The registrations are held in variables for the whole test; resetting one, as with removed,
  // takes its callback out.
  auto first = source.Token().Register([&] { calls.push_back("first"); });
  auto removed = source.Token().Register([&] { calls.push_back("removed"); });
  // Throws in the middle of the list: the callback after it must still run, and the error goes to
  // the log, not out of Cancel.
  auto failing = source.Token().Register([] { throw ArgumentError("callback"); });
  auto second = source.Token().Register([&] { calls.push_back("second"); });
  removed.Reset();
  source.Cancel();
  source.Cancel();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(runtime.Logged("a cancellation callback failed: callback"));
  // On a token that is already cancelled, Register calls the callback before it returns.
  auto late = source.Token().Register([&] { calls.push_back("late"); });
  EXPECT_EQ(calls.back(), "late");
  EXPECT_THROW(source.Token().ThrowIfCancellationRequested(), OperationCanceledError);
  EXPECT_FALSE(CancellationToken::None().IsCancellationRequested());
  EXPECT_FALSE(CancellationToken::None().CanBeCanceled());
}

TEST(Cancellation, CancelAfterUsesTheRuntimeClockAndALaterCallReplacesTheTime) {
  testing::TestRuntime runtime;
  CancellationSource source;
  source.CancelAfter(5s);
  source.CancelAfter(10s);
  // Both times count from 0, so at 9 s the first deadline of 5 s has passed and the second of 10 s
  // has not. A cancel here would mean that the first timer was still in force.
  runtime.Clock().Advance(9s);
  EXPECT_FALSE(source.IsCancellationRequested());
  runtime.Clock().Advance(1s);
  EXPECT_TRUE(source.IsCancellationRequested());
  EXPECT_EQ(runtime.Clock().PendingTimers(), 0u);
}

TEST(MainThreadQueue, RunsOnlyWhatWasQueuedBeforeAndLogsFailures) {
  testing::TestRuntime runtime;
  auto& queue = MainThreadQueue::Current();
  std::vector<int> ran;
  queue.Post([&] {
    ran.push_back(1);
    queue.Post([&] { ran.push_back(3); });
  });
  queue.Post([] { throw ArgumentError("item"); });
  queue.Post([&] { ran.push_back(2); });
  // Counts the items queued when the call began: three, with the one that throws. The nested post
  // waits for the next call, so work that posts itself again cannot keep a run from ending.
  EXPECT_EQ(queue.RunPending(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_TRUE(runtime.Logged("a main-thread work item failed: item"));
  EXPECT_EQ(queue.RunPending(), 1u);
  EXPECT_EQ(queue.RunPending(), 0u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QM_COUNTS_ALLOCATIONS 1
#endif
#endif

#ifdef QM_COUNTS_ALLOCATIONS
// Allocations can come from different threads, hence the atomic. Relaxed order is enough, as only
// the number matters.
std::atomic<long> g_allocations{0};
// Runs inside the allocator, so it must not allocate: that would call the hook again without end.
void CountAllocation(const volatile void*, std::size_t) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}
#endif

TEST(MainThreadQueue, AnIdleRunAllocatesNothing) {
#ifdef QM_COUNTS_ALLOCATIONS
  testing::TestRuntime runtime;
  auto& queue = MainThreadQueue::Current();
  // Warm: the first frames grow the queue's buffers once.
  for (int i = 0; i < 3; ++i) {
    queue.Post([] {});
    queue.RunPending();
  }
  // Static, so that a repeated test does not install the hooks again; they stay for the rest of
  // the process.
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
  ASSERT_TRUE(installed);
  // Read after the warm-up and the installation, so that neither counts.
  const long before = g_allocations.load();
  for (int i = 0; i < 1000; ++i)
    queue.RunPending();
  EXPECT_EQ(g_allocations.load() - before, 0);
#else
  GTEST_SKIP() << "allocations are counted through the sanitizers' hooks";
#endif
}

TEST(Combinators, WhenAllKeepsOrderAndReportsTheFirstFailure) {
  testing::TestRuntime runtime;
  // With nothing to wait for, the result is there at once; otherwise it would never come.
  EXPECT_TRUE(WhenAll(std::vector<Task<int>>{}).IsSucceeded());
  EXPECT_TRUE(WhenAll(std::vector<Task<void>>{}).IsSucceeded());

  TaskCompletionSource<int> a, b;
  auto both = WhenAll(std::vector<Task<int>>{a.Task(), b.Task()});
  // The second task finishes first, yet the results stand in the order of the input: 1, then 2.
  b.SetResult(2);
  EXPECT_FALSE(both.IsDone());
  a.SetResult(1);
  EXPECT_EQ(both.Get(), (std::vector<int>{1, 2}));

  TaskCompletionSource<void> c, d;
  auto failed = WhenAll(std::vector<Task<void>>{c.Task(), d.Task()});
  // The cancel comes before the failure, yet the failure decides: the result is faulted, not
  // canceled.
  c.SetCanceled();
  d.SetException(std::make_exception_ptr(ArgumentError("d")));
  EXPECT_TRUE(failed.IsFaulted());
  EXPECT_THROW(failed.Get(), ArgumentError);
}

TEST(Combinators, WhenAnyWithADelayAndWithTimeoutLeaveTheSlowTaskRunning) {
  testing::TestRuntime runtime;
  TaskCompletionSource<std::string> reply;
  auto first = WhenAnyIndex(reply.Task(), Delay(5s));
  runtime.Clock().Advance(5s);
  ASSERT_TRUE(first.IsDone());
  // Index 0 is the reply and 1 the delay, so 1 says that the time ran out.
  EXPECT_EQ(first.Get(), 1u);

  auto any =
      WhenAny(std::vector<Task<std::string>>{reply.Task(), Task<std::string>::FromResult("x")});
  // The outer Get gives the task that finished, the inner one its value.
  EXPECT_EQ(any.Get().Get(), "x");
  EXPECT_THROW(WhenAny(std::vector<Task<int>>{}), ArgumentError);

  auto limited = WithTimeout(reply.Task(), 3s);
  runtime.Clock().Advance(3s);
  EXPECT_THROW(limited.Get(), TimeoutError);
  // The timeout only ends the waiting. The task itself stays open and can still take its result
  // below.
  EXPECT_FALSE(reply.Task().IsDone());
  reply.SetResult("late");
  auto inTime = WithTimeout(reply.Task(), 3s);
  EXPECT_EQ(inTime.Get(), "late");
}

TEST(Combinators, YieldAndThreadSwitches) {
  testing::TestRuntime runtime;
  std::vector<std::string> trace;
  // The trace is passed as a parameter, not captured. The lambda object is gone after this
  // statement while its coroutine is still suspended, so a capture would dangle; parameters live
  // in the coroutine's own frame.
  auto hops = [](std::vector<std::string>* trace) -> Task<void> {
    co_await Yield();
    trace->push_back("after yield");
    co_await SwitchToPool();
    trace->push_back(ThreadPool::Current().IsWorkerThread() ? "on pool" : "not on pool");
    co_await SwitchToMainThread();
    trace->push_back(Runtime::Current().IsMainThread() ? "on main" : "not on main");
  }(&trace);
  EXPECT_TRUE(trace.empty());
  ASSERT_TRUE(testing::PumpUntilDone(hops));
  EXPECT_EQ(trace, (std::vector<std::string>{"after yield", "on pool", "on main"}));
}

TEST(Combinators, PoolRunUnwrapsTasksAndAwaitsResumeOnMain) {
  testing::TestRuntime runtime;
  TaskCompletionSource<int> inner;
  // The function returns a task, and Run waits for that one too: outer ends with 3 when inner
  // does, not when the function returns.
  auto outer = ThreadPool::Current().Run([inner] { return inner.Task(); });
  auto awaited = [](Task<int> t) -> Task<bool> {
    co_await t;
    co_return Runtime::Current().IsMainThread();
  }(outer);
  // The join makes sure that the result was set, and on a foreign thread, before the pump starts.
  // The awaiting coroutine must still go on on the main thread.
  std::thread([inner]() mutable { inner.SetResult(3); }).join();
  ASSERT_TRUE(testing::PumpUntilDone(awaited));
  EXPECT_EQ(outer.Get(), 3);
  EXPECT_TRUE(awaited.Get());
}

TEST(Schedulers, TheTrampolineQueuesNestedWorkAndCancelledWorkNeverRuns) {
  testing::TestRuntime runtime;
  auto trampoline = Schedulers::CurrentThread();
  std::vector<std::string> order;
  // Nothing else is running on this thread's trampoline, so the work runs inside this call. The
  // nested item is put behind it and not called in its middle.
  trampoline->Schedule([&] {
    order.push_back("outer start");
    // Detach gives up the handle without cancelling the work, in contrast to Reset below.
    trampoline->Schedule([&] { order.push_back("nested"); }).Detach();
    order.push_back("outer end");
  });
  EXPECT_EQ(order, (std::vector<std::string>{"outer start", "outer end", "nested"}));

  bool ran = false;
  auto later = Schedulers::MainThread()->Schedule(1s, [&] { ran = true; });
  // Reset must also take the timer out, which the pending count of 0 shows at the end.
  later.Reset();
  runtime.Clock().Advance(1s);
  testing::DrainMainThread();
  EXPECT_FALSE(ran);
  EXPECT_EQ(TimerService::Current().PendingCount(), 0u);
}

// Everything that can be in flight when the app quits; the sanitizers check that nothing hangs
// or leaks.
TEST(Shutdown, EndingTheRuntimeWithWorkInFlightCancelsAndReleasesIt) {
  auto held = std::make_shared<int>(0);
  // Declared outside the block, so that the states of the tasks can be read after the runtime has
  // ended.
  Task<void> delay, awaitingDelay, awaitingPool;
  {
    testing::TestRuntime runtime;
    delay = Delay(1h);
    awaitingDelay = [](Task<void> d, std::shared_ptr<int> keep) -> Task<void> {
      co_await d;
      ++*keep;
    }(delay, held);
    // Every worker busy, so that the next item waits in the pool's queue.
    auto& pool = ThreadPool::Current();
    // Shared with the workers and the detached thread, so none of them depends on the locals of
    // this block.
    auto gate = std::make_shared<std::promise<void>>();
    auto opened = gate->get_future().share();
    auto started = std::make_shared<std::latch>(pool.WorkerCount());
    for (int i = 0; i < pool.WorkerCount(); ++i) {
      pool.Post([opened, started] {
        started->count_down();
        opened.wait();
      });
    }
    // Waits until each worker has really taken an item. Without this, the queued item could find a
    // free worker and run.
    started->wait();
    auto queued = ThreadPool::Current().Run([held] { return *held; });
    awaitingPool = [](Task<int> p, std::shared_ptr<int> keep) -> Task<void> {
      *keep += co_await p;
    }(queued, held);
    auto timer = Observables::Timer(10s).Subscribe([held](const std::int64_t&) { ++*held; });
    timer.Detach();
    CancellationSource later;
    later.CancelAfter(1min);
    PostToMainThread([held] { ++*held; });
    // Let the busy worker finish while the runtime ends.
    std::thread release([gate] { gate->set_value(); });
    // The gate is opened from another thread, because this one goes on into the runtime's
    // destructor while workers may still be waiting.
    release.detach();
  }
  EXPECT_TRUE(delay.IsCanceled());
  EXPECT_TRUE(awaitingDelay.IsCanceled());
  EXPECT_TRUE(awaitingPool.IsCanceled());
  EXPECT_EQ(*held, 0);
  // The timer, the posted item, the pool item and both coroutines took a copy of held. A count of
  // 1 shows that these were destroyed, not merely left unrun.
  EXPECT_EQ(held.use_count(), 1);
}

// The same with the real clock and its timer thread.
TEST(Shutdown, EndingARuntimeOnTheSystemClockDoesNotHang) {
  testing::TempFolder folder;
  Task<void> delay, waiting;
  Task<int> timedOut;
  {
    // The folder is declared before the runtime and so is removed after it.
    Runtime runtime({.deviceFolder = folder.Path()});
    // An hour is far beyond any test run, so a shutdown that waited for its timers would show as a
    // hang.
    delay = Delay(1h);
    waiting = [](Task<void> d) -> Task<void> { co_await d; }(delay);
    TaskCompletionSource<int> never;
    timedOut = WithTimeout(never.Task(), 1h);
    auto ticking = Observables::Interval(1h).Subscribe();
    ticking.Detach();
    auto pool = ThreadPool::Current().Run([] { return 1; });
    // Nothing is pumped here, so Get itself has to wait for the worker.
    EXPECT_EQ(pool.Get(), 1);
  }
  EXPECT_TRUE(delay.IsCanceled());
  EXPECT_TRUE(waiting.IsCanceled());
  // The hour has not passed, so the end of the runtime must cancel this task; it does not become a
  // TimeoutError.
  EXPECT_TRUE(timedOut.IsCanceled());
}

}  // namespace
}  // namespace qm
