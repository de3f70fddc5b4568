/*
 * Tests the blocking and threaded parts: semaphore, queue, worker thread, lazy value, repeating
 * timer, asynchronous event and reports from foreign threads. Time-outs run on the test clock
 * while the waiting threads are real, so a test first waits until a timer is armed and then moves
 * the clock. Elsewhere promises and joins fix the order between threads. The last tests let
 * reports come in while a runtime ends, and use a slot of known values to see whether a report ran
 * whole or not at all.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/async_event.h"
#include "platform/async/blocking_queue.h"
#include "platform/async/foreign_report.h"
#include "platform/async/lazy.h"
#include "platform/async/main_thread.h"
#include "platform/async/repeating_timer.h"
#include "platform/async/sync.h"
#include "platform/async/timer_service.h"
#include "platform/async/worker_thread.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

// Waits (in real time, for another thread) until that thread has armed its time-out.
void WaitForTimers(std::size_t count) {
  // An ASSERT inside a helper leaves just the helper, so the calling test goes on after a failure
  // here.
  ASSERT_TRUE(testing::PumpUntil([&] { return TimerService::Current().PendingCount() == count; }));
}

TEST(Semaphore, TimedWaitEndsWhenTheClockPassesTheLimitOrAUnitComes) {
  testing::TestRuntime runtime;
  Semaphore semaphore(0, 2);
  auto timedOut = std::async(std::launch::async, [&] { return semaphore.Wait(1s); });
  // Needed before the clock moves: a wait that armed its limit after the step would count its
  // second from there, and nothing would end it.
  WaitForTimers(1);
  runtime.Clock().Advance(1s);
  EXPECT_FALSE(timedOut.get());

  auto served = std::async(std::launch::async, [&] { return semaphore.Wait(1s); });
  WaitForTimers(1);
  // Release returns the count from before the call, 0. The waiting thread then takes the unit,
  // which brings the count back to 0.
  EXPECT_EQ(semaphore.Release(), 0);
  EXPECT_TRUE(served.get());
  EXPECT_EQ(semaphore.CurrentCount(), 0);
  // A wait that was served must take its time-out with it.
  EXPECT_EQ(TimerService::Current().PendingCount(), 0u);

  // Fills the semaphore to its maximum of 2, so one more unit has no room and throws.
  semaphore.Release(2);
  EXPECT_THROW(semaphore.Release(), InvalidOperationError);
  EXPECT_THROW(Semaphore(3, 2), ArgumentError);
}

TEST(Semaphore, AWaitEndsWithItsToken) {
  testing::TestRuntime runtime;
  Semaphore semaphore;
  CancellationSource cancel;
  auto waiting = std::async(std::launch::async, [&] { semaphore.Wait(cancel.Token()); });
  cancel.CancelAfter(2s);
  WaitForTimers(1);  // the CancelAfter timer
  runtime.Clock().Advance(2s);
  EXPECT_THROW(waiting.get(), OperationCanceledError);
}

TEST(BlockingQueue, PeekWaitsWithoutTakingAndIsCancellable) {
  testing::TestRuntime runtime;
  BlockingQueue<std::string> queue;
  // May start before or after the first Add; either way it returns "a", because it waits while the
  // queue is empty and leaves the item in.
  auto peeked = std::async(std::launch::async, [&] { return queue.Peek(); });
  queue.Add("a");
  queue.Add("b");
  EXPECT_EQ(peeked.get(), "a");
  EXPECT_EQ(queue.Count(), 2u);
  EXPECT_EQ(queue.Take(), "a");
  EXPECT_EQ(queue.TryTake(), std::optional<std::string>("b"));
  EXPECT_EQ(queue.TryTake(), std::nullopt);

  CancellationSource cancel;
  auto blocked = std::async(std::launch::async, [&] { return queue.Peek(cancel.Token()); });
  // Makes it likelier that the peek is already waiting, but the test does not rely on it: a token
  // canceled beforehand ends the wait with the same error.
  std::this_thread::yield();
  cancel.Cancel();
  EXPECT_THROW(blocked.get(), OperationCanceledError);
}

TEST(WorkerThread, RunsInOrderOnItsOwnThreadAndCancelsWhatIsLeft) {
  testing::TestRuntime runtime;
  auto worker = std::make_unique<WorkerThread>("publisher");
  std::vector<int> order;
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  // Keeps the worker busy until the gate opens, so everything below is queued up before any of it
  // runs.
  worker->Post([opened] { opened.wait(); });
  for (int i = 0; i < 3; ++i)
    worker->Post([&order, i] { order.push_back(i); });
  auto onWorker = worker->Run([&] { return worker->IsCurrentThread(); });
  auto failing = worker->Run([]() -> int { throw ArgumentError("publish"); });
  gate.set_value();
  // Jobs run in the order they were posted, so once this one has finished the three before it have
  // too, and `order` can be read without a lock.
  EXPECT_TRUE(onWorker.Get());
  EXPECT_THROW(failing.Get(), ArgumentError);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

  std::promise<void> second;
  auto blocked = second.get_future().share();
  worker->Post([blocked] { blocked.wait(); });
  auto dropped = worker->Run([] { return 1; });
  // Released only once stopping has dropped the queue, so `dropped` is still queued then.
  std::thread release([&] {
    dropped.Wait();
    second.set_value();
  });
  // Stopping has to cancel the queued job before it waits for the running one: the running job
  // ends only after `dropped` is canceled, so the other order would hang.
  worker.reset();
  release.join();
  EXPECT_TRUE(dropped.IsCanceled());
}

TEST(Lazy, MakesTheValueOnceForManyThreads) {
  std::atomic<int> made{0};
  // All eight readers may ask at the same moment; one of them makes the value and the others must
  // get that same one.
  Lazy<std::string> value([&] {
    ++made;
    return std::string("made");
  });
  std::vector<std::thread> readers;
  for (int i = 0; i < 8; ++i)
    readers.emplace_back([&] { EXPECT_EQ(value.Value(), "made"); });
  for (auto& reader : readers)
    reader.join();
  EXPECT_EQ(made.load(), 1);

  int attempts = 0;
  Lazy<int> flaky([&] {
    // A failure is not kept as the value: the first call throws, and the next one runs the factory
    // again and gets 2.
    if (++attempts == 1) throw ArgumentError("first");
    return 2;
  });
  EXPECT_THROW(flaky.Value(), ArgumentError);
  EXPECT_EQ(flaky.Value(), 2);
}

TEST(RepeatingTimer, TicksOnThePoolEveryPeriodUntilStopped) {
  testing::TestRuntime runtime;
  auto ticks = std::make_shared<std::atomic<int>>(0);
  // The first tick comes after 1 minute and the next ones 15 minutes apart, hence the two
  // different steps of the clock.
  RepeatingTimer timer(1min, 15min, [ticks] { ++*ticks; });
  runtime.Clock().Advance(1min);
  ASSERT_TRUE(testing::PumpUntil([&] { return ticks->load() == 1; }));
  WaitForTimers(1);  // re-armed after the tick
  runtime.Clock().Advance(15min);
  ASSERT_TRUE(testing::PumpUntil([&] { return ticks->load() == 2; }));
  WaitForTimers(1);
  timer.Stop();
  EXPECT_EQ(TimerService::Current().PendingCount(), 0u);
  runtime.Clock().Advance(1h);
  // An hour would have room for four more periods, so a timer that was still armed would show
  // here.
  EXPECT_EQ(ticks->load(), 2);
}

TEST(AsyncEvent, HandlersRunOneAfterAnotherAndAFailureIsLogged) {
  testing::TestRuntime runtime;
  AsyncEvent<std::string> event;
  std::vector<std::string> order;
  TaskCompletionSource<void> firstDone;
  auto a = event.Subscribe([&](std::string topic) -> Task<void> {
    order.push_back("first " + topic);
    // Returns a task that is still open, so the event has to wait for it before it calls the next
    // handler.
    return firstDone.Task();
  });
  // Not a coroutine: the exception leaves the call itself, before there is a task. It must still
  // be caught and logged, and must not keep the third handler from running.
  auto b = event.Subscribe([](std::string) -> Task<void> { throw ArgumentError("second"); });
  auto c = event.Subscribe([&](std::string topic) -> Task<void> {
    order.push_back("third " + topic);
    return CompletedTask();
  });
  auto raised = event.RaiseAsync("mail");
  EXPECT_EQ(order, (std::vector<std::string>{"first mail"}));
  firstDone.SetResult();
  // The raise succeeds although one handler failed, and it does so inside SetResult, without any
  // queue being run.
  EXPECT_TRUE(raised.IsSucceeded());
  EXPECT_EQ(order, (std::vector<std::string>{"first mail", "third mail"}));
  EXPECT_TRUE(runtime.Logged("an asynchronous event handler failed: second"));
}

// Reports that an SDK or Java hands in on their own threads after the runtime has ended are
// dropped quietly; while it runs, they run, and what they throw is logged, never thrown back.
TEST(ForeignReport, RunsOnlyWhileARuntimeRunsAndThrowsNothingIntoItsThread) {
  int ran = 0;
  // Made before any runtime exists; whether one is running is decided at each call and not here.
  auto report = qm::ForeignReport(
      [&](int value) {
        ran += value;
        if (value == 2) throw std::runtime_error("report failed");
      },
      "a test report");
  {
    qm::testing::TestRuntime runtime;
    std::thread sdk([&] {
      report(1);
      EXPECT_NO_THROW(report(2));
    });
    sdk.join();
    // 1 + 2 = 3: the second report adds its value before it throws, so both have run.
    EXPECT_EQ(ran, 3);
    EXPECT_TRUE(runtime.Logged("report failed"));
  }
  std::thread late([&] {
    EXPECT_NO_THROW(report(10));
    bool posted = true;
    // With no runtime there is no queue to post to. The call says so by returning false, and the
    // function is not run, so `ran` does not become -1.
    EXPECT_NO_THROW(posted = qm::PostToMainThread([&] { ran = -1; }));
    EXPECT_FALSE(posted);
  });
  late.join();
  EXPECT_EQ(ran, 3);
}

struct ReportedSlot {
  // Sixteen ones: a report that reads the whole slot adds up to exactly 16, and any other sum
  // means it did not.
  std::vector<int> values = std::vector<int>(16, 1);
};

// A report that comes while the runtime begins to end either runs whole, before anything of the
// runtime stops or goes, or not at all; none finds a stopped thread or a freed slot.
TEST(ForeignReport, AReportUnderWayWhenTheEndBeginsRunsWholeBeforeAnythingStops) {
  std::atomic<bool> reporting{false};
  std::atomic<bool> stopSawAReport{false};
  std::promise<void> entered;
  int sum = 0;
  auto report = qm::ForeignReport(
      [&] {
        reporting = true;
        entered.set_value();
        // Holds the report open until the runtime has begun to end, so the two are sure to
        // overlap.
        while (!Runtime::Current().Ending())
          std::this_thread::yield();
        // Time for a stop that would not wait for this report to run.
        const auto until = std::chrono::steady_clock::now() + 200ms;
        // Stays for up to 200 ms, but leaves early once a stop has been seen during the report, as
        // the test has failed by then.
        while (!stopSawAReport && std::chrono::steady_clock::now() < until)
          std::this_thread::yield();
        for (int value : Runtime::Current().Get<ReportedSlot>().values)
          sum += value;
        reporting = false;
      },
      "a report under way");
  // Declared outside the block so that it can be joined after the runtime has ended; the end
  // itself has to wait for the report.
  std::thread sdk;
  {
    testing::TestRuntime runtime;
    // Creates the slot before the end begins, so the report finds one that is already there.
    runtime.Get().Get<ReportedSlot>();
    runtime.Get().OnStop([&] {
      if (reporting) stopSawAReport = true;
    });
    sdk = std::thread(report);
    // Leaving the block before the report is inside would let it be turned away, and the sum would
    // stay 0.
    entered.get_future().wait();
  }
  sdk.join();
  EXPECT_FALSE(stopSawAReport);
  EXPECT_EQ(sum, 16);
}

// Reports and posts from threads of their own while runtimes begin and end, one after another.
TEST(ForeignReport, ReportsAcrossManyEndsTouchNothingThatHasGone) {
  std::atomic<bool> done{false};
  std::atomic<int> ran{0};
  auto report = qm::ForeignReport(
      [&] {
        for (int value : Runtime::Current().Get<ReportedSlot>().values)
          ran += value > 0 ? 0 : 1;
        PostToMainThread([] {});
      },
      "a report");
  std::vector<std::thread> sdks;
  for (int i = 0; i < 3; ++i) {
    sdks.emplace_back([&] {
      while (!done) {
        report();
        // Posts outside a report as well, so posting by itself also meets runtimes that are
        // starting, ending or absent.
        PostToMainThread([] {});
      }
    });
  }
  // Many short runtimes, so that the three threads hit the beginning and the end of one at many
  // different moments.
  for (int round = 0; round < 200; ++round) {
    testing::TestRuntime runtime;
    runtime.Get().Get<ReportedSlot>();
  }
  // Set after the last runtime has gone, so the threads also call in while none is running.
  done = true;
  for (auto& sdk : sdks)
    sdk.join();
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace qm
